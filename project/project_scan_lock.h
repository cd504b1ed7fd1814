#pragma once

// The lock that lets one process at a time scan a project: an exclusive flock on
// "<project file>.lock" beside the project file, held while the scan runs. The kernel
// drops it when the process ends, however it ends.

#include <string>

namespace velmora {

class TProjectScanLock {
 public:
  TProjectScanLock() = default;
  ~TProjectScanLock() { Release(); }
  TProjectScanLock(const TProjectScanLock&) = delete;
  TProjectScanLock& operator=(const TProjectScanLock&) = delete;

  // Takes the lock of the project at `project_file` without waiting. True when it is
  // held now (also when `project_file` is empty: a project without a file has no other
  // scanner); false when another process (or another holder here) has it.
  bool Acquire(const std::string& project_file);
  void Release();

  static std::string LockFileOf(const std::string& project_file) { return project_file + ".lock"; }

 private:
  int fd_ = -1;
};

}  // namespace velmora
