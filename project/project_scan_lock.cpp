#include "project/project_scan_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmora {

bool TProjectScanLock::Acquire(const std::string& project_file) {
  Release();
  if (project_file.empty()) return true;
  const int fd = ::open(LockFileOf(project_file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // A lock file that cannot be made (a read-only folder) cannot keep anyone out either;
  // the scan goes on rather than failing on a folder it may only read.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void TProjectScanLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace velmora
