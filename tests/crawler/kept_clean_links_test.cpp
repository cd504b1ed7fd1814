// A kept answer of CleanLink must be the answer CleanLink gives: the same texts are asked
// from pages of one folder, of other folders, with queries and fragments, and against
// the settings of another scan.
#include "crawler/scope/kept_clean_links.h"

#include <gtest/gtest.h>

#include <string>

#include "crawler/scope/scope_filters.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora {
namespace {

// Flattens every field the two answers are compared on into one string, so a single EXPECT_EQ
// shows the whole difference; the four flags follow as bare 0/1 digits, e.g. "1000" when only
// Internal is set.
std::string Describe(const TkxCleanLinkData& d) {
  return d.Address + " | " + d.RootPart + " | " + d.RelativePart + " | " + d.Key + " | " + d.Base + " | " + d.BasePath +
         " | " + std::to_string(d.Internal) + std::to_string(d.External) + std::to_string(d.Other) +
         std::to_string(d.AllowedByOutputLimits);
}

// Builds a request holding only the page, the base path and the link text, so the fresh call and
// the kept call start from identical input.
TkxCleanLinkData Asked(std::string base, std::string base_path, std::string text) {
  TkxCleanLinkData data;
  data.Base = std::move(base);
  data.BasePath = std::move(base_path);
  data.Address = std::move(text);
  return data;
}

TEST(KeptCleanLinks, EveryKeptAnswerIsTheAnswerOfCleanLink) {
  // The pages differ in ways that change how a relative text resolves: a folder with and without
  // its slash, a query holding a slash, a fragment, another scheme, another host, and no page at
  // all.
  const char* pages[] = {
      "http://example.com/d/p.htm",  "http://example.com/d/q.htm",       "http://example.com/d/sub",
      "http://example.com/d/sub/",   "http://example.com/d/p.htm?x=a/b", "http://example.com/d/p.htm#f",
      "https://example.com/d/p.htm", "http://other.org/d/p.htm",         ""};
  const char* texts[] = {"a.htm",
                         "a.htm#x",
                         "a.htm#y",
                         "../up.htm",
                         "/root.htm",
                         "//other.org/x",
                         "www.other.org/y",
                         "?q=1",
                         "#frag",
                         "http://example.com/D/Z.htm#k",
                         "HTTPS://Other.org/",
                         "mailto:a@b",
                         " sp ace.htm ",
                         "a\\b.htm",
                         "d/../e.htm?s=1#z"};
  // Each page and text is asked both without a base path and with one.
  const char* base_paths[] = {"", "http://example.com/base/"};
  struct Settings {
    bool cut_internal, cut_external, encode;
  } settings[] = {{true, true, false}, {false, false, false}, {true, false, true}};
  for (const Settings& s : settings) {
    auto options = test::WebScopeOptions();
    options.CutoutLinksPageRelativePartInternal = s.cut_internal;
    options.CutoutLinksPageRelativePartExternal = s.cut_external;
    options.FixURLsEnsureUrlEncodingPath = options.FixURLsEnsureUrlEncodingQuery = s.encode;
    PrepareScopeOptions(options);
    // A new generation for each row keeps answers made under the previous row's options from being
    // reused.
    const uint64_t generation = NewCleanLinkGeneration();
    // Twice over, so that the second round is answered from what the first kept.
    for (int round = 0; round < 2; ++round) {
      for (const char* page : pages) {
        for (const char* base_path : base_paths) {
          for (const char* text : texts) {
            SCOPED_TRACE(std::string(page) + " + " + base_path + " + " + text);
            TkxCleanLinkData fresh = Asked(page, base_path, text);
            // CleanLink gives the reference answer; CleanLinkKept with the row's generation must
            // match it field for field, in both rounds.
            CleanLink(fresh, options);
            TkxCleanLinkData kept = Asked(page, base_path, text);
            CleanLinkKept(kept, options, generation);
            EXPECT_EQ(Describe(kept), Describe(fresh));
          }
        }
      }
    }
  }
}

// Both calls ask the same page and text, but the second options take the link's own host as root,
// so the link must come back Internal with relative part "x.htm"; reusing the first answer would
// leave it External.
TEST(KeptCleanLinks, AnotherGenerationNeverSeesTheAnswersOfAnEarlierOne) {
  auto first = test::WebScopeOptions("http://example.com/");
  auto second = test::WebScopeOptions("http://other.org/");
  PrepareScopeOptions(first);
  PrepareScopeOptions(second);
  TkxCleanLinkData data = Asked("http://example.com/d/p.htm", "", "http://other.org/x.htm");
  CleanLinkKept(data, first, NewCleanLinkGeneration());
  EXPECT_TRUE(data.External);
  data = Asked("http://example.com/d/p.htm", "", "http://other.org/x.htm");
  CleanLinkKept(data, second, NewCleanLinkGeneration());
  EXPECT_TRUE(data.Internal);
  EXPECT_EQ(data.RelativePart, "x.htm");
}

}  // namespace
}  // namespace velmora
