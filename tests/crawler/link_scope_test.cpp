/*
 * Tests the setup of path filters and the checks of TkxLinkScope: how entries are split and
 * case-folded, then exclusion lists, case-sensitive expressions, a broken expression, depth and
 * allowed paths, and the extension and MIME filters. Each scope test builds options from
 * WebScopeOptions, hands them to SetOptions, then queries the scope.
 */
#include "crawler/scope/link_scope.h"

#include <gtest/gtest.h>

#include "crawler/scope/scope_filters.h"
#include "foundation/code_tables.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora {
namespace {

using test::LinkWithRelativePart;
using test::WebScopeOptions;

// Entries are sorted by their marks: no leading colon makes a text entry (a lone ":" too), one
// colon a path, a trailing "*" a sub path with the star removed, two colons an expression; the
// empty entry is dropped.
TEST(PathFilterSetupTest, ProjectEntriesSplitByTheirMarks) {
  TkxStringArray text, paths, sub_paths, expressions;
  SplitPathFilterEntries({"tmp", ":", ":admin/", ":docs/*", "::\\.bak$", ""}, text, paths, sub_paths, expressions);
  EXPECT_EQ(text, (TkxStringArray{"tmp", ":"}));
  EXPECT_EQ(paths, TkxStringArray{"admin/"});
  EXPECT_EQ(sub_paths, TkxStringArray{"docs/"});
  EXPECT_EQ(expressions, TkxStringArray{"\\.bak$"});
}

// Text entries are lowercased whole, but path entries only up to "?" or "#": "Admin/?Q=A" becomes
// "admin/?Q=A". Session variables gain "=", root aliases gain a trailing slash, and start paths
// fold only scheme and host.
TEST(PathFilterSetupTest, CaseFoldingStopsAtQueryAndFragment) {
  auto options = WebScopeOptions();
  options.IgnorePathsText = {"TMP?X"};
  options.IgnorePathsPaths = {"Admin/?Q=A"};
  options.OutputPaths = {"Docs/#Top"};
  options.CutoutLinksPageSessionVarsPartInternalVars = {"SID"};
  options.DirIndexFileNames = {"Index.HTML"};
  options.RootAliases = {"HTTP://Example.COM"};
  options.StartPaths = {"HTTP://Example.COM/Start.htm"};
  PrepareScopeOptions(options);
  EXPECT_EQ(options.IgnorePathsText, TkxStringArray{"tmp?x"});
  EXPECT_EQ(options.IgnorePathsPaths, TkxStringArray{"admin/?Q=A"});
  EXPECT_EQ(options.OutputPaths, TkxStringArray{"docs/#Top"});
  EXPECT_EQ(options.CutoutLinksPageSessionVarsPartInternalVars, TkxStringArray{"SID="});
  EXPECT_EQ(options.DirIndexFileNames, TkxStringArray{"index.html"});
  EXPECT_EQ(options.RootAliases, TkxStringArray{"http://example.com/"});
  EXPECT_EQ(options.StartPaths, TkxStringArray{"http://example.com/Start.htm"});

  // With CaseSensitivePaths the path entry keeps its case, and an emptied alias list becomes one
  // empty entry.
  auto sensitive = WebScopeOptions();
  sensitive.CaseSensitivePaths = true;
  sensitive.IgnorePathsPaths = {"Admin/"};
  sensitive.RootAliases.clear();
  PrepareScopeOptions(sensitive);
  EXPECT_EQ(sensitive.IgnorePathsPaths, TkxStringArray{"Admin/"});
  EXPECT_EQ(sensitive.RootAliases, TkxStringArray{""});
  // JoinedExpression wraps the entries as alternatives in one group; an empty list yields an empty
  // string.
  EXPECT_EQ(JoinedExpression({"a", "b+"}), "(a|b+)");
  EXPECT_EQ(JoinedExpression({}), "");
}

TEST(LinkScopeTest, ExclusionListsAndJoinedExpression) {
  auto options = WebScopeOptions();
  SplitPathFilterEntries({":", "Secret", ":Admin/", ":docs/*", "::\\.BAK$", "::^old/"}, options.ListPathFiltersText,
                         options.ListPathFiltersPaths, options.ListPathFiltersSubPaths, options.ListPathFiltersRegex);
  TkxLinkScope scope;
  scope.SetOptions(options);
  struct Case {
    const char* relative;
    bool excluded;
  } cases[] = {
      {"a:b.htm", true},    {"a.htm?x=a:b", false}, {"my-secret.htm", true}, {"admin/x.htm", true},
      {"admin", false},     {"docs/a.htm", true},   {"docs/", false},        {"file.bak", true},
      {"file.bak2", false}, {"old/a.htm", true},    {"x/old/a.htm", false},  {"page.htm", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scope.IsOutputExcluded(LinkWithRelativePart(c.relative)), c.excluded) << c.relative;

  EXPECT_FALSE(scope.IsOutputExcluded(LinkWithRelativePart("admin/x.htm", false)));
  // The analysis exclusions are a separate set.
  EXPECT_FALSE(scope.IsAnalysisExcluded(LinkWithRelativePart("admin/x.htm")));
}

// With CaseSensitivePaths, "\.BAK$" matches "a.BAK" but no longer "a.bak".
TEST(LinkScopeTest, CaseSensitivePathsMakeExpressionsCaseSensitive) {
  auto options = WebScopeOptions();
  options.CaseSensitivePaths = true;
  options.IgnorePathsRegex = {"\\.BAK$"};
  TkxLinkScope scope;
  scope.SetOptions(options);
  EXPECT_TRUE(scope.IsAnalysisExcluded(LinkWithRelativePart("a.BAK")));
  EXPECT_FALSE(scope.IsAnalysisExcluded(LinkWithRelativePart("a.bak")));
}

// The expression that fails to build is reported through OnException once, even though two checks
// use it, and it matches neither text, not even the literal "(unclosed".
TEST(LinkScopeTest, BrokenExpressionIsReportedOnceAndMatchesNothing) {
  auto options = WebScopeOptions();
  options.IgnorePathsRegex = {"(unclosed"};
  int reports = 0;
  options.OnException = [&reports](const void*, const std::exception&) { ++reports; };
  TkxLinkScope scope;
  scope.SetOptions(options);
  EXPECT_FALSE(scope.IsAnalysisExcluded(LinkWithRelativePart("unclosed")));
  EXPECT_FALSE(scope.IsAnalysisExcluded(LinkWithRelativePart("(unclosed")));
  EXPECT_EQ(reports, 1);
}

TEST(LinkScopeTest, DepthAndLimitToPaths) {
  struct Case {
    const char* relative;
    int depth;
    bool within;
  } cases[] = {
      {"dir/page.htm", 1, false}, {"page.htm", 1, true}, {"", 0, true},           {"page.htm", 0, false},
      {"a/b/c.htm", 3, true},     {"a/b/c/", 3, false},  {"a/b/c/d/e", -1, true}, {"a/b", -5, true},
  };
  for (const auto& c : cases) {
    // A non-empty path's level is its slash count plus one: "a/b/c.htm" is level 3 and fits depth
    // 3, "a/b/c/" is level 4 and does not; "" is level 0; a negative depth allows any level.
    EXPECT_EQ(IsWithinLimits(c.relative, {}, c.depth, "/"), c.within) << c.relative << " depth " << c.depth;
  }
  auto options = WebScopeOptions();
  options.AllowPaths = {"Shop/", "blog/"};
  options.ScanDepthLevelPaths = 2;
  TkxLinkScope scope;
  scope.SetOptions(options);
  // "Shop/" admits "shop/a.htm" after case folding; "shop/x/a.htm" is level 3 and exceeds depth 2;
  // "about.htm" lies under no allowed path; output limits are not bound by these.
  EXPECT_TRUE(scope.IsWithinAnalysisLimits("shop/a.htm"));
  EXPECT_FALSE(scope.IsWithinAnalysisLimits("shop/x/a.htm"));
  EXPECT_FALSE(scope.IsWithinAnalysisLimits("about.htm"));
  EXPECT_TRUE(scope.IsWithinOutputLimits("about/x/y/z.htm"));
}

TEST(LinkScopeTest, ExtensionFilters) {
  struct Case {
    const char* address;
    TkxStringArray list;
    bool case_sensitive, in_list;
  } cases[] = {
      {"http://example.com/a.HTM", {".htm"}, false, true},
      {"http://example.com/a.HTM", {".htm"}, true, false},
      {"http://example.com/a.png", {".htm"}, false, false},
      {"http://example.com/dir/", {".htm"}, false, true},  // no extension
      {"http://example.com/a.png", {}, false, true},       // no list
      {"http://example.com/a.php?x=1.png", {".php"}, false, true},
  };
  for (const auto& c : cases) {
    // Case is ignored unless asked; a path without an extension and an empty list both pass; the
    // extension is read before the query, so "a.php?x=1.png" counts as ".php".
    EXPECT_EQ(TkxLinkScope::IsExtensionInList(c.address, c.list, c.case_sensitive), c.in_list) << c.address;
  }

  auto options = WebScopeOptions();
  options.ScanPathExts = {".htm", ".HTML"};
  options.ListPathExts = {".htm", ".png"};
  options.SearchLinksJavascript = true;
  TkxLinkScope scope;
  scope.SetOptions(options);
  // ".Html" matches the ".HTML" entry; "s.CSS" passes though unlisted, while "s.js" fails even
  // with JavaScript search on.
  EXPECT_TRUE(scope.IsAnalysisAllowedByExtension("http://example.com/a.Html"));
  EXPECT_TRUE(scope.IsAnalysisAllowedByExtension("http://example.com/s.CSS"));
  EXPECT_FALSE(scope.IsAnalysisAllowedByExtension("http://example.com/s.js"));
  EXPECT_FALSE(scope.IsAnalysisAllowedByExtension("http://example.com/a.png"));
  EXPECT_TRUE(scope.IsAnalysisAllowedByExtension("http://example.com/dir/"));
  EXPECT_TRUE(scope.IsOutputAllowedByExtension("http://example.com/a.PNG"));
  EXPECT_FALSE(scope.IsOutputAllowedByExtension("http://example.com/a.gif"));
}

TEST(LinkScopeTest, MimeFilters) {
  const uint8_t html = ContentKindCode("text/html");
  const uint8_t png = ContentKindCode("image/png");
  const uint8_t flash = ContentKindCode("application/x-shockwave-flash");
  ASSERT_GT(html, 1);
  ASSERT_GT(png, 1);
  ASSERT_EQ(flash, 24);

  auto options = WebScopeOptions();
  options.ScanPathMimes = {"text/html"};
  options.ListPathMimes = {"image/png"};
  TkxLinkScope scope;
  scope.SetOptions(options);
  EXPECT_TRUE(scope.IsAnalysisAllowedByMime(html));
  EXPECT_FALSE(scope.IsAnalysisAllowedByMime(png));
  EXPECT_FALSE(scope.IsAnalysisAllowedByMime(flash));
  // Code 0 fails the analysis check of a web scan, while code 1 passes the output check.
  EXPECT_FALSE(scope.IsAnalysisAllowedByMime(0));  // unknown content of a web root
  EXPECT_TRUE(scope.IsOutputAllowedByMime(1));
  EXPECT_TRUE(scope.IsOutputAllowedByMime(png));
  EXPECT_FALSE(scope.IsOutputAllowedByMime(html));

  auto disk = WebScopeOptions();
  disk.ScannerEngine = TkxScannerEngine::Disk;
  disk.SearchLinksFlashSWF = true;
  disk.ScanPathMimes = {"text/html"};
  TkxLinkScope disk_scope;
  disk_scope.SetOptions(disk);
  // On the disk engine code 1 passes analysis, and with SearchLinksFlashSWF the flash type passes
  // though the list names only text/html.
  EXPECT_TRUE(disk_scope.IsAnalysisAllowedByMime(1));
  EXPECT_TRUE(disk_scope.IsAnalysisAllowedByMime(flash));
}

}  // namespace
}  // namespace velmora
