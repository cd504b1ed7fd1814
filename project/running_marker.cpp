#include "project/running_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

namespace velmora {

TkxRunningMarker::TkxRunningMarker(const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += kName;
  // O_NOFOLLOW: in a shared folder such as /tmp the name must not lead elsewhere.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  fd_ = fd;
}

TkxRunningMarker::~TkxRunningMarker() {
  // Closing releases the lock. The file stays: removing it could let two copies lock
  // two different files of the same name.
  if (fd_ >= 0) ::close(fd_);
}

std::string TkxRunningMarker::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return (runtime != nullptr && *runtime != '\0') ? std::string(runtime) : std::string("/tmp");
}

}  // namespace velmora
