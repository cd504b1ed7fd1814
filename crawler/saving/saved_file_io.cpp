#include "crawler/saving/saved_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>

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

// True when `name` in `directory` is a regular file (not a link) holding exactly `pieces`.
bool HoldsExactly(int directory, const char* name, const std::vector<std::string_view>& pieces) {
  const Descriptor file(::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (static_cast<std::size_t>(info.st_size) != total) return false;
  std::string buffer(std::min<std::size_t>(total, 1 << 16), '\0');
  for (std::string_view piece : pieces) {
    while (!piece.empty()) {
      const ssize_t got = ::read(file.get(), buffer.data(), std::min(buffer.size(), piece.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0 || piece.substr(0, static_cast<std::size_t>(got)) != std::string_view(buffer.data(), got)) {
        return false;
      }
      piece.remove_prefix(static_cast<std::size_t>(got));
    }
  }
  return true;
}

// The temporary name of a write of `name`, in the form the start of a scan removes when
// its process has ended.
std::string TemporaryName(const std::string& name) {
  static std::atomic<unsigned long> counter{0};
  // A long name would make the temporary name too long for the folder.
  const std::string_view kept = name.size() > NAME_MAX - 40 ? std::string_view("file") : std::string_view(name);
  return ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" + std::string(kept) + ".tmp";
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
    if (HoldsExactly(directory, file_name.c_str(), pieces)) return true;
    // Renaming replaces whatever stands under the name (a symbolic link, a file with other
    // hard links) without writing through it, so nothing outside the save folder is reached.
    const std::string temporary = TemporaryName(file_name);
    bool written;
    {
      const Descriptor file(
          ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
      written = file.valid() && WriteAll(file.get(), pieces);
    }
    written = written && ::renameat(directory, temporary.c_str(), directory, file_name.c_str()) == 0;
    if (!written) {
      const int reason = errno;
      ::unlinkat(directory, temporary.c_str(), 0);
      errno = reason;
    }
    return written;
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
