/*
 * Holds a response body spilled to a temporary file, created exclusively in a folder that is kept
 * open by descriptor, so later renames and unlinks act on that same directory. Start opens the
 * folder and the file, and Append writes and counts. Then MoveTo renames the file into place or
 * ReadAll reads it back. Discard, also run by the destructor and by move assignment, closes and
 * deletes whatever remains. The first write error is kept and makes later writes, moves and reads
 * fail with it.
 */
#include "crawler/fetch/spilled_body.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "foundation/whole_transfer.h"

namespace velmora {

namespace {

std::string NextName() {
  static std::atomic<uint64_t> counter{0};
  // The process id and a process-wide counter keep names apart between threads and processes;
  // O_EXCL in Start still refuses a clash.
  return ".~" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-body.tmp";
}

}  // namespace

TkxSpilledBody::~TkxSpilledBody() {
  Discard();
}

TkxSpilledBody::TkxSpilledBody(TkxSpilledBody&& other) noexcept {
  *this = std::move(other);
}

TkxSpilledBody& TkxSpilledBody::operator=(TkxSpilledBody&& other) noexcept {
  if (this != &other) {
    Discard();
    active_ = std::exchange(other.active_, false);
    folder_fd_ = std::exchange(other.folder_fd_, -1);
    fd_ = std::exchange(other.fd_, -1);
    name_ = std::move(other.name_);
    size_ = std::exchange(other.size_, 0);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

void TkxSpilledBody::Start(const std::string& folder) {
  Discard();
  active_ = true;
  // With an empty folder no file is made, and Append only counts the bytes.
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd_ < 0) {
    error_ = errno;
    return;
  }
  name_ = NextName();
  fd_ = ::openat(folder_fd_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) error_ = errno;
}

void TkxSpilledBody::Append(std::string_view bytes) {
  // Counted before writing, so size_ includes bytes the file never received after an error.
  size_ += bytes.size();
  while (fd_ >= 0 && error_ == 0 && !bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error_ = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void TkxSpilledBody::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlinkat(folder_fd_, name_.c_str(), 0);
  }
  if (folder_fd_ >= 0) ::close(folder_fd_);
  active_ = false;
  folder_fd_ = -1;
  fd_ = -1;
  name_.clear();
  size_ = 0;
  error_ = 0;
}

bool TkxSpilledBody::MoveTo(int directory, const std::string& name) {
  if (fd_ < 0) {
    errno = error_ != 0 ? error_ : ENOENT;
    return false;
  }
  if (error_ != 0) {
    errno = error_;
    return false;
  }
  // Data that could not reach the disk shows at close (a full quota on some systems).
  const int closed = ::close(fd_);
  fd_ = -1;
  // After a failed close or rename the temporary file is removed, and the first errno is restored
  // for the caller.
  if (closed != 0 || ::renameat(folder_fd_, name_.c_str(), directory, name.c_str()) != 0) {
    const int reason = errno;
    ::unlinkat(folder_fd_, name_.c_str(), 0);
    Discard();
    errno = reason;
    return false;
  }
  Discard();
  return true;
}

bool TkxSpilledBody::ReadAll(std::string& into) const {
  if (fd_ < 0 || error_ != 0) {
    errno = error_ != 0 ? error_ : ENOENT;
    return false;
  }
  // Reads size_ bytes by offset with pread, so the file position left by writing does not matter.
  into.resize(static_cast<std::size_t>(size_));
  return TransferWhole(into.size(), EIO, [&](std::size_t done) {
    return ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(done));
  });
}

}  // namespace velmora
