#pragma once

// Where the data-file writers put their text. The writers append to Buffer() and call
// Flush() after each item, so only about one buffer of text is ever held in memory.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

class TkxDataFileStream {
 public:
  TkxDataFileStream() = default;
  TkxDataFileStream(const TkxDataFileStream&) = delete;
  TkxDataFileStream& operator=(const TkxDataFileStream&) = delete;
  virtual ~TkxDataFileStream() = default;

  std::string& Buffer() { return buffer_; }
  // Hands the buffer on once it holds a good share of text (or always with `force`).
  void Flush(bool force = false);
  // False once any write failed; later text is dropped.
  bool Ok() const { return ok_; }

 protected:
  // Takes `text` for good; false on failure.
  virtual bool Put(std::string_view text) = 0;

 private:
  static constexpr std::size_t kFlushSize = 1 << 20;
  std::string buffer_;
  bool ok_ = true;
};

// Keeps everything in memory (tests, small files).
class TkxDataFileStringStream : public TkxDataFileStream {
 public:
  // The whole text written so far.
  const std::string& Text() {
    Flush(true);
    return text_;
  }

 protected:
  bool Put(std::string_view text) override {
    text_.append(text);
    return true;
  }

 private:
  std::string text_;
};

// Writes a file atomically: the text goes to a temporary file beside `path`, which
// Commit renames over `path` once everything is on disk. Until then, and when
// anything fails, the previous file at `path` stays as it was; an uncommitted
// temporary file is removed when the stream is destroyed.
class TkxAtomicFileStream : public TkxDataFileStream {
 public:
  explicit TkxAtomicFileStream(const std::filesystem::path& path, unsigned mode = 0644);
  ~TkxAtomicFileStream() override;

  // Flushes, syncs and renames into place; false when any step (or an earlier write)
  // failed.
  bool Commit();

 protected:
  bool Put(std::string_view text) override;

 private:
  std::filesystem::path path_;
  std::string temp_path_;
  int fd_ = -1;
};

}  // namespace velmora
