#include "tests/support/hosts_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace velmora::test {
namespace {

constexpr const char* kHostsFile = "/etc/hosts";

// Rewrites /etc/hosts in place under an exclusive flock: other tests lock the same file,
// and in a container it is often a mount that a rename could not replace.
void EditHostsFile(const std::function<std::string(const std::string&)>& edit) {
  const int fd = open(kHostsFile, O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + kHostsFile);
  flock(fd, LOCK_EX);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  const std::string changed = edit(text);
  const bool written = pwrite(fd, changed.data(), changed.size(), 0) == static_cast<ssize_t>(changed.size()) &&
                       ftruncate(fd, static_cast<off_t>(changed.size())) == 0;
  flock(fd, LOCK_UN);
  close(fd);
  if (!written) throw std::runtime_error(std::string("cannot write ") + kHostsFile);
}

}  // namespace

HostsFileEntries::HostsFileEntries(const std::vector<std::pair<std::string, std::string>>& entries) {
  static std::atomic<int> count{0};
  tag_ = "# velmora-test " + std::to_string(getpid()) + "-" + std::to_string(count++);
  EditHostsFile([&](const std::string& text) {
    std::string changed = text;
    if (!changed.empty() && changed.back() != '\n') changed += '\n';
    for (const auto& [address, name] : entries) changed += address + " " + name + " " + tag_ + "\n";
    return changed;
  });
}

HostsFileEntries::~HostsFileEntries() {
  try {
    EditHostsFile([&](const std::string& text) {
      std::istringstream lines(text);
      std::string kept;
      for (std::string line; std::getline(lines, line);) {
        const bool ours = line.size() >= tag_.size() && line.compare(line.size() - tag_.size(), tag_.size(), tag_) == 0;
        if (!ours) kept += line + "\n";
      }
      return kept;
    });
  } catch (const std::exception&) {
    // Lines left behind only name loopback addresses; a destructor must not throw.
  }
}

bool HostsFileEntries::Writable() {
  return access(kHostsFile, W_OK) == 0;
}

}  // namespace velmora::test
