#include "crawler/saving/spill_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/whole_transfer.h"

namespace velmora {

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
  const bool written = TransferWhole(text.size(), ENOSPC, [&](std::size_t done) {
    return ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(piece.Offset + done));
  });
  if (!written) return std::nullopt;
  return piece;
}

std::optional<std::string> TkxSpillFile::Take(const Piece& piece) {
  std::string text(piece.Size, '\0');
  const bool read = TransferWhole(text.size(), EIO, [&](std::size_t done) {
    return ::pread(fd_, text.data() + done, text.size() - done, static_cast<off_t>(piece.Offset + done));
  });
  if (!read) return std::nullopt;
  // Only this piece's bytes are cleared; a file system without holes keeps the space.
  ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(piece.Offset),
              static_cast<off_t>(piece.Size));
  return text;
}

}  // namespace velmora
