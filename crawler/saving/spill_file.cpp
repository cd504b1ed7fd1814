#include "crawler/saving/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {
namespace {

// Calls `step(done)` (one pread or pwrite from `done` bytes on) until `size` bytes are
// done; false with errno set, `short_error` when the file gave no more.
template <class Step>
bool Whole(std::size_t size, int short_error, Step step) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = short_error;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

TkxSpillFile::~TkxSpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool TkxSpillFile::Open(const std::string& folder) {
  fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  return fd_ >= 0;
}

std::optional<TkxSpillFile::Piece> TkxSpillFile::Put(std::string_view text) {
  // Each text gets its own range, so writers never wait for one another.
  const Piece piece{end_.fetch_add(text.size()), text.size()};
  const bool written = Whole(text.size(), ENOSPC, [&](std::size_t done) {
    return ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(piece.Offset + done));
  });
  if (!written) return std::nullopt;
  return piece;
}

std::optional<std::string> TkxSpillFile::Take(const Piece& piece) {
  std::string text(piece.Size, '\0');
  const bool read = Whole(text.size(), EIO, [&](std::size_t done) {
    return ::pread(fd_, text.data() + done, text.size() - done, static_cast<off_t>(piece.Offset + done));
  });
  if (!read) return std::nullopt;
  // Only this piece's bytes are cleared; a file system without holes keeps the space.
  ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(piece.Offset),
              static_cast<off_t>(piece.Size));
  return text;
}

}  // namespace velmora
