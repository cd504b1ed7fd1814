#pragma once

#include <filesystem>
#include <string>

namespace velmora::test {

// A fresh folder under $TMPDIR (or /tmp) that is removed with everything in it
// when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to `relative` below the folder, creating parent folders.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;
  // Reads a whole file below the folder; an unreadable file gives an empty text.
  std::string Read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velmora::test
