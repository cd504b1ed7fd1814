// kill -9 at random moments of headless scans that save: whatever the moment, the
// project file and every website data file are whole (the old or the new one), and the
// next run leaves no temporary file behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "foundation/ini_file.h"
#include "tests/project/cli_sandbox.h"
#include "tests/support/script_server.h"

namespace velmora {
namespace {

test::ScriptResponse SlowPage(const test::ScriptRequest& request) {
  test::ScriptResponse response;
  response.delay_before_ms = 40;
  response.headers = {{"Content-Type", "text/html"}};
  std::string links;
  if (request.target == "/") {
    for (int i = 0; i < 40; ++i) links += "<a href=\"p" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a> ";
  }
  response.body = "<html><body>" + links + std::string(4000, 'k') + "</body></html>";
  return response;
}

// A data file is whole when it is an XML document that reaches its closing tag.
bool WholeDataFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.starts_with("<?xml") && text.ends_with("</data>");
}

// Temporary files of the program's atomic writes anywhere below `folder`.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".tmp-") != std::string::npos || (name.starts_with(".~") && name.ends_with(".tmp"))) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

TEST(CliKill, KilledScansLeaveWholeFilesAndTheNextRunNoLeftovers) {
  test::ScriptServer server(SlowPage);
  Sandbox box;
  const std::string project = box.WriteProject("killed.ini", server.base_url(), {"MaxConnections=3"});
  std::mt19937 random(20261213);
  for (int round = 0; round < 10; ++round) {
    const int after_ms = std::uniform_int_distribution<int>(100, 2500)(random);
    const pid_t pid = box.Spawn({"-scan", "-save", "-exit", "-hide", ":killed.ini"});
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);

    IniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(project)) << "round " << round;
    EXPECT_EQ(ini.ReadString("Scanner", "RootPath", ""), server.base_url()) << "round " << round;
    for (const char* name : kFiveDataFiles) {
      const fs::path data = box.Path("killed") / name;
      if (fs::exists(data)) {
        EXPECT_TRUE(WholeDataFile(data)) << data << " round " << round << " after " << after_ms;
      }
    }
  }
  const RunResult last = box.Run({"-scan", "-save", "-exit", "-hide", ":killed.ini"});
  EXPECT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(ReadDataFiles(project).internal.size(), 41u);
  EXPECT_EQ(Leftovers(box.Path("")), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora
