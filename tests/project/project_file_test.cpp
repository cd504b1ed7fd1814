/*
 * Tests TProjectFile, which creates, opens, saves and reopens project files and keeps the project
 * options, program options, website data, a question prompt and a language controller in step. The
 * fixture builds all of these as members, and file_ works on them directly, so every change a test
 * makes is what Save writes. The clock and the busy event are injected, answers come from
 * RecordingQuestions, and the constructor opens the empty path so each test starts from a new
 * project. The cases cover file modes, passwords scrambled per file name, backups, the data
 * folder, overwrite and error prompts, options carried across projects and the reopen menu.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ini_file.h"
#include "project/program_options.h"
#include "project/project_file_password.h"
#include "sitedata/uri_container_box.h"
#include "tests/support/temp_dir.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Records every question and answers it: an Ok-only prompt always gets Ok and the rest get the
// preset Answer, so a test can cancel a confirmation while still seeing error messages.
class RecordingQuestions : public TProjectQuestions {
 public:
  TProjectAnswer Ask(TProjectQuestionKind kind, TProjectQuestionButtons buttons, const std::string& text) override {
    Asked.emplace_back(kind, text);
    return buttons == TProjectQuestionButtons::Ok ? TProjectAnswer::Ok : Answer;
  }
  TProjectAnswer Answer = TProjectAnswer::Ok;
  std::vector<std::pair<TProjectQuestionKind, std::string>> Asked;
};

class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest() {
    language_.SetFlags(kLgFlagBuiltInServesDefault);
    // The group key is the first password key; TypedPasswordFor unscrambles with the same value.
    file_.GroupKey = "lab.example";
    // The scrambled form is what these tests pin; the keyring has tests of its own.
    file_.Secrets = NoSecretStore();
    // A fixed clock makes Created and the save times predictable, and a test advances now_ to get
    // a later save.
    file_.Now = [this] { return now_; };
    file_.Events.BusyChanged = [this](bool busy) { busy_changes_.push_back(busy); };
    file_.Open({}, true);
  }

  // Four folders for the project defaults, all under the test's temporary folder, so nothing
  // outside it is touched.
  TProjectDefaultsContext Defaults() const {
    const std::string root = dir_.path().string() + "/";
    return {root + "program/", root + "program/external-tools/", root + "temp/", root + "data/dict-words/"};
  }
  std::string PathOf(const std::string& name) const { return (dir_.path() / name).string(); }

  test::TempDir dir_;
  TProjectOptions options_;
  TProgramOptions program_;
  WebsiteData data_;
  RecordingQuestions questions_;
  TkxlgLanguageController language_;
  std::time_t now_ = 1'700'000'000;
  std::vector<bool> busy_changes_;
  // Declared last because its constructor takes the members above, and Defaults() needs dir_ to be
  // built already.
  TProjectFile file_{options_, program_, data_, questions_, language_, Defaults()};
};

TEST_F(ProjectFileTest, SaveWritesAnOwnerOnlyFileAndTheWebsiteData) {
  options_.RootPath = "http://127.0.0.1:8080/";
  data_.Box->ImportanceScaleFactor = 2.5;
  // Busy changes from the constructor's Open are cleared, so only this save's true-then-false pair
  // is compared.
  busy_changes_.clear();
  ASSERT_TRUE(file_.Save(PathOf("site.ini")));
  EXPECT_EQ(busy_changes_, (std::vector<bool>{true, false}));
  EXPECT_FALSE(file_.Busy());

  struct stat info {};
  ASSERT_EQ(stat(PathOf("site.ini").c_str(), &info), 0);
  // The project file holds the scrambled passwords and is created readable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // The website data goes into a folder named after the file without its extension.
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "site" / "data-shared.xml"));
  EXPECT_EQ(program_.ReopenGet(0), PathOf("site.ini"));
  EXPECT_EQ(file_.WindowTitle("Velmora"), "Velmora - site.ini");
  EXPECT_TRUE(questions_.Asked.empty());

  // New resets both the options and the website data, so the later Open shows that both came back
  // from disk.
  ASSERT_TRUE(file_.New());
  EXPECT_EQ(options_.RootPath, "");
  EXPECT_EQ(data_.Box->ImportanceScaleFactor, 0);
  EXPECT_EQ(file_.WindowTitle("Velmora"), "Velmora - new project");
  EXPECT_EQ(file_.ProjectLabel(), "N/A - no project loaded - settings copied from default project");

  ASSERT_TRUE(file_.Open(PathOf("site.ini"), false));
  EXPECT_EQ(options_.RootPath, "http://127.0.0.1:8080/");
  EXPECT_EQ(data_.Box->ImportanceScaleFactor, 2.5);
  // Created was stamped from the injected clock when the file was first saved.
  EXPECT_EQ(options_.Created, now_);
  EXPECT_EQ(file_.ProjectLabel(), PathOf("site.ini"));
}

TEST_F(ProjectFileTest, EmptyRootAliasListReadsBackEmpty) {
  // One file is saved with an alias and one with none; opening the second after the first must
  // clear what the first put into options_.
  options_.RootAliases = {"http://alias.example/"};
  ASSERT_TRUE(file_.Save(PathOf("with-aliases.ini")));
  ASSERT_TRUE(file_.New());
  ASSERT_TRUE(options_.RootAliases.empty());
  ASSERT_TRUE(file_.Save(PathOf("without-aliases.ini")));

  ASSERT_TRUE(file_.Open(PathOf("with-aliases.ini"), false));
  EXPECT_EQ(options_.RootAliases, (std::vector<std::string>{"http://alias.example/"}));
  ASSERT_TRUE(file_.Open(PathOf("without-aliases.ini"), false));
  EXPECT_TRUE(options_.RootAliases.empty());
}

// A password whose stored bytes are `scrambled` under `file_name`; empty when the
// typed text would begin or end with a character that saving trims.
std::string TypedPasswordFor(const std::string& scrambled, const std::string& file_name) {
  // Undoes the two scrambling passes in the opposite order to saving, file name first and then
  // group key, to find the typed text that is stored as the wanted bytes.
  std::string plain = UnscrambleBytes(UnscrambleBytes(scrambled, file_name), "lab.example");
  // Bytes up to and including the blank are trimmed on save, control characters among them.
  auto trimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  return (trimmed(plain.front()) || trimmed(plain.back())) ? std::string() : plain;
}

TEST_F(ProjectFileTest, PasswordsSurviveSaveAndOpenWhateverTheirScrambledBytes) {
  // Each stored form could break a line-based INI file: leading blanks, a tab, CR, LF, NUL, and
  // text that looks like escapes. The file must hold each one escaped and give it back exactly.
  const std::vector<std::string> awkward{" starts with a blank"s, "\tstarts with a tab"s, "cr\rinside"s,
                                         "lf\ninside"s,           "crlf\r\ninside"s,      "nul\0inside"s,
                                         "<NL>&amp;<#0>"s};
  for (const std::string& scrambled : awkward) {
    // Pick a file name under which the stored bytes come out as wanted.
    std::string name;
    std::string password;
    // Tries up to 200 file names until one gives a typed password whose ends are not trimmed.
    for (int n = 0; n < 200 && password.empty(); ++n) {
      name = std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n) + ".ini";
      password = TypedPasswordFor(scrambled, name);
    }
    ASSERT_FALSE(password.empty()) << scrambled;
    options_.Password = password;
    options_.ProxyPass = "  proxy  ";
    ASSERT_TRUE(file_.Save(PathOf(name)));
    IniFile written;
    ASSERT_TRUE(written.LoadFromFile(PathOf(name)));
    // Unescaping the stored value must give back the exact scrambled bytes.
    ASSERT_EQ(IniUnescapeValue(*written.FindValue("Scanner", "Password")), scrambled);

    ASSERT_TRUE(file_.New());
    ASSERT_TRUE(file_.Open(PathOf(name), false));
    EXPECT_EQ(options_.Password, password) << scrambled;
    // The blanks around the proxy password are trimmed when it is saved.
    EXPECT_EQ(options_.ProxyPass, "proxy");  // typed blanks are not part of it
  }
}

TEST_F(ProjectFileTest, SaveAsRescramblesUnderTheNewName) {
  options_.Password = "basic secret";
  ASSERT_TRUE(file_.Save(PathOf("first.ini")));
  // Saving under a new name scrambles with that name, so the same password is stored differently
  // in the two files.
  ASSERT_TRUE(file_.Save(PathOf("second.ini")));
  IniFile first;
  IniFile second;
  ASSERT_TRUE(first.LoadFromFile(PathOf("first.ini")));
  ASSERT_TRUE(second.LoadFromFile(PathOf("second.ini")));
  EXPECT_NE(first.FindValue("Scanner", "Password"), second.FindValue("Scanner", "Password"));

  for (const char* name : {"first.ini", "second.ini"}) {
    ASSERT_TRUE(file_.New());
    ASSERT_TRUE(file_.Open(PathOf(name), false));
    EXPECT_EQ(options_.Password, "basic secret") << name;
  }
  // A renamed copy no longer yields it.
  fs::copy_file(PathOf("first.ini"), PathOf("copy.ini"));
  // The copy holds first.ini's bytes but is unscrambled under the name copy.ini, which gives
  // another password.
  ASSERT_TRUE(file_.Open(PathOf("copy.ini"), false));
  EXPECT_NE(options_.Password, "basic secret");
}

TEST_F(ProjectFileTest, TwoSavesLeaveOneBackupHoldingTheFirst) {
  ASSERT_TRUE(file_.Save(PathOf("shop.ini")));
  const std::string first = dir_.Read("shop.ini");
  // Both the clock and an option change, so the second file's text differs from the first.
  now_ += 60;
  options_.TimeOutRead = 20000;
  ASSERT_TRUE(file_.Save(PathOf("shop.ini")));
  // The backup holds the file as it was before the second save, and apart from the data folder
  // shop no other file appears.
  EXPECT_EQ(dir_.Read("shop.~ini"), first);
  EXPECT_NE(dir_.Read("shop.ini"), first);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"shop", "shop.ini", "shop.~ini"}));
  struct stat info {};
  ASSERT_EQ(stat(PathOf("shop.~ini").c_str(), &info), 0);
  // The backup keeps the owner-only mode as well.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ProjectFileTest, DataFolderIsThePathWithoutTheLastExtension) {
  // Only the last extension is cut: site.old.ini keeps its data in site.old/.
  ASSERT_TRUE(file_.Save(PathOf("site.old.ini")));
  EXPECT_EQ(options_.DataFolder, PathOf("site.old") + "/");
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "site.old" / "data-shared.xml"));
  EXPECT_FALSE(fs::exists(dir_.path() / "site"));

  // A dot in a folder name is not an extension.
  TProjectOptions other;
  // The dot sits in a folder name and the file has no extension, so the data folder is the whole
  // path plus a slash.
  other.SetFilePath("/srv/v1.2/project");
  EXPECT_EQ(other.DataFolder, "/srv/v1.2/project/");
  EXPECT_EQ(other.FileName, "project");
}

TEST_F(ProjectFileTest, ReplacingAnotherFileAsksFirst) {
  ASSERT_TRUE(file_.Save(PathOf("mine.ini")));
  dir_.Write("theirs.ini", "[Misc]\nkeep=1\n");
  questions_.Answer = TProjectAnswer::Cancel;
  // Cancel leaves the other file untouched and the project still bound to mine.ini.
  EXPECT_FALSE(file_.Save(PathOf("theirs.ini")));
  ASSERT_EQ(questions_.Asked.size(), 1u);
  EXPECT_EQ(questions_.Asked[0].first, TProjectQuestionKind::Confirmation);
  EXPECT_EQ(questions_.Asked[0].second, "The file \"" + PathOf("theirs.ini") + "\" already exists. Replace it?");
  EXPECT_EQ(dir_.Read("theirs.ini"), "[Misc]\nkeep=1\n");
  EXPECT_EQ(options_.FilePath, PathOf("mine.ini"));

  questions_.Answer = TProjectAnswer::Ok;
  // Accepting backs up the file being replaced before writing over it.
  EXPECT_TRUE(file_.Save(PathOf("theirs.ini")));
  EXPECT_EQ(dir_.Read("theirs.~ini"), "[Misc]\nkeep=1\n");
  // Saving over its own file never asks.
  EXPECT_TRUE(file_.Save(PathOf("theirs.ini")));
  // Only the second save to theirs.ini asked; the third one targets the open project's own path.
  EXPECT_EQ(questions_.Asked.size(), 2u);
}

TEST_F(ProjectFileTest, MissingProjectBecomesANewOne) {
  ASSERT_TRUE(file_.Save(PathOf("gone.ini")));
  options_.TimeOutRead = 1234;
  fs::remove(PathOf("gone.ini"));
  // A missing file is reported as an error, dropped from the reopen list and replaced by a new
  // project with defaults: TimeOutRead goes from 1234 back to 15000.
  EXPECT_FALSE(file_.Open(PathOf("gone.ini"), false));
  ASSERT_EQ(questions_.Asked.size(), 1u);
  EXPECT_EQ(questions_.Asked[0].first, TProjectQuestionKind::Error);
  EXPECT_EQ(questions_.Asked[0].second,
            "The project file \"" + PathOf("gone.ini") + "\" does not exist. A new project will be created instead.");
  EXPECT_TRUE(program_.ReopenList.empty());
  EXPECT_EQ(options_.FilePath, "");
  EXPECT_EQ(options_.TimeOutRead, 15000);
  EXPECT_EQ(options_.SaveFilesPath, Defaults().TempFolder);

  // With true, a missing file throws instead of prompting.
  EXPECT_THROW(file_.Open(PathOf("gone.ini"), true), std::invalid_argument);
}

TEST_F(ProjectFileTest, WriteFailuresAreReported) {
  ASSERT_TRUE(file_.Save(PathOf("kept.ini")));
  // A failed write is reported as an error naming the path, and the open project stays kept.ini.
  EXPECT_FALSE(file_.Save(PathOf("no-such-folder/lost.ini")));
  ASSERT_EQ(questions_.Asked.size(), 1u);
  EXPECT_EQ(questions_.Asked[0].first, TProjectQuestionKind::Error);
  EXPECT_NE(questions_.Asked[0].second.find("no-such-folder/lost.ini"), std::string::npos);
  EXPECT_EQ(options_.FilePath, PathOf("kept.ini"));

  // The project file is written, but its data folder is taken by a file.
  dir_.Write("blocked", "not a folder");
  // The project file itself is written, but its data folder cannot be made, so Save still fails
  // and reports it.
  EXPECT_FALSE(file_.Save(PathOf("blocked.ini")));
  EXPECT_TRUE(fs::is_regular_file(PathOf("blocked.ini")));
  ASSERT_EQ(questions_.Asked.size(), 2u);
  EXPECT_EQ(questions_.Asked[1].first, TProjectQuestionKind::Error);

  // One data file cannot replace what holds its name: the message names that file.
  dir_.Write("partly/hotarea-normal.xml/inside", "a folder in the file's place");
  // A folder with a data file's name blocks only that file, and the error quotes its path.
  EXPECT_FALSE(file_.Save(PathOf("partly.ini")));
  ASSERT_EQ(questions_.Asked.size(), 3u);
  EXPECT_NE(questions_.Asked[2].second.find("partly/hotarea-normal.xml\""), std::string::npos)
      << questions_.Asked[2].second;
}

TEST_F(ProjectFileTest, OptionsOutsideTheResetCarryOverToTheNextProject) {
  // These options are not reset when a project is opened, while TimeOutRead is, and ScanResume
  // comes from the file.
  options_.MaxConnectionsLim = false;
  options_.MaxConnections = 60;
  options_.SaveFilesDefaultName = "start.html";
  options_.ToolGoogleHosts = {"www.search.example"};
  options_.TimeOutRead = 1234;
  options_.ScanResume = true;
  dir_.Write("bare.ini", "[Scanner]\nRootPath=http://127.0.0.1/\nScanResume=1\n");
  ASSERT_TRUE(file_.Open(PathOf("bare.ini"), false));
  EXPECT_FALSE(options_.MaxConnectionsLim);
  // The file has no MaxConnections key, so it reads as 7 even with the carried-over limit off.
  EXPECT_EQ(options_.MaxConnections, 7);
  EXPECT_EQ(options_.SaveFilesDefaultName, "start.html");
  EXPECT_EQ(options_.ToolGoogleHosts, (std::vector<std::string>{"www.search.example"}));
  EXPECT_EQ(options_.TimeOutRead, 15000);
  EXPECT_TRUE(options_.ScanResume);  // the file's own value
  // SSLToolPath is not in the file, so it falls back to the program folder of the defaults.
  EXPECT_EQ(options_.SSLToolPath, Defaults().ProgramFolder);
}

TEST_F(ProjectFileTest, ReopenMenuLeavesOutTheOpenProject) {
  ASSERT_TRUE(file_.Save(PathOf("a.ini")));
  ASSERT_TRUE(file_.Save(PathOf("b.ini")));
  // The menu compares paths without regard to case, so the A.INI entry is left out together with
  // the open project.
  program_.ReopenAdd(PathOf("A.INI"));  // another spelling of the open project's path
  ASSERT_TRUE(file_.Save(PathOf("a.ini")));
  // Saving a.ini again moves it back to the top, ahead of A.INI.
  ASSERT_EQ(program_.ReopenList, (std::vector<std::string>{PathOf("a.ini"), PathOf("A.INI"), PathOf("b.ini")}));
  const std::vector<TProjectReopenItem> items = file_.ReopenMenuItems();
  ASSERT_EQ(items.size(), 1u);
  // Captions number the shown items from 1, while ListIndex keeps b.ini's position in the full
  // list, which is what Reopen takes.
  EXPECT_EQ(items[0].Caption, "1 " + PathOf("b.ini"));
  EXPECT_EQ(items[0].ListIndex, 2);

  bool busy_while_preparing = false;
  // Prepare is called during Reopen while Busy is already true.
  file_.Events.Prepare = [&](TProjectOptions&) { busy_while_preparing = file_.Busy(); };
  ASSERT_TRUE(file_.Reopen(items[0].ListIndex));
  EXPECT_TRUE(busy_while_preparing);
  EXPECT_EQ(options_.FilePath, PathOf("b.ini"));
}

// Runs python3 on `script` with `argument`; its standard output, or nullopt without
// python3.
std::optional<std::string> RunPython(const std::string& script, const std::string& argument) {
  // Script and argument are single-quoted for the shell, and stderr is merged so a Python error
  // shows up in the compared output.
  const std::string command = "python3 '" + script + "' '" + argument + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  const int status = pclose(pipe);
  // 127 is the shell's exit status for a command that was not found, taken to mean python3 is
  // missing.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
  return out;
}

TEST_F(ProjectFileTest, APlainIniReaderReadsOurProjectFile) {
  options_.StartPaths = {"/catalog/"};
  options_.RootPath = "http://127.0.0.1:8080/";
  options_.Password = "secret";
  ASSERT_TRUE(file_.Save(PathOf("plain.ini")));
  // A strict configparser rejects duplicate sections or keys, optionxform keeps key case, and
  // latin-1 accepts any byte, so the project file must parse as a plain INI file.
  const std::string script = dir_.Write("read.py",
                                        "import configparser, sys\n"
                                        "p = configparser.RawConfigParser(strict=True)\n"
                                        "p.optionxform = str\n"
                                        "p.read(sys.argv[1], encoding='latin-1')\n"
                                        "print(','.join(p.sections()))\n"
                                        "print(p['Scanner']['RootPath'])\n"
                                        "print(p['Scanner.StartPaths']['1'])\n"
                                        "print(p['Misc']['SavedWithVersion'])\n")
                                 .string();
  const std::optional<std::string> out = RunPython(script, PathOf("plain.ini"));
  if (!out) GTEST_SKIP() << "python3 is not installed";
  // The section order of a default project file with start paths set, then the three values read
  // from it.
  EXPECT_EQ(*out,
            "Misc,Scanner,Scanner.CutoutLinksPageSessionVarsPartInternalVars,Scanner.DirIndexFileNames,"
            "Scanner.StartPaths,Scanner.ScanPathMimes,Scanner.ScanPathExts,Scanner.ListPathExts,Data\n"
            "http://127.0.0.1:8080/\n/catalog/\n2.3.9\n");
}

}  // namespace
}  // namespace velmora
