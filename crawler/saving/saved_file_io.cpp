#include "crawler/saving/saved_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>

#include "crawler/fetch/spilled_body.h"
#include "foundation/ascii_text.h"
#include "foundation/critical_section.h"

namespace velmora {

// Closes the descriptor it holds.
class TkxSaveFolder::Descriptor {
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

namespace {

using Descriptor = TkxSaveFolder::Descriptor;

// Folders kept open: enough for the folders the workers save into side by side.
constexpr std::size_t kKeptFolders = 16;

// One path element that may be used as it stands: not empty, not "." or "..", and free
// of separators and zero bytes.
bool IsPlainSegment(std::string_view segment) {
  return !segment.empty() && segment != "." && segment != ".." &&
         FindFirstOfSet(segment, std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The pieces one after the other, in as few calls as the system allows.
bool WriteAll(int fd, const std::vector<std::string_view>& pieces) {
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (std::string_view piece : pieces) {
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  for (std::size_t first = 0; first < left.size();) {
    const auto count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    const ssize_t written = ::writev(fd, &left[first], count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write ends inside some piece: go on from there.
    auto done = static_cast<std::size_t>(written);
    for (; first < left.size() && done >= left[first].iov_len; ++first) done -= left[first].iov_len;
    if (done > 0) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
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
    if (info.st_size != 0 && ::ftruncate(file.get(), 0) != 0) return Descriptor();
    return file;
  }
  if (!file.valid() && errno != ELOOP && errno != ENXIO && errno != EISDIR) return Descriptor();
  file = Descriptor();
  if (::unlinkat(directory, name, 0) != 0 && errno != ENOENT) return Descriptor();
  return Descriptor(::openat(directory, name, kFlags | O_CREAT | O_EXCL, 0666));
}

}  // namespace

TkxSaveFolder::TkxSaveFolder(std::string path) : path_(std::move(path)) {}

TkxSaveFolder::~TkxSaveFolder() = default;

TkxSaveFolder::Handle TkxSaveFolder::OpenFolder(std::string_view folder, bool create, bool* kept) {
  if (path_.empty()) return nullptr;
  if (kept != nullptr) {
    std::lock_guard<std::mutex> hold(kept_lock_);
    for (const KeptFolder& entry : kept_) {
      if (entry.Folder == folder) {
        *kept = true;
        return entry.Open;
      }
    }
    *kept = false;
  }
  // Most folders were made for an earlier file: opening them needs neither the lock nor
  // an attempt to make each level again.
  Handle open = Walk(folder, false);
  if (!open && create) {
    std::lock_guard<TkxCriticalSection> hold(make_lock_);
    open = Walk(folder, true);
  }
  if (open && kept != nullptr) {
    std::lock_guard<std::mutex> hold(kept_lock_);
    // Workers that start on a new folder together each open it; it is kept once.
    const bool known =
        std::any_of(kept_.begin(), kept_.end(), [&](const KeptFolder& entry) { return entry.Folder == folder; });
    if (!known && kept_.size() < kKeptFolders) {
      kept_.push_back({std::string(folder), open});
    } else if (!known) {
      kept_[next_kept_] = {std::string(folder), open};
      next_kept_ = (next_kept_ + 1) % kKeptFolders;
    }
  }
  return open;
}

TkxSaveFolder::Handle TkxSaveFolder::Walk(std::string_view folder, bool create) const {
  if (create) {
    std::error_code ignored;
    std::filesystem::create_directories(path_, ignored);
  }
  Descriptor current(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  while (current.valid() && start < folder.size()) {
    std::size_t end = FindFirstOfSet(folder, "\\/", start);
    if (end == std::string_view::npos) end = folder.size();
    const std::string segment(folder.substr(start, end - start));
    start = end + 1;
    if (segment.empty()) continue;  // doubled or leading separators add no level
    if (!IsPlainSegment(segment)) return nullptr;
    if (create && ::mkdirat(current.get(), segment.c_str(), 0777) != 0 && errno != EEXIST) return nullptr;
    current = Descriptor(::openat(current.get(), segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  if (!current.valid()) return nullptr;
  return std::make_shared<const Descriptor>(std::move(current));
}

void TkxSaveFolder::Forget(std::string_view folder) {
  std::lock_guard<std::mutex> hold(kept_lock_);
  std::erase_if(kept_, [&](const KeptFolder& entry) { return entry.Folder == folder; });
  next_kept_ = 0;
}

template <class Operation>
auto TkxSaveFolder::InFolder(std::string_view folder, bool create, Operation operation) -> decltype(operation(0)) {
  bool kept = false;
  Handle open = OpenFolder(folder, create, &kept);
  if (!open) return {};
  auto result = operation(open->get());
  if (result || errno != ENOENT || !kept) return result;
  Forget(folder);
  open = OpenFolder(folder, create, &kept);
  if (!open) return {};
  return operation(open->get());
}

bool TkxSaveFolder::Write(std::string_view folder, std::string_view name, const std::vector<std::string_view>& pieces) {
  if (!IsPlainSegment(name)) return false;
  const std::string file_name(name);
  return InFolder(folder, true, [&](int directory) {
    const Descriptor file = OpenForWriting(directory, file_name.c_str());
    if (!file.valid()) return false;
    if (WriteAll(file.get(), pieces)) return true;
    // A file cut short (the disk filled up) would pass for the whole one in the copy:
    // none is better, and the failure is reported with its name.
    const int reason = errno;
    ::unlinkat(directory, file_name.c_str(), 0);
    errno = reason;
    return false;
  });
}

bool TkxSaveFolder::Prepare(std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return false;
  return InFolder(folder, true, [](int directory) { return ::faccessat(directory, ".", W_OK, AT_EACCESS) == 0; });
}

bool TkxSaveFolder::Place(std::string_view folder, std::string_view name, TkxSpilledBody& body) {
  // A kept folder removed meanwhile would cost the body, which cannot be moved twice:
  // the folder is walked to afresh.
  const Handle open = IsPlainSegment(name) ? OpenFolder(folder, true, nullptr) : nullptr;
  if (!open) {
    const int reason = IsPlainSegment(name) ? errno : 0;
    body.Discard();
    errno = reason;
    return false;
  }
  return body.MoveTo(open->get(), std::string(name));
}

std::optional<std::string> TkxSaveFolder::Read(std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return std::nullopt;
  const std::string file_name(name);
  return InFolder(folder, false, [&](int directory) -> std::optional<std::string> {
    const Descriptor file(::openat(directory, file_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    // Read straight into the string, sized by the file; a file that grows meanwhile is
    // read on to its end all the same.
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
  });
}

bool TkxSaveFolder::Exists(std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return false;
  const std::string file_name(name);
  return InFolder(folder, false, [&](int directory) {
    struct stat info {};
    return ::fstatat(directory, file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
  });
}

bool TkxSaveFolder::Remove(std::string_view folder, std::string_view name) {
  if (!IsPlainSegment(name)) return false;
  const std::string file_name(name);
  return InFolder(folder, false, [&](int directory) {
    struct stat info {};
    if (::fstatat(directory, file_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) {
      return false;
    }
    return ::unlinkat(directory, file_name.c_str(), 0) == 0;
  });
}

}  // namespace velmora
