#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "project/leftover_files.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped), so it runs no more.
pid_t EndedProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(LeftoverFilesTest, OnlyOurOwnTemporariesOfEndedWritesAreRemoved) {
  test::TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  auto write = [&](const std::string& relative, bool aged) {
    const fs::path path = dir.Write(relative, "x");
    if (aged) fs::last_write_time(path, old);
  };
  write("projects/site.ini", false);
  write("projects/site.ini.tmp-a1B2c3", true);        // removed
  write("projects/site.ini.tmp-d4E5f6", false);       // a write may be under way: kept
  write("projects/other.ini.tmp-a1B2c3", true);       // another project's: kept
  write("projects/site.ini.tmp-toolong", true);       // not a name we make: kept
  write("projects/site/data-shared.xml.tmp-Q1w2E3", true);  // removed
  write("projects/site/notes.txt.tmp-Q1w2E3", true);        // kept
  write("copy/.~" + dead + "-3-page.html.tmp", false);      // removed
  write("copy/deep/er/.~" + dead + "-9-a.css.tmp", false);  // removed
  write("copy/.~" + alive + "-1-live.html.tmp", false);     // its writer runs: kept
  write("copy/.~x-1-odd.tmp", false);                       // kept
  write("copy/page.html", false);
  write("outside/target.tmp", false);
  fs::create_symlink(dir.path() / "outside/target.tmp", dir.path() / ("copy/.~" + dead + "-4-link.tmp"));

  const int removed = RemoveLeftoverTemporaryFiles((dir.path() / "projects/site.ini").string(),
                                                   (dir.path() / "projects/site/").string(),
                                                   (dir.path() / "copy/").string());
  EXPECT_EQ(removed, 4);
  for (const char* gone : {"projects/site.ini.tmp-a1B2c3", "projects/site/data-shared.xml.tmp-Q1w2E3"}) {
    EXPECT_FALSE(fs::exists(dir.path() / gone)) << gone;
  }
  EXPECT_FALSE(fs::exists(dir.path() / ("copy/.~" + dead + "-3-page.html.tmp")));
  EXPECT_FALSE(fs::exists(dir.path() / ("copy/deep/er/.~" + dead + "-9-a.css.tmp")));
  for (const std::string& kept :
       {std::string("projects/site.ini"), std::string("projects/site.ini.tmp-d4E5f6"),
        std::string("projects/other.ini.tmp-a1B2c3"), std::string("projects/site.ini.tmp-toolong"),
        std::string("projects/site/notes.txt.tmp-Q1w2E3"), "copy/.~" + alive + "-1-live.html.tmp",
        std::string("copy/.~x-1-odd.tmp"), std::string("copy/page.html"), std::string("outside/target.tmp")}) {
    EXPECT_TRUE(fs::exists(dir.path() / kept)) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / ("copy/.~" + dead + "-4-link.tmp")));
}

}  // namespace
}  // namespace velmora
