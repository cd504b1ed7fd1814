/*
 * Checks how the program settles its folders. It picks a data root from the DataAccess setting in
 * muc.ini: the program folder for app, a folder under the user's documents for os or by default,
 * or DataUserPath only when that path exists. It then creates the standard subfolders, copies
 * starter files into a separate root without overwriting, and migrates older settings files into
 * muc.ini. Resources are found beside the program or in a share folder next to its bin folder, and
 * loadable modules only beside it or in the lib folder.
 */
#include "project/program_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/ini_file.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class ProgramFoldersTest : public ::testing::Test {
 protected:
  std::string Program() const { return (dir_.path() / "program").string() + "/"; }
  std::string Home() const { return (dir_.path() / "home").string() + "/"; }
  // The environment gives only a home below the temporary folder; the other four fields are empty.
  TkxFolderEnvironment Env() const { return TkxFolderEnvironment{Home(), "", "", "", ""}; }
  bool IsDir(const std::string& path) const { return fs::is_directory(path); }

  test::TempDir dir_;
};

TEST_F(ProgramFoldersTest, AppKeepsEverythingInTheProgramFolder) {
  // Surrounding spaces and letter case are ignored, so " APP " still keeps the data in the program
  // folder.
  dir_.Write("program/muc.ini", "[Misc]\nDataAccess= APP \n");
  dir_.Write("program/tips/english.txt", "old tips");
  TkxProgramFolders folders = TkxProgramFolders::Settle(Program(), Env());
  EXPECT_EQ(folders.DataRoot(), Program());
  EXPECT_FALSE(folders.DataRootIsSeparate());
  for (const char* sub : {"projects/", "temp/", "logs/misc/", "config/", "reuse/", "data/", "trans/", "tips/"}) {
    EXPECT_TRUE(IsDir(Program() + sub)) << sub;
  }
  // A tips file already in the program folder is gone once the folders are settled.
  EXPECT_FALSE(fs::exists(Program() + "tips/english.txt"));
  EXPECT_EQ(folders.ProgramLogFile(), Program() + "logs/misc/program.log");
  EXPECT_EQ(folders.OptionsFile(), Program() + "config/options.ini");
  EXPECT_EQ(folders.RecoveryPath(), Program() + "recovery/");
  // The second path substitution maps its token to the data root, which here is the program
  // folder.
  EXPECT_EQ(folders.PathSubstitutions()[1], (std::pair<std::string, std::string>{"?QZT?", Program()}));
  // Choosing app creates nothing under the home folder.
  EXPECT_FALSE(fs::exists(Home()));
}

TEST_F(ProgramFoldersTest, OsUsesTheDocumentsFolderAndCopiesStarterFiles) {
  // The documents folder is read from user-dirs.dirs, with $HOME expanded to the environment's
  // home.
  dir_.Write("home/.config/user-dirs.dirs", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  dir_.Write("program/projects/demo.ini", "demo");
  dir_.Write("program/config/options.ini", "from program");
  dir_.Write("program/data/dict-words/en.dic", "words");
  // Only the dict-words folder of data is copied into the new root; unrelated stays behind.
  dir_.Write("program/data/unrelated/x.txt", "not copied");
  std::string root = Home() + "Docs/Harnwick/Velmora 2/";
  // A file the user already has in the new root is not overwritten by the program's copy.
  dir_.Write("home/Docs/Harnwick/Velmora 2/config/options.ini", "user's own");

  TkxProgramFolders folders = TkxProgramFolders::Settle(Program(), Env());
  EXPECT_EQ(folders.DataRoot(), root);
  EXPECT_TRUE(folders.DataRootIsSeparate());
  // The recovery folder moves to the state folder below home, not the data root.
  EXPECT_EQ(folders.RecoveryPath(), Home() + ".local/state/velmora/recovery/");
  EXPECT_TRUE(IsDir(Home() + ".local/share/Harnwick/Velmora 2"));
  EXPECT_EQ(dir_.Read("home/Docs/Harnwick/Velmora 2/projects/demo.ini"), "demo");
  EXPECT_EQ(dir_.Read("home/Docs/Harnwick/Velmora 2/config/options.ini"), "user's own");
  EXPECT_EQ(dir_.Read("home/Docs/Harnwick/Velmora 2/data/dict-words/en.dic"), "words");
  EXPECT_FALSE(fs::exists(root + "data/unrelated"));
  for (const char* sub : {"projects/", "temp/", "logs/misc/", "config/", "reuse/", "data/"}) {
    EXPECT_TRUE(IsDir(root + sub)) << sub;
  }
  EXPECT_FALSE(IsDir(Program() + "temp"));
}

TEST_F(ProgramFoldersTest, DocumentsFolderSources) {
  // The second field is the documents folder, the fourth the application data folder and the fifth
  // the state folder.
  TkxFolderEnvironment env{"/h", "/docs", "", "", ""};
  EXPECT_EQ(FindDocumentsFolder(env), "/docs/");
  // Without an explicit documents folder, home plus Documents is returned even when it does not
  // exist.
  EXPECT_EQ(FindDocumentsFolder(TkxFolderEnvironment{"/nonexistent-home", "", "", "", ""}),
            "/nonexistent-home/Documents/");
  // No home and no explicit folder yield an empty path.
  EXPECT_EQ(FindDocumentsFolder(TkxFolderEnvironment{}), "");
  EXPECT_EQ(FindApplicationDataFolder(TkxFolderEnvironment{"/h", "", "", "/data", ""}), "/data/");
  EXPECT_EQ(FindApplicationDataFolder(TkxFolderEnvironment{"/h", "", "", "", ""}), "/h/.local/share/");
  EXPECT_EQ(FindStateFolder(TkxFolderEnvironment{"/h", "", "", "", "/state"}), "/state/");
  EXPECT_EQ(FindStateFolder(TkxFolderEnvironment{"/h", "", "", "", ""}), "/h/.local/state/");
  EXPECT_EQ(FindStateFolder(TkxFolderEnvironment{}), "");
}

TEST_F(ProgramFoldersTest, OsWithoutAHomeFallsBackToApp) {
  // With no home, the default choice cannot find a documents folder and falls back to the program
  // folder.
  TkxProgramFolders folders = TkxProgramFolders::Settle(Program(), TkxFolderEnvironment{});
  EXPECT_EQ(folders.DataRoot(), Program());
  EXPECT_TRUE(IsDir(Program() + "projects"));
}

TEST_F(ProgramFoldersTest, DataUserPathMustExist) {
  fs::create_directories(dir_.path() / "shared-data");
  dir_.Write("program/projects/demo.ini", "demo");
  std::string user = (dir_.path() / "shared-data").string();
  dir_.Write("program/muc.ini", "[Misc]\nDataAccess=app\nDataUserPath=" + user + "\n");
  TkxProgramFolders folders = TkxProgramFolders::Settle(Program(), Env());
  EXPECT_EQ(folders.DataRoot(), user + "/");
  EXPECT_EQ(dir_.Read("shared-data/projects/demo.ini"), "demo");
  EXPECT_TRUE(IsDir(user + "/logs/misc"));

  dir_.Write("program/muc.ini", "[Misc]\nDataAccess=app\nDataUserPath=" + user + "-missing\n");
  // A DataUserPath that does not exist is ignored, and the root falls back to the program folder.
  EXPECT_EQ(TkxProgramFolders::Settle(Program(), Env()).DataRoot(), Program());
}

TEST_F(ProgramFoldersTest, OlderSettingsFilesAreMigrated) {
  struct Case {
    const char* file;
    const char* access;
    bool writes_os;
  };
  // "user", in any case and with spaces, is written into a new muc.ini as os. "all" creates no
  // muc.ini. Either way the older file is removed.
  const Case cases[] = {{"glc.ini", "user", true}, {"options.ini", " User", true}, {"glc.ini", "all", false}};
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string program = dir.path().string() + "/";
    dir.Write(c.file, std::string("[Misc]\nDataAccess=") + c.access + "\n");
    TkxFolderEnvironment env{dir.path().string() + "/home", "", "", "", ""};
    TkxProgramFolders folders = TkxProgramFolders::Settle(program, env);
    EXPECT_FALSE(fs::exists(program + c.file)) << c.file;
    IniFile muc;
    EXPECT_EQ(muc.LoadFromFile(program + "muc.ini"), c.writes_os) << c.access;
    EXPECT_EQ(muc.ReadString("Misc", "DataAccess", ""), c.writes_os ? "os" : "");
    // Both outcomes still settle on a separate documents root.
    EXPECT_TRUE(folders.DataRootIsSeparate());  // "auto" and "os" both choose the documents folder
  }
  // An existing muc.ini wins; the older file stays untouched.
  dir_.Write("program/muc.ini", "[Misc]\nDataAccess=app\n");
  dir_.Write("program/glc.ini", "[Misc]\nDataAccess=user\n");
  // With muc.ini present, glc.ini is neither read nor removed.
  EXPECT_EQ(TkxProgramFolders::Settle(Program(), Env()).DataRoot(), Program());
  EXPECT_TRUE(fs::exists(Program() + "glc.ini"));
}

TEST_F(ProgramFoldersTest, InstalledBuildFindsResourcesInShare) {
  dir_.Write("usr/share/velmora/trans/en-us/display.txt", "English");
  dir_.Write("usr/share/velmora/tips/english.txt", "shipped");
  dir_.Write("usr/bin/muc.ini", "[Misc]\nDataAccess=os\n");
  // The program lies in usr/bin, so translations are looked for in usr/share beside it, while
  // ProgramPath stays the bin folder.
  TkxProgramFolders folders = TkxProgramFolders::Settle((dir_.path() / "usr/bin").string(), Env());
  EXPECT_EQ(fs::canonical(folders.TransPath()), fs::canonical(dir_.path() / "usr/share/velmora/trans"));
  EXPECT_EQ(folders.ProgramPath(), (dir_.path() / "usr/bin").string() + "/");
  // Nothing in the shared resources is changed, even by a user who could.
  EXPECT_EQ(dir_.Read("usr/share/velmora/tips/english.txt"), "shipped");

  dir_.Write("program/trans/en-us/display.txt", "English");
  // A trans folder beside the program is preferred, as in a build folder.
  EXPECT_EQ(TkxProgramFolders::Settle(Program(), Env()).TransPath(), Program() + "trans/");
}

// The window and the browser view are modules the program loads itself: they are found
// beside it in a build folder, in ../lib/velmora once installed, and nowhere else.
TEST(ProgramModuleTest, IsFoundBesideTheProgramOrInItsInstalledFolderOnly) {
  const struct {
    const char* module;  // where the module file lies, below the temporary folder
    const char* found;   // what is found for the program in "usr/bin/"; empty for nothing
  } cases[] = {
      {"usr/bin/module.so", "usr/bin/module.so"},
      {"usr/lib/velmora/module.so", "usr/bin/../lib/velmora/module.so"},
      {"usr/lib/module.so", ""},
      {"module.so", ""},
      {"usr/bin/other.so", ""},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    dir.Write("usr/bin/velmora", "program");
    dir.Write(c.module, "module");
    const std::string root = dir.path().string() + "/";
    // Only the program's own folder and ../lib/velmora are searched; the returned path keeps the
    // "..", unresolved.
    EXPECT_EQ(FindProgramModule(root + "usr/bin/", "module.so"), *c.found ? root + c.found : "") << c.module;
  }
  // A module in a folder of that name is no module.
  test::TempDir dir;
  // A directory with the module's name is skipped, so nothing is found.
  dir.Write("usr/bin/module.so/file", "");
  EXPECT_EQ(FindProgramModule(dir.path().string() + "/usr/bin/", "module.so"), "");
}

}  // namespace
}  // namespace velmora
