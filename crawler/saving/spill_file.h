#pragma once

// TkxSpillFile: an unnamed temporary file that keeps texts for a while, for the saved
// pages whose conversion waits while the memory set aside for them is used up. Each text
// goes in with one write and comes back with one read; parking it in its own saved file
// instead cost an open, a close, a read-back and a truncation more, for most pages of a
// large site. The file has no name (O_TMPFILE): it is gone when it is closed, or when the
// program dies. The space of a text taken back is returned to the file system at once.
// Thread-safe.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class TkxSpillFile {
 public:
  struct Piece {
    uint64_t Offset = 0;
    uint64_t Size = 0;
  };

  TkxSpillFile() = default;
  ~TkxSpillFile();
  TkxSpillFile(const TkxSpillFile&) = delete;
  TkxSpillFile& operator=(const TkxSpillFile&) = delete;

  // Makes the file in `folder`, on the file system of the copy; false (errno set) when
  // that file system cannot. Call once, before any Put.
  bool Open(const std::string& folder);
  bool IsOpen() const { return fd_ >= 0; }

  // Stores `text`; nullopt (errno set) when it could not be written whole.
  std::optional<Piece> Put(std::string_view text);
  // The text of `piece`, whose space is then freed; nullopt (errno set) when it could not
  // be read back whole. Each piece is taken once.
  std::optional<std::string> Take(const Piece& piece);

 private:
  int fd_ = -1;
  std::atomic<uint64_t> end_ = 0;
};

}  // namespace velmora
