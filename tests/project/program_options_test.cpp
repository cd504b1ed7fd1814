/*
 * Tests TProgramOptions and its free helpers: loading and saving the program's INI options with
 * program-folder markers, naming backup files, parsing keys with their defaults and limits,
 * maintaining the reopen list, and searching a PATH-style list for executables. Load reads over
 * the start values and returns false when the file is missing. Save writes a backup copy beside
 * the file and keeps sections it does not manage. The fixture provides a temporary folder holding
 * options.ini.
 */
#include "project/program_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

class ProgramOptionsTest : public ::testing::Test {
 protected:
  std::string OptionsFile() const { return (dir_.path() / "options.ini").string(); }
  test::TempDir dir_;
};

TEST_F(ProgramOptionsTest, ProgramFolderMarkersFollowAMovedProgram) {
  // Entry 1 uses the ?($AppPath)? marker and entry 2 the ?QZT? one; both expand to the program
  // folder given to Load, while the absolute entry 3 is left as written.
  dir_.Write("options.ini", "[ReopenList]\n1=?($AppPath)?projects/a.ini\n2=?QZT?projects/b.ini\n3=/elsewhere/c.ini\n");
  TProgramOptions options;
  ASSERT_TRUE(options.Load(OptionsFile(), "/opt/new/"));
  EXPECT_EQ(options.ReopenList,
            (std::vector<std::string>{"/opt/new/projects/a.ini", "/opt/new/projects/b.ini", "/elsewhere/c.ini"}));

  // Save folds every path that starts with the program folder back into ?($AppPath)?, so the file
  // holds no absolute program path and entry 2 comes back in the ?($AppPath)? form.
  ASSERT_TRUE(options.Save(OptionsFile(), "/opt/new/"));
  std::string written = dir_.Read("options.ini");
  EXPECT_NE(written.find("1=?($AppPath)?projects/a.ini\n2=?($AppPath)?projects/b.ini\n3=/elsewhere/c.ini\n"),
            std::string::npos)
      << written;
  EXPECT_EQ(written.find("/opt/new/"), std::string::npos);
  // After Save, the backup options.~ini holds the same text as the file.
  EXPECT_EQ(dir_.Read("options.~ini"), written);

  TProgramOptions moved;
  // Loading with another program folder moves the marked entries with it; the absolute entry would
  // not follow.
  ASSERT_TRUE(moved.Load(OptionsFile(), "/home/u/velmora/"));
  EXPECT_EQ(moved.ReopenGet(0), "/home/u/velmora/projects/a.ini");
}

TEST(ProgramFolderMarkersTest, ReplaceFromTheEndCaseSensitively) {
  // Matching starts from the end: of the two overlapping ?QZT? the later one becomes /p/ and the
  // earlier loses its closing '?', and the lower-case ?qzt? is not a marker.
  EXPECT_EQ(ExpandProgramFolderMarkers("?qzt?x ?QZT?QZT?", "/p/"), "?qzt?x ?QZT/p/");
  // Collapsing is case-sensitive as well: /P/b does not match the program folder and stays.
  EXPECT_EQ(CollapseProgramFolder("/p/a /P/b /p/", "/p/"), "?($AppPath)?a /P/b ?($AppPath)?");
  // With "/" as the program folder nothing is collapsed, so "/a/b" keeps its form.
  EXPECT_EQ(CollapseProgramFolder("/a/b", "/"), "/a/b");
}

TEST(BackupFilePathTest, InsertsTildeBeforeTheExtension) {
  // The tilde goes after the last dot of the file name, and a name without a dot gets ".~"
  // appended.
  const std::pair<const char*, const char*> cases[] = {
      {"/c/options.ini", "/c/options.~ini"}, {"/s/site.old.ini", "/s/site.old.~ini"}, {"/s/noext", "/s/noext.~"}};
  for (const auto& [path, backup] : cases) EXPECT_EQ(BackupFilePath(path), backup);
}

TEST_F(ProgramOptionsTest, ReadsGeneralVisualAndMiscKeys) {
  dir_.Write("options.ini",
             "[ProgramOptions.General]\nLanguageCulture=  EN-US \nReopenListSize=3\nCurrentProject=/x.ini\n"
             "[ProgramOptions.Visuals]\nSaveWindowsSetup=0\nSaveToolBarsSetup=junk\n"
             "[ProgramOptions.Miscellaneous]\nStartupShowTips=0\nCheckUpdatesInterval=-1\n"
             "CheckUpdatesLast=2020-01-02 03:04:05\nCheckUpdatesAddress=http://127.0.0.1:8080\n"
             "ServiceValidateHtmlAddress=http://127.0.0.1:8081/\nServiceValidateCssAddress=http://127.0.0.1:8082/\n");
  TProgramOptions options;
  ASSERT_TRUE(options.Load(OptionsFile(), "/p/"));
  // The trimmed EN-US reads as en-us, yet De-DE below keeps its case.
  EXPECT_EQ(options.LanguageCulture, "en-us");
  EXPECT_EQ(options.ReopenListSize, 3);
  EXPECT_EQ(options.CurrentProject, "");  // written only
  EXPECT_FALSE(options.SaveWindowsSetup);
  // "junk" is not a number, so the option stays true.
  EXPECT_TRUE(options.SaveToolBarsSetup);
  EXPECT_FALSE(options.StartupShowTips);
  EXPECT_EQ(DateTimeToFileText(options.CheckUpdatesLast), "2020-01-02 03:04:05");
  EXPECT_FALSE(options.UpdateCheckDue(std::time(nullptr)));  // negative interval never checks
  // The fixed path is appended after the update address, which is stored without a trailing slash.
  EXPECT_EQ(options.UpdateHistoryPage(), "http://127.0.0.1:8080/products/velmora/history.php");
  EXPECT_EQ(options.ServiceValidateHtmlAddress, "http://127.0.0.1:8081/");
  EXPECT_EQ(options.ServiceValidateCssAddress, "http://127.0.0.1:8082/");

  // A blank or empty language value falls back to en-us.
  const std::pair<const char*, const char*> languages[] = {{"De-DE", "De-DE"}, {"   ", "en-us"}, {"", "en-us"}};
  for (const auto& [stored, expected] : languages) {
    dir_.Write("options.ini", std::string("[ProgramOptions.General]\nLanguageCulture=") + stored + "\n");
    TProgramOptions fresh;
    fresh.Load(OptionsFile(), "/p/");
    EXPECT_EQ(fresh.LanguageCulture, expected) << stored;
  }
}

TEST_F(ProgramOptionsTest, MissingFileKeepsStartValues) {
  TProgramOptions options;
  EXPECT_FALSE(options.Load(OptionsFile(), "/p/"));
  EXPECT_EQ(options.LanguageCulture, "en-us");
  EXPECT_EQ(options.ReopenListSize, 8);
  EXPECT_EQ(options.CheckUpdatesInterval, 60);
  EXPECT_TRUE(options.SaveMiscSetup);
  // The check falls due when 60 days have passed since CheckUpdatesLast: 59 days plus 86399
  // seconds is one second short, and 60 * 86400 seconds is due.
  EXPECT_FALSE(options.UpdateCheckDue(options.CheckUpdatesLast + 59 * 86400 + 86399));
  EXPECT_TRUE(options.UpdateCheckDue(options.CheckUpdatesLast + 60 * 86400));
  EXPECT_EQ(options.UpdateHistoryPage(), "https://www.harnwick.example/products/velmora/history.php");
  EXPECT_EQ(options.ServiceValidateHtmlAddress, "https://validator.w3.org/");
  EXPECT_EQ(options.ServiceValidateCssAddress, "https://jigsaw.w3.org/");
}

TEST_F(ProgramOptionsTest, SaveKeepsWhatWindowsWroteAndTidiesTheFile) {
  dir_.Write("options.ini", "[FormFront]\n\nTop=10\n\n\n[ReopenList]\n1=/old.ini\n2=/older.ini\n");
  TProgramOptions options;
  // The file already holds a window's section, runs of blank lines and an older reopen list; Save
  // must keep the window section, replace the list and drop the extra blanks.
  options.ReopenList = {"/new.ini"};
  options.CurrentProject = "/new.ini";
  ASSERT_TRUE(options.Save(OptionsFile(), "/p/"));
  IniFile written = IniFile::Parse(dir_.Read("options.ini"));
  EXPECT_EQ(written.ReadInteger("FormFront", "Top", 0), 10);
  EXPECT_EQ(written.ReadList("ReopenList"), std::vector<std::string>{"/new.ini"});
  EXPECT_EQ(written.ReadString("ProgramOptions.General", "CurrentProject", ""), "/new.ini");
  // Tidy means the file equals the parser's own rendering of it.
  EXPECT_EQ(dir_.Read("options.ini"), written.ToText());  // tidy

  options.ReopenList.clear();
  ASSERT_TRUE(options.Save(OptionsFile(), "/p/"));
  // An empty reopen list removes its section rather than leaving it empty.
  EXPECT_FALSE(IniFile::Parse(dir_.Read("options.ini")).SectionExists("ReopenList"));
}

TEST(ReopenListTest, StartUpDropsVanishedEntriesThenCutsToSize) {
  struct Case {
    std::vector<std::string> stored;
    std::set<std::string> existing;
    int size;
    std::vector<std::string> expected;
    bool first_valid;
  };
  // Entries whose file is gone are dropped first, then the rest is cut to ReopenListSize.
  // ReopenFirstValid tells whether the first stored entry survived: in the second case a is gone,
  // so it is false. A size larger than the list keeps everything, and -1 empties the list.
  const Case cases[] = {
      {{"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"}, 3, {"a", "b", "c"}, true},
      {{"a", "b", "c", "d", "e"}, {"b", "d", "e"}, 2, {"b", "d"}, false},
      {{"a", "b", "c"}, {"a", "c"}, 8, {"a", "c"}, true},
      {{"a", "b"}, {"a", "b"}, -1, {}, true},
  };
  for (const Case& c : cases) {
    TProgramOptions options;
    options.ReopenList = c.stored;
    options.ReopenListSize = c.size;
    // The predicate decides which paths count as existing; without it the file system is asked, as
    // the next test shows.
    options.PruneReopenList([&](const std::string& path) { return c.existing.contains(path); });
    EXPECT_EQ(options.ReopenList, c.expected);
    EXPECT_EQ(options.ReopenFirstValid, c.first_valid);
  }
}

TEST(ReopenListTest, PruningAsksTheFileSystemByDefault) {
  test::TempDir dir;
  // An empty file is created for kept.ini, while deleted.ini never exists.
  std::string kept = dir.Write("kept.ini", "").string();
  TProgramOptions options;
  options.ReopenList = {(dir.path() / "deleted.ini").string(), kept};
  options.PruneReopenList();
  EXPECT_EQ(options.ReopenList, std::vector<std::string>{kept});
}

TEST(ReopenListTest, AddMovesToTopAndCuts) {
  TProgramOptions options;
  options.ReopenListSize = 3;
  // Each add moves the path to the top and cuts to three, the empty path is skipped, and a
  // repeated path moves up instead of being added twice: a, b, c, d leaves d, c, b, then b leaves
  // b, d, c.
  for (const char* path : {"a", "b", "c", "d", "", "b"}) options.ReopenAdd(path);
  EXPECT_EQ(options.ReopenList, (std::vector<std::string>{"b", "d", "c"}));
  options.ReopenRemove("d");
  EXPECT_EQ(options.ReopenList, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(options.ReopenGet(1), "c");
  // An index past either end gives an empty string.
  EXPECT_EQ(options.ReopenGet(2), "");
  EXPECT_EQ(options.ReopenGet(-1), "");
}

TEST(FindProgramOnPathTest, FindsExecutablesOnly) {
  test::TempDir dir;
  std::filesystem::path tool = dir.Write("bin/tool", "#!/bin/sh\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  dir.Write("bin/plain", "");
  // An empty element and a missing folder in the list do not stop the search; plain exists but has
  // no execute permission, so only tool is found.
  std::string path_list = "/nonexistent::" + (dir.path() / "bin").string();
  EXPECT_EQ(FindProgramOnPath("tool", path_list), tool.string());
  EXPECT_EQ(FindProgramOnPath("plain", path_list), "");
  EXPECT_EQ(FindProgramOnPath("missing", path_list), "");
}

}  // namespace
}  // namespace velmora
