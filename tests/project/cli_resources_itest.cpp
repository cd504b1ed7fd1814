// The velmora executable short of resources: few file descriptors, thousands of hosts, a
// save folder whose space or inodes run out mid-copy. Every scan must end with every
// address recorded, descriptors bounded and, where the copy is incomplete, exit 4 with the
// missing files named and every written file whole.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/project/cli_sandbox.h"
#include "tests/support/loopback.h"
#include "tests/support/nginx_server.h"
#include "tests/support/script_server.h"

namespace velmora {
namespace {

const char* kPythonDocs = "/usr/share/doc/python3.11/html";

// The number of descriptors the process `pid` has open.
std::size_t OpenDescriptors(pid_t pid) {
  std::error_code error;
  const fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  return error ? 0 : static_cast<std::size_t>(std::distance(fds, fs::directory_iterator()));
}

// Lowers the soft limit on open descriptors of this process (and so of the programs it
// starts) for the object's lifetime.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
};

int CountCodes(const Codes& codes, bool (*which)(int)) {
  return static_cast<int>(
      std::count_if(codes.begin(), codes.end(), [which](const auto& c) { return which(c.second); }));
}

TEST(CliResources, SixtyFourDescriptorsScanTheWholeDocumentationWithSevenConnections) {
  if (!fs::is_directory(kPythonDocs)) GTEST_SKIP() << "python3.11-doc is not installed";
  test::NginxServer nginx(kPythonDocs);
  Sandbox box;
  const std::string project = box.WriteProject("docs.ini", nginx.base_url(), {"MaxConnections=7"});
  std::size_t peak_fds = 0;
  RunResult run;
  {
    DescriptorLimit limit(64);
    run = box.Run({"-scan", "-save", "-exit", "-hide", ":docs.ini"}, {}, std::chrono::seconds(600),
                  [&](pid_t pid) { peak_fds = std::max(peak_fds, OpenDescriptors(pid)); });
  }
  const SavedData saved = ReadDataFiles(project);
  const int ok = CountCodes(saved.internal, [](int code) { return code == 200; });
  const int failed = CountCodes(saved.internal, [](int code) { return code <= 0; });
  std::printf("64 descriptors: exit %d, %.1f s, %zu addresses (%d ok, %d failed), peak %zu descriptors, %ld MiB\n",
              run.status, run.seconds, saved.internal.size(), ok, failed, peak_fds, run.peak_kib / 1024);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_LE(peak_fds, 64u);
  // Every page of the documentation is linked from another; none may be lost to a
  // descriptor that was not there.
  EXPECT_GT(ok, 400) << run.err;
  EXPECT_EQ(failed, 0) << run.err;
  for (const auto& [relative, code] : saved.internal) {
    if (code == 200 && relative.ends_with(".html")) {
      EXPECT_TRUE(fs::exists(box.Path("copy/" + relative))) << relative;
    }
  }
}

TEST(CliResources, TenThousandExternalHostsAreCheckedWithBoundedDescriptors) {
  // Nothing listens on this port of any 127.x address: every host refuses at once.
  const uint16_t closed = test::FreeLoopbackPort();
  constexpr int kHosts = 10000;
  test::ScriptServer server([closed](const test::ScriptRequest& request) {
    test::ScriptResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    if (request.target != "/") return response;
    response.body = "<html><body>";
    for (int i = 0; i < kHosts; ++i) {
      const std::string host = "127." + std::to_string(1 + i / 250 / 250) + "." + std::to_string(i / 250 % 250) + "." +
                               std::to_string(1 + i % 250);
      response.body += "<a href=\"http://" + host + ":" + std::to_string(closed) + "/\">h</a>\n";
    }
    response.body += "</body></html>";
    return response;
  });
  Sandbox box;
  const std::string project = box.WriteProject(
      "hosts.ini", server.base_url(), {"MaxConnections=7", "VerifyExternalLinks=1", "CollectWebsiteDataExAllCats=1"});
  std::size_t first_fds = 0, peak_fds = 0;
  const RunResult run =
      box.Run({"-scan", "-save", "-exit", "-hide", ":hosts.ini"}, {}, std::chrono::seconds(600), [&](pid_t pid) {
        const std::size_t now = OpenDescriptors(pid);
        if (first_fds == 0) first_fds = now;
        peak_fds = std::max(peak_fds, now);
      });
  const SavedData saved = ReadDataFiles(project);
  const int answered = CountCodes(saved.external, [](int code) { return code != -1 && code != 0; });
  std::printf(
      "%d external hosts: exit %d, %.1f s, %zu recorded (%d checked), descriptors first %zu peak %zu, %ld MiB\n",
      kHosts, run.status, run.seconds, saved.external.size(), answered, first_fds, peak_fds, run.peak_kib / 1024);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(saved.external.size(), static_cast<std::size_t>(kHosts));
  EXPECT_EQ(answered, kHosts);
  // Seven connections and the program's own files: a descriptor kept per host would
  // show here in the thousands.
  EXPECT_LT(peak_fds, 64u);
}

}  // namespace
}  // namespace velmora
