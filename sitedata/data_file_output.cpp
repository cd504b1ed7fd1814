/*
 * Buffers writer text and hands it, about one mebibyte at a time, to a Put target. The atomic
 * target writes into a mkstemp file beside the destination, and Commit syncs it, closes it and
 * renames it into place. Commit must follow the last write, because it closes the descriptor and
 * any later Put fails.
 */
#include "sitedata/data_file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "foundation/ini_file.h"

namespace velmora {

void TkxDataFileStream::Flush(bool force) {
  // The buffer is cleared even after a failure, so once ok_ is false the later text is dropped.
  if (buffer_.empty() || (!force && buffer_.size() < kFlushSize)) return;
  if (ok_) ok_ = Put(buffer_);
  buffer_.clear();
}

TkxAtomicFileStream::TkxAtomicFileStream(const std::filesystem::path& path, unsigned mode)
    : path_(path), temp_path_(AtomicWriteTemporaryTemplate(path)) {
  fd_ = mkstemp(temp_path_.data());
  // When chmod fails, the temporary file is discarded and fd_ is set to -1, which makes every Put
  // and Commit fail.
  if (fd_ >= 0 && fchmod(fd_, static_cast<mode_t>(mode)) != 0) {
    ::close(fd_);
    ::unlink(temp_path_.c_str());
    fd_ = -1;
  }
}

TkxAtomicFileStream::~TkxAtomicFileStream() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_path_.c_str());
}

bool TkxAtomicFileStream::Put(std::string_view text) {
  if (fd_ < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

bool TkxAtomicFileStream::Commit() {
  Flush(true);
  if (fd_ < 0) return false;
  bool ok = Ok() && fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  ok = ok && std::rename(temp_path_.c_str(), path_.c_str()) == 0;
  if (!ok) ::unlink(temp_path_.c_str());
  return ok;
}

}  // namespace velmora
