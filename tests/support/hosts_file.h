#pragma once

// Host names of a test resolved to loopback addresses through lines the test adds to
// /etc/hosts and removes again, for programs that resolve names with the system (the
// crawler, wget2, httrack) and cannot be given a resolver of their own. Tests run in
// parallel: every change happens under an flock of the file, and each object's lines
// carry a tag of their own, so it removes exactly the lines it added.

#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

class HostsFileEntries {
 public:
  // (address, name) pairs. Throws std::runtime_error when the file cannot be changed.
  explicit HostsFileEntries(const std::vector<std::pair<std::string, std::string>>& entries);
  ~HostsFileEntries();
  HostsFileEntries(const HostsFileEntries&) = delete;
  HostsFileEntries& operator=(const HostsFileEntries&) = delete;

  // False when this process may not change /etc/hosts (a test then skips).
  static bool Writable();

 private:
  std::string tag_;
};

}  // namespace velmora::test
