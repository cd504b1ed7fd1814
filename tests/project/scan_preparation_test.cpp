// The preparation of a scan: root splitting and its question, start paths, filters,
// content searches, user agents, root aliases and the settings record.

#include "project/scan_preparation.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "project/project_options.h"
#include "project/scan_presets.h"
#include "tests/support/temp_dir.h"
#include "text/language_controller.h"

namespace velmora {
namespace {

using Strings = std::vector<std::string>;

// Answers questions from a script and records what was asked.
class ScriptedQuestions : public TProjectQuestions {
 public:
  // Records every question's text, then returns the scripted answers in order. Once they run out
  // it falls back to DefaultAnswer for the buttons, so a test scripts only the answers it checks.
  TProjectAnswer Ask(TProjectQuestionKind, TProjectQuestionButtons buttons, const std::string& text) override {
    asked.push_back(text);
    if (answers.empty()) return DefaultAnswer(buttons);
    const TProjectAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<TProjectAnswer> answers;
  Strings asked;
};

// Each test gets a fresh temporary folder. Its temp subfolder serves as both the defaults' temp
// folder and the data root temp folder, so paths the preparation fills in by default land inside
// it.
class ScanPreparation : public ::testing::Test {
 protected:
  ScanPreparation() {
    temp_.Write("temp/.keep", "");
    defaults_.TempFolder = (temp_.path() / "temp").string() + "/";
    options_.ApplyNewProjectDefaults(defaults_);
    context_.Questions = &questions_;
    context_.Language = &language_;
    context_.DataRootTempFolder = defaults_.TempFolder;
    context_.ExternalToolsFolder = (temp_.path() / "external-tools").string() + "/";
  }

  // Sets the root, then runs PrepareScanJob. It fills record_, may rewrite options_ (root, paths,
  // lists), and returns false when it refuses or a question is cancelled.
  bool Prepare(const std::string& root) {
    options_.RootPath = root;
    return PrepareScanJob(options_, context_, record_);
  }

  test::TempDir temp_;
  TProjectDefaultsContext defaults_;
  TProjectOptions options_;
  ScriptedQuestions questions_;
  TkxlgLanguageController language_;
  TScanPreparationContext context_;
  TkxWebSiteLinksFetcher_Options record_;
};

TEST_F(ScanPreparation, RootSplitAndTrailingSlashQuestion) {
  struct Case {
    std::string root;
    std::deque<TProjectAnswer> answers;
    std::string root_directory;
    Strings start_paths;  // of the record, the root directory last
    size_t questions;
  };
  const std::vector<Case> cases = {
      // A page extension of the default lists: the page is a start path.
      {"http://example.com/shop/index.php?x=1",
       {},
       "http://example.com/shop/",
       {"http://example.com/shop/index.php?x=1", "http://example.com/shop/"},
       0},
      // A query alone does the same for a name without a listed extension.
      {"http://example.com/shop/list?page=2",
       {},
       "http://example.com/shop/",
       {"http://example.com/shop/list?page=2", "http://example.com/shop/"},
       0},
      {"http://example.com/shop", {TProjectAnswer::Yes}, "http://example.com/shop/", {"http://example.com/shop/"}, 1},
      {"http://example.com/shop",
       {TProjectAnswer::No},
       "http://example.com/",
       {"http://example.com/shop", "http://example.com/"},
       1},
      {"http://example.com", {}, "http://example.com/", {"http://example.com/"}, 0},
      {"  Example.COM/a/  ", {}, "http://example.com/a/", {"http://example.com/a/"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    // Options, questions and record are rebuilt for every case, so no case sees the root, answers
    // or record left by the one before.
    options_ = TProjectOptions();
    options_.ApplyNewProjectDefaults(defaults_);
    questions_ = ScriptedQuestions();
    questions_.answers = c.answers;
    record_ = TkxWebSiteLinksFetcher_Options();
    ASSERT_TRUE(Prepare(c.root));
    EXPECT_EQ(options_.RootPath, c.root_directory);
    EXPECT_EQ(record_.StartPaths, c.start_paths);
    EXPECT_EQ(questions_.asked.size(), c.questions);
    // A web root always uses the socket engine, and the first root alias is the final root
    // directory.
    EXPECT_EQ(record_.ScannerEngine, TkxScannerEngine::HttpSocket);
    ASSERT_FALSE(record_.RootAliases.empty());
    EXPECT_EQ(record_.RootAliases.front(), c.root_directory);
  }
}

TEST_F(ScanPreparation, QuestionNamesTheRoot) {
  questions_.answers = {TProjectAnswer::Yes};
  ASSERT_TRUE(Prepare("http://example.com/shop"));
  ASSERT_EQ(questions_.asked.size(), 1u);
  // The question quotes the root as typed, before any slash is added.
  EXPECT_NE(questions_.asked[0].find("\"http://example.com/shop\" needs to end with a slash"), std::string::npos);
}

TEST_F(ScanPreparation, DiskRootsBecomeFileUrls) {
  temp_.Write("site/index.html", "<p>x</p>");
  const std::string folder = (temp_.path() / "site").string();
  ASSERT_TRUE(Prepare(folder));
  EXPECT_EQ(record_.ScannerEngine, TkxScannerEngine::Disk);
  EXPECT_EQ(options_.RootPath, "file://" + folder + "/");
  EXPECT_FALSE(record_.DirIndexFileNamesIsDup);
  EXPECT_TRUE(questions_.asked.empty());

  ASSERT_TRUE(Prepare(folder + "/index.html"));
  EXPECT_EQ(options_.RootPath, "file://" + folder + "/");
  EXPECT_EQ(record_.StartPaths, (Strings{"file://" + folder + "/index.html", "file://" + folder + "/"}));
}

TEST_F(ScanPreparation, AllowedPathsBecomeStartPaths) {
  // The entries lose a leading '/' or '\', and empty or repeated ones are dropped. Each one
  // becomes a start path under the root, after the project's own start paths and before the root.
  // "news/" is already a start path, so it appears only once.
  options_.AllowPaths = {"/docs/", "\\img/", "", "/docs/", "news/"};
  options_.StartPaths = {"http://example.com/news/"};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_EQ(options_.AllowPaths, (Strings{"docs/", "img/", "news/"}));
  EXPECT_EQ(record_.StartPaths, (Strings{"http://example.com/news/", "http://example.com/docs/",
                                         "http://example.com/img/", "http://example.com/"}));
  EXPECT_EQ(record_.AllowPaths, options_.AllowPaths);
}

TEST(ScanPathFilters, SplitsByPrefixAndSuffix) {
  const TScanPathFilters filters =
      SplitPathFilters({":mypics/", ":mypics/*", "::mypics[0-9]*/", "mypics", ":", "", "a:b"});
  EXPECT_EQ(filters.Paths, (Strings{"mypics/"}));
  EXPECT_EQ(filters.SubPaths, (Strings{"mypics/"}));
  EXPECT_EQ(filters.Regex, (Strings{"mypics[0-9]*/"}));
  EXPECT_EQ(filters.Text, (Strings{"mypics", ":", "a:b"}));
}

TEST_F(ScanPreparation, FiltersAndContentSearchesReachTheRecord) {
  options_.IgnorePaths = {":mypics/", "::x[0-9]+"};
  options_.ListPathFilters = {"secret", ":old/*"};
  options_.SearchContent = {"x=1", "y=2", "x=3"};
  // A value already in the record must not survive: the preparation clears the robots disallow
  // paths.
  record_.RobotsDisallowPaths = {"/left-over"};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_EQ(record_.IgnorePathsPaths, (Strings{"mypics/"}));
  EXPECT_EQ(record_.IgnorePathsRegex, (Strings{"x[0-9]+"}));
  EXPECT_EQ(record_.ListPathFiltersText, (Strings{"secret"}));
  EXPECT_EQ(record_.ListPathFiltersSubPaths, (Strings{"old/"}));
  EXPECT_TRUE(record_.RobotsDisallowPaths.empty());
  // The last entry of a name wins; the earlier one leaves the list.
  EXPECT_EQ(record_.SearchContentNames, (Strings{"x", "y"}));
  EXPECT_EQ(record_.SearchContentPatterns, (Strings{"3", "2"}));
  EXPECT_EQ(options_.SearchContent, (Strings{"y=2", "x=3"}));
}

TEST(ScanUserAgents, OnlyTheFirstMayNameThisProgram) {
  const std::string ours = DefaultUserAgentText();
  Strings second{"Mozilla/5.0 (X11)", ours, "Other/1.0", "Velmora-fork/1"};
  // Entries that name this program are removed from every place but the first, including variants
  // such as "Velmora-fork/1". At the first place, the program's own agent stays.
  LimitUserAgents(second, ours);
  EXPECT_EQ(second, (Strings{"Mozilla/5.0 (X11)", "Other/1.0"}));
  Strings first{ours, "Mozilla/5.0 (X11)"};
  LimitUserAgents(first, ours);
  EXPECT_EQ(first, (Strings{ours, "Mozilla/5.0 (X11)"}));
}

TEST_F(ScanPreparation, UserAgentListAndProductName) {
  // Empty and repeated entries go, and the program's agent at the third place is removed, leaving
  // a single agent.
  options_.UserAgentIDs = {"Mozilla/5.0 (X11)", "", DefaultUserAgentText(), "Mozilla/5.0 (X11)"};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_EQ(record_.UserAgentIDs, (Strings{"Mozilla/5.0 (X11)"}));
  EXPECT_EQ(record_.ProductName, "Velmora");
}

TEST(ScanRootAliases, DeeperAddressesFirstAndSlashVariants) {
  Strings aliases{"http://b.test", "http://a.test", "http://a.test/x/"};
  SortRootAliases(aliases);
  EXPECT_EQ(aliases, (Strings{"http://a.test/x/", "http://a.test", "http://b.test"}));
  EXPECT_EQ(FinalRootAliases(aliases, "http://a.test/", false, '/'),
            (Strings{"http://a.test/", "http://a.test/x/", "http://a.test/", "http://a.test", "http://b.test/",
                     "http://b.test"}));
  // A root that is extended by the entry after it keeps its place.
  Strings kept{"http://a.test/", "http://a.test/x/"};
  SortRootAliases(kept);
  EXPECT_EQ(kept, (Strings{"http://a.test/", "http://a.test/x/"}));
  // Duplicates by case only: kept when paths are case-sensitive.
  EXPECT_EQ(FinalRootAliases({"http://a.test/X/", "http://a.test/x/"}, "http://a.test/", false, '/'),
            (Strings{"http://a.test/", "http://a.test/X/"}));
  EXPECT_EQ(FinalRootAliases({"http://a.test/X/", "http://a.test/x/"}, "http://a.test/", true, '/'),
            (Strings{"http://a.test/", "http://a.test/X/", "http://a.test/x/"}));
}

TEST_F(ScanPreparation, ForeignAliasesAreQuestioned) {
  options_.RootAliases = {"http://old.test/"};
  options_.ScanResume = true;
  // A foreign alias with resume on leads to a question. Cancel refuses the preparation, Yes drops
  // the alias and switches resume off, and No keeps the alias after the root.
  questions_.answers = {TProjectAnswer::Cancel};
  EXPECT_FALSE(Prepare("http://example.com/"));

  questions_.answers = {TProjectAnswer::Yes};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_FALSE(options_.ScanResume);
  EXPECT_EQ(record_.RootAliases, (Strings{"http://example.com/"}));

  options_.RootAliases = {"http://old.test/"};
  questions_.answers = {TProjectAnswer::No};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_EQ(record_.RootAliases, (Strings{"http://example.com/", "http://old.test/"}));
}

TEST_F(ScanPreparation, ChecksOfAStartingScan) {
  context_.ScanStarting = true;
  options_.SearchLinksFlashSWF = true;
  options_.ServiceW3CValidateHTML = 2;
  questions_.answers = {TProjectAnswer::Yes, TProjectAnswer::No};
  EXPECT_FALSE(Prepare("http://example.com/"));  // "No" to the external tools notice
  EXPECT_FALSE(options_.SearchLinksFlashSWF);    // "Yes" to switching the Flash search off
  // The HTML validation setting turns website validation on, even though the start itself is
  // refused.
  EXPECT_TRUE(options_.WebsiteValidationEnable);
  ASSERT_EQ(questions_.asked.size(), 2u);

  // At project open neither is asked.
  context_.ScanStarting = false;
  options_.SearchLinksFlashSWF = true;
  questions_.asked.clear();
  EXPECT_TRUE(Prepare("http://example.com/"));
  EXPECT_TRUE(questions_.asked.empty());
}

// The record takes values that differ from the options. The robots hit test is on even though the
// project turned it off. Disk link conversion becomes a backslash, and the default name loses ':',
// '*' and '?'. Save and output paths default to the temp folder, and the user name is trimmed. The
// SSL tool path is emptied while the tool is not legal, and each Google host gets a trailing
// slash.
TEST_F(ScanPreparation, RecordValuesThatAreNotCopied) {
  options_.MaxConnections = 3;
  options_.RobotsFileHitTest = false;
  options_.RobotsFileObey_CrawlDelay = true;
  options_.SaveFilesLinkConversion = TProjectLinkConversion::Disk;
  options_.SaveFilesDefaultName = "in:de*x?.html";
  options_.Username = "  user ";
  options_.ExternalSSLToolEnabled = true;
  options_.ExternalSSLToolLegal = false;
  options_.SSLToolPath = "/opt/ssl/";
  options_.ToolGoogleHosts = {"www.google.com", "www.google.de/"};
  ASSERT_TRUE(Prepare("http://example.com/"));
  EXPECT_EQ(record_.MaxConnections, 3);
  EXPECT_TRUE(record_.RobotsFileHitTest);
  EXPECT_EQ(record_.SaveFilesLinkConversion, "\\");
  EXPECT_EQ(record_.SaveFilesLinkExtConversionHtml, ".html");
  EXPECT_EQ(record_.SaveFilesDefaultName, "index.html");
  EXPECT_EQ(record_.SaveFilesPath, defaults_.TempFolder);
  EXPECT_EQ(record_.DefaultOutputPath, defaults_.TempFolder);
  EXPECT_EQ(record_.Username, "user");
  EXPECT_EQ(record_.SSLToolPath, "");
  EXPECT_EQ(record_.ToolGoogleHosts, (Strings{"www.google.com/", "www.google.de/"}));
}

// A starting scan makes a missing save folder or refuses to start, naming the folder;
// an empty one is filled only with the user's consent, and without anyone to ask the
// scan uses the shared folder while the project keeps its empty setting.
TEST_F(ScanPreparation, SaveFolderOfAStartingScan) {
  temp_.Write("plain-file", "x");
  const std::string shared = defaults_.TempFolder;
  // "deep" does not exist yet and must be created with its parents. "blocked" lies under a plain
  // file, so creating it fails with "Not a directory".
  const std::string deep = (temp_.path() / "new/deep/copy").string() + "/";
  const std::string blocked = (temp_.path() / "plain-file/copy").string() + "/";
  struct Case {
    std::string setting;
    bool unattended;
    std::deque<TProjectAnswer> answers;
    bool starts;
    std::string option_after;  // the project's setting after the preparation
    std::string record_folder;
    std::string asked;  // a part of the one question asked, empty for none
  };
  const std::vector<Case> cases = {
      {deep, false, {}, true, deep, deep, ""},
      {blocked,
       false,
       {},
       false,
       blocked,
       "",
       "\"" + blocked + "\" does not exist and cannot be created (Not a directory)"},
      {"", false, {TProjectAnswer::Yes}, true, shared, shared, "Save them in the shared folder \"" + shared + "\""},
      {"", false, {TProjectAnswer::Cancel}, false, "", "", "no folder to save"},
      {"", true, {}, true, "", shared, "The project file keeps its empty setting"},
  };
  context_.ScanStarting = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting + (c.unattended ? " unattended" : ""));
    options_.SaveFilesPath = c.setting;
    context_.Unattended = c.unattended;
    questions_ = ScriptedQuestions();
    questions_.answers = c.answers;
    record_ = TkxWebSiteLinksFetcher_Options();
    EXPECT_EQ(Prepare("http://example.com/"), c.starts);
    EXPECT_EQ(options_.SaveFilesPath, c.option_after);
    // The record's folder is checked only when the scan starts, and it must then exist on disk,
    // which shows the preparation created "deep".
    if (c.starts) {
      EXPECT_EQ(record_.SaveFilesPath, c.record_folder);
    }
    if (c.starts && !c.record_folder.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.record_folder));
    }
    // Every case asks at most one question; an empty expected part means none.
    ASSERT_EQ(questions_.asked.size(), c.asked.empty() ? 0u : 1u);
    if (!c.asked.empty()) {
      EXPECT_NE(questions_.asked[0].find(c.asked), std::string::npos) << questions_.asked[0];
    }
  }
}

TEST_F(ScanPreparation, RootsOfOtherSchemesAreRefused) {
  // Only web and disk roots are accepted, so mailto, ftp and news roots are refused.
  for (const char* root : {"mailto:me@example.com", "ftp://example.com/", "news:comp.lang"}) {
    SCOPED_TRACE(root);
    EXPECT_FALSE(Prepare(root));
  }
  // A host with a port is not a scheme.
  EXPECT_TRUE(Prepare("localhost:8080/"));
  EXPECT_EQ(options_.RootPath, "http://localhost:8080/");
}

// Applying a preset twice adds each extension only once, and extensions already listed, such as
// .html and .png, are not repeated. RestoreDefaults brings back the list of freshly defaulted
// options.
TEST(ScanPresets, AppendWithoutDuplicates) {
  TProjectOptions options;
  options.ListPathExts = {".html", ".png"};
  ApplyScannerPreset(options, TScannerPreset::AddVideoFiles, {});
  ApplyScannerPreset(options, TScannerPreset::AddVideoFiles, {});
  EXPECT_EQ(options.ListPathExts,
            (Strings{".html", ".png", ".jpg", ".gif", ".bmp", ".mp4", ".m4v", ".webm", ".ogv", ".mov", ".vtt"}));
  ApplyScannerPreset(options, TScannerPreset::AddExecutableFiles, {});
  EXPECT_EQ(options.ListPathExts.back(), ".jar");
  ApplyScannerPreset(options, TScannerPreset::RestoreDefaults, {});
  TProjectOptions fresh;
  fresh.ApplyNewProjectDefaults({});
  EXPECT_EQ(options.ListPathExts, fresh.ListPathExts);
}

}  // namespace
}  // namespace velmora
