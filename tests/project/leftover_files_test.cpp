/*
 * Checks that leftover temporary files are removed. Project-file temporaries are named after the
 * project file plus ".tmp-<pid>-" and six characters; copy-folder temporaries are named
 * ".~<pid>-<n>-<name>.tmp". Only those whose pid no longer runs are removed. Other projects'
 * temporaries, other names, live writers' files and symbolic links are kept, and the call returns
 * how many files it removed.
 */
#include "project/leftover_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended (and been reaped), so it runs no more.
pid_t EndedProcess() {
  // The child exits at once and is reaped, so its pid names a process that has ended.
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(LeftoverFilesTest, OnlyOurOwnTemporariesOfEndedWritesAreRemoved) {
  test::TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(getpid());
  auto write = [&](const std::string& relative) { dir.Write(relative, "x"); };
  write("projects/site.ini");
  // Only the project folder's own files, and only data files such as data-shared.xml, are
  // candidates there; notes.txt with the same suffix stays.
  write("projects/site.ini.tmp-" + dead + "-a1B2c3");              // removed
  write("projects/site.ini.tmp-" + alive + "-d4E5f6");             // its write is under way: kept
  write("projects/other.ini.tmp-" + dead + "-a1B2c3");             // another project's: kept
  write("projects/site.ini.tmp-" + dead + "-toolong");             // not a name we make: kept
  write("projects/site/data-shared.xml.tmp-" + dead + "-Q1w2E3");  // removed
  write("projects/site/notes.txt.tmp-" + dead + "-Q1w2E3");        // kept
  // Temporaries in the copy folder are searched in subfolders too, as the deep/er case shows.
  write("copy/.~" + dead + "-3-page.html.tmp");                    // removed
  write("copy/deep/er/.~" + dead + "-9-a.css.tmp");                // removed
  write("copy/.~" + alive + "-1-live.html.tmp");                   // its writer runs: kept
  write("copy/.~x-1-odd.tmp");                                     // kept
  write("copy/page.html");
  write("outside/target.tmp");
  // The link matches the naming pattern yet is not removed, and its target outside the folders
  // stays as well.
  fs::create_symlink(dir.path() / "outside/target.tmp", dir.path() / ("copy/.~" + dead + "-4-link.tmp"));

  const int removed =
      RemoveLeftoverTemporaryFiles((dir.path() / "projects/site.ini").string(),
                                   (dir.path() / "projects/site/").string(), (dir.path() / "copy/").string());
  // Four in all: two project temporaries and two copy-folder temporaries.
  EXPECT_EQ(removed, 4);
  for (const std::string& gone :
       {"projects/site.ini.tmp-" + dead + "-a1B2c3", "projects/site/data-shared.xml.tmp-" + dead + "-Q1w2E3"}) {
    EXPECT_FALSE(fs::exists(dir.path() / gone)) << gone;
  }
  EXPECT_FALSE(fs::exists(dir.path() / ("copy/.~" + dead + "-3-page.html.tmp")));
  EXPECT_FALSE(fs::exists(dir.path() / ("copy/deep/er/.~" + dead + "-9-a.css.tmp")));
  for (const std::string& kept :
       {std::string("projects/site.ini"), "projects/site.ini.tmp-" + alive + "-d4E5f6",
        "projects/other.ini.tmp-" + dead + "-a1B2c3", "projects/site.ini.tmp-" + dead + "-toolong",
        "projects/site/notes.txt.tmp-" + dead + "-Q1w2E3", "copy/.~" + alive + "-1-live.html.tmp",
        std::string("copy/.~x-1-odd.tmp"), std::string("copy/page.html"), std::string("outside/target.tmp")}) {
    EXPECT_TRUE(fs::exists(dir.path() / kept)) << kept;
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / ("copy/.~" + dead + "-4-link.tmp")));
}

}  // namespace
}  // namespace velmora
