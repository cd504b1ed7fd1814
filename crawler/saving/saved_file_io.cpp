#include "crawler/saving/saved_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "crawler/fetch/spilled_body.h"
#include "foundation/ascii_text.h"
#include "foundation/critical_section.h"

namespace velmora {

namespace {

// Closes the descriptor it holds.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One path element that may be used as it stands: not empty, not "." or "..", and free
// of separators and zero bytes.
bool IsPlainSegment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != ".." &&
         FindFirstOfSet(segment, std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The folder below `save_folder` as an open descriptor, or an invalid one when a segment
// is refused, missing (without `create`) or not a real folder.
Descriptor OpenFolder(const std::string& save_folder, std::string_view folder, bool create) {
  if (save_folder.empty()) return Descriptor();
  if (create) {
    std::error_code ignored;
    std::filesystem::create_directories(save_folder, ignored);
  }
  Descriptor current(::open(save_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  while (current.valid() && start < folder.size()) {
    std::size_t end = FindFirstOfSet(folder, "\\/", start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string segment(folder.substr(start, end - start));
    start = end + 1;
    if (segment.empty()) continue;  // doubled or leading separators add no level
    if (!IsPlainSegment(segment)) return Descriptor();
    if (create && ::mkdirat(current.get(), segment.c_str(), 0777) != 0 && errno != EEXIST) return Descriptor();
    current = Descriptor(::openat(current.get(), segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Opens `name` in `directory` for writing from its start, creating it when missing.
// Whatever else stands under that name (a symbolic link, a special file, a file with
// other hard links, which may name a file outside the save folder) is removed first and
// a new file made, so writing never reaches anything but a file of the save folder's own.
Descriptor OpenForWriting(int directory, const char* name) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  Descriptor file(::openat(directory, name, kFlags | O_CREAT, 0666));
  struct stat info {};
  if (file.valid() && ::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
    if (::ftruncate(file.get(), 0) != 0) return Descriptor();
    return file;
  }
  if (!file.valid() && errno != ELOOP && errno != ENXIO && errno != EISDIR) return Descriptor();
  file = Descriptor();
  if (::unlinkat(directory, name, 0) != 0 && errno != ENOENT) return Descriptor();
  return Descriptor(::openat(directory, name, kFlags | O_CREAT | O_EXCL, 0666));
}

Descriptor MakeFolder(const std::string& save_folder, std::string_view folder, TkxCriticalSection* folder_lock) {
  // Most files go to a folder made for an earlier one: opening it needs neither the lock
  // nor an attempt to make each level again.
  if (Descriptor made = OpenFolder(save_folder, folder, false); made.valid()) return made;
  if (folder_lock == nullptr) return OpenFolder(save_folder, folder, true);
  std::lock_guard<TkxCriticalSection> hold(*folder_lock);
  return OpenFolder(save_folder, folder, true);
}

}  // namespace

bool WriteSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name,
                    std::string_view bytes, TkxCriticalSection* folder_lock) {
  if (!IsPlainSegment(name)) return false;
  const Descriptor directory = MakeFolder(save_folder, folder, folder_lock);
  if (!directory.valid()) return false;
  const std::string file_name(name);
  const Descriptor file = OpenForWriting(directory.get(), file_name.c_str());
  return file.valid() && WriteAll(file.get(), bytes);
}

bool PlaceSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name,
                    TkxSpilledBody& body, TkxCriticalSection* folder_lock) {
  const Descriptor directory = IsPlainSegment(name) ? MakeFolder(save_folder, folder, folder_lock) : Descriptor();
  if (!directory.valid()) {
    const int reason = IsPlainSegment(name) ? errno : 0;
    body.Discard();
    errno = reason;
    return false;
  }
  return body.MoveTo(directory.get(), std::string(name));
}

std::optional<std::string> ReadSavedFile(const std::string& save_folder, std::string_view folder,
                                         std::string_view name) {
  if (!IsPlainSegment(name)) return std::nullopt;
  const Descriptor directory = OpenFolder(save_folder, folder, false);
  if (!directory.valid()) return std::nullopt;
  const std::string file_name(name);
  const Descriptor file(::openat(directory.get(), file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Read straight into the string, sized by the file; a file that grows meanwhile is read
  // on to its end all the same.
  std::string bytes(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(file.get(), bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

bool SavedFileExists(const std::string& save_folder, std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return false;
  const Descriptor directory = OpenFolder(save_folder, folder, false);
  if (!directory.valid()) return false;
  struct stat info {};
  const std::string file_name(name);
  return ::fstatat(directory.get(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

bool RemoveSavedFile(const std::string& save_folder, std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return false;
  const Descriptor directory = OpenFolder(save_folder, folder, false);
  if (!directory.valid()) return false;
  struct stat info {};
  const std::string file_name(name);
  if (::fstatat(directory.get(), file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) {
    return false;
  }
  return ::unlinkat(directory.get(), file_name.c_str(), 0) == 0;
}

}  // namespace velmora
