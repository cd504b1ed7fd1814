// What SetOptions prepares before a scan.

#include <gtest/gtest.h>

#include <cctype>
#include <ctime>

#include "crawler/analysis/tag_table.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/uri_container_box.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora {
namespace {

// SetOptions keeps two records: OptionsAsGiven is left as passed in, and Settings is a normalised
// working copy. In the working copy the Flash search is switched off because its tool path does
// not exist, the existing tidy tool path stays, each session-variable name gains a trailing "=",
// and Session points back at the fetcher.
TEST(SessionOptions, WorkingCopyIsNormalisedAndTheGivenRecordKept) {
  test::TempDir dir;
  const std::string tool = dir.Write("tidy", "#!/bin/sh\n").string();
  TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 3);
  options.SearchLinksFlashSWF = true;
  // This path inside the temporary folder is never written, so the tool it names is missing.
  options.ExternalFlashTool = (dir.path() / "no-such-tool").string();
  options.WebsiteValidationEnable = true;
  options.TidyToolPath = tool;
  options.CutoutLinksPageSessionVarsPartInternalVars = {"sid"};
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  const TkxWebSiteLinksFetcher_Options& working = session.Settings();
  EXPECT_FALSE(working.SearchLinksFlashSWF);
  EXPECT_EQ(working.TidyToolPath, tool);
  EXPECT_EQ(working.CutoutLinksPageSessionVarsPartInternalVars, TkxStringArray{"sid="});
  EXPECT_EQ(working.Session, &session);
  EXPECT_TRUE(session.OptionsAsGiven().SearchLinksFlashSWF);
  EXPECT_EQ(session.OptionsAsGiven().CutoutLinksPageSessionVarsPartInternalVars, TkxStringArray{"sid"});
  EXPECT_EQ(session.RunState(), 3);
  // A disk root keeps the case of its folder names (the temporary folder has capitals).
  EXPECT_FALSE(options.CaseSensitivePaths);
  EXPECT_TRUE(working.CaseSensitivePaths);
  // DiskCrawlOptions set a single prepared root, and the working copy passes it through unchanged.
  EXPECT_EQ(working.RootAliases, options.RootAliases);
}

// With validation on, a tidy path that names no file is emptied in the working copy. The working
// copy also ends with exactly one root alias.
TEST(SessionOptions, MissingTidyToolIsClearedAndEmptyAliasesGetOneEntry) {
  TkxWebSiteLinksFetcher_Options options = test::MinimalCrawlSettings();
  options.WebsiteValidationEnable = true;
  options.TidyToolPath = "/no/such/tidy";
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  EXPECT_TRUE(session.Settings().TidyToolPath.empty());
  EXPECT_EQ(session.Settings().RootAliases.size(), 1u);
}

TEST(SessionOptions, TagTableAndBoxStamp) {
  TkxWebSiteLinksFetcher session;
  // Default-constructed options are enough for the tag table to be filled and the box to be
  // stamped.
  session.SetOptions({});
  EXPECT_EQ(session.Tags().FindSymbol("img"), kTagImg);
  // "img" and "image" share one code, and a name outside the table such as "div" gives 0.
  EXPECT_EQ(session.Tags().FindSymbol("image"), kTagImg);
  EXPECT_EQ(session.Tags().FindSymbol("iframe"), kTagIframe);
  EXPECT_EQ(session.Tags().FindSymbol("div"), 0);
  // Days since 1899-12-30: now, give or take the time zone.
  const double now_days = static_cast<double>(std::time(nullptr)) / 86400.0 + 25569.0;
  EXPECT_NEAR(session.Box().LastScanUpdate, now_days, 1.0);
}

// Each listed name must have a nonzero code in the session's table, and TagCodeOf must return that
// same code in lower and in upper case. The second loop holds near misses (empty, prefixes, a
// plural, a digit suffix, a long string), which must all give 0.
TEST(SessionOptions, TagCodesAgreeWithTheTagTableInAnyCase) {
  TkxWebSiteLinksFetcher session;
  session.SetOptions({});
  for (std::string name :
       {"a",      "applet", "area",  "audio", "base",  "body",  "button", "embed",  "form",   "frame", "head",
        "html",   "iframe", "image", "img",   "input", "link",  "meta",   "object", "option", "param", "script",
        "select", "source", "style", "table", "td",    "title", "track",  "use",    "video"}) {
    const int32_t code = session.Tags().FindSymbol(name);
    EXPECT_GT(code, 0) << name;
    EXPECT_EQ(TagCodeOf(name), code) << name;
    // Casting to unsigned char keeps std::toupper defined for every byte value.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(TagCodeOf(name), code) << name;
  }
  for (const char* other : {"", "div", "header", "h", "i", "scripts", "tD1", "b", "abcdefghijklmnopqrstuvwxyz"}) {
    EXPECT_EQ(TagCodeOf(other), 0) << other;
  }
}

// With ScanResume set, the box Box() reports carries the fields of PreviousData. An
// ImportanceScaleFactor of 2.5 marks it apart from a fresh box.
TEST(SessionOptions, ResumeTakesThePreviousBox) {
  TkxUriContainerBox previous;
  previous.ImportanceScaleFactor = 2.5;
  TkxWebSiteLinksFetcher_Options options = test::MinimalCrawlSettings();
  options.ScanResume = true;
  options.PreviousData = &previous;
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  EXPECT_EQ(session.Box().ImportanceScaleFactor, 2.5);
}

}  // namespace
}  // namespace velmora
