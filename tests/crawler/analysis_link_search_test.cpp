// The link search in style sheets and scripts, and the candidate test it shares.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "analysis_test_support.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora {
namespace {

using test::AnalyzedPage;
using test::LinkRef;
using test::SourceRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AnalysisLinkSearch, CandidateTest) {
  TkxWebSiteLinksFetcher_Options s = test::MinimalCrawlSettings();
  s.PathDelimiter = "/";
  struct Case {
    const char* text;
    bool style;
    bool script;
  } cases[] = {
      {"", false, false},
      {"http://x.org/a.png", true, true},  // web address
      {"http://x.org/a/", true, true},
      {"https://x.org", true, true},
      {"http://www.w3.org/2000/svg", true, false},  // a name space, not a file
      {"//", true, false},
      {"file:///srv/a", true, true},  // local path
      {"img/bg.png", true, true},
      {"dir/", true, true},
      {"/", true, false},                 // the separator of a path being joined
      {"page.html?x=1#top", true, true},  // the query does not count
      {"logo.gif", true, true},           // a bare name of a well-known file type
      {"_static/Date.now", true, true},   // a path with an extension
      {"ends.txt\\", true, true},         // a trailing backslash is an escaped quote
      {"/shop", true, false},             // a path without extension is no address to guess
      {"word", true, false},              // a style sheet's url() always names a file
      {"v1.2", true, false},              // ".2" is too short in a script
      {"archive.backup", true, false},    // ".backup" is too long in a script
      {"?only=query", true, false},
      {"Date.now", true, false},  // members of objects, not files
      {"curses.nl", true, false},
      {"jquery.fn", true, false},
      {"#blur", false, false},  // a part of the same document
      {"data:image/png;base64,AAAA", false, false},
      {"a\\nb.txt", true, false},  // an escape sequence is script code
      {"a\\\\b.txt", true, false},
      {"{x}.gif", true, false},
      // The characters of code, unencoded: none is part of an address a script names.
      {"a b.png", true, false},
      {"/: [[13", true, false},
      {"/*!", true, false},
      {"/]", true, false},
      {"/ /g,", true, false},
      {"/* fnDone, fnFail, fnProgress */", true, false},
      {"x(1).png", true, false},
      {"a,b.png", true, false},
      {"http://x.org/a b", true, false},
      {"'a.png", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TkxPageAnalyzer::IsLinkCandidate(c.text, false, s), c.style) << c.text;
    EXPECT_EQ(TkxPageAnalyzer::IsLinkCandidate(c.text, true, s), c.script) << c.text;
  }
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("http://", true, s));
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("https://", true, s));

  s.ListPathExts = {".gif", ".BACKUP", ".nl"};
  EXPECT_TRUE(TkxPageAnalyzer::IsLinkCandidate("a.GIF", true, s));
  EXPECT_TRUE(TkxPageAnalyzer::IsLinkCandidate("old/archive.backup", true, s));
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("archive.backup", true, s)) << "listed, but no well-known type";
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("curses.nl", true, s));
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("page.html", true, s));
  s.ListPathExtsCase = true;
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("a.GIF", true, s));
}

TEST(AnalysisLinkSearch, ValuesGivenToTheLocationMayBePathsWithoutExtension) {
  TkxWebSiteLinksFetcher_Options s = test::MinimalCrawlSettings();
  s.PathDelimiter = "/";
  const struct {
    const char* text;
    bool location;
  } cases[] = {
      {"/", true},     {"/shop", true}, {"/x/y.html", true}, {"https://x.org/login", true},
      {"shop", false}, {"/a b", false}, {"/]", false},       {"' + url + '", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TkxPageAnalyzer::IsScriptAddress(c.text, true, s), c.location) << c.text;
    EXPECT_FALSE(TkxPageAnalyzer::IsScriptAddress(c.text, false, s) && !c.location) << c.text;
  }
}

TEST(AnalysisLinkSearch, StyleSheetsEveryUrlImageSetAndBothImportForms) {
  AnalyzedPage page;
  EXPECT_THAT(page.StyleSheet(R"(body { background: #fff url("img/bg.png") no-repeat; }
li { list-style-image: url(x.png); }
div { BACKGROUND-IMAGE : url( 'tile.gif' ) ; filter: url(#blur); mask: url(data:image/svg+xml;x) }
@font-face { font-family: I; src: url(f/i.woff2?v=3#iefix) format("woff2"), url('f/i.ttf') format("truetype"); }
h1 { background-image: image-set("h/a1.png" 1x, 'h/a2.png' 2x); }
p { background: -webkit-image-set(url(h/b1.webp) 1x, url(h/b2.webp) 2x) })"),
              ElementsAre(SourceRef("img/bg.png"), SourceRef("x.png"), SourceRef("tile.gif"),
                          SourceRef("f/i.woff2?v=3#iefix"), SourceRef("f/i.ttf"), SourceRef("h/b1.webp"),
                          SourceRef("h/b2.webp"), SourceRef("h/a1.png"), SourceRef("h/a2.png")));
  EXPECT_THAT(page.StyleSheet(R"(@import url(print.css); @import "screen.css"; @import 'media';)"),
              ElementsAre(SourceRef("print.css"), SourceRef("screen.css"), SourceRef("media")));
  EXPECT_THAT(page.StyleSheet(""), IsEmpty());
}

TEST(AnalysisLinkSearch, FilesWithoutADeclaredCharsetReadAsUtf8WhenTheyAre) {
  AnalyzedPage page("style.css");
  page.record.CharsetCode = 0;
  EXPECT_THAT(page.StyleSheet("a{background:url(caf\xC3\xA9.png)}"), ElementsAre(SourceRef("caf\xC3\xA9.png")));
  EXPECT_THAT(page.StyleSheet("a{background:url(caf\xE9.png)}"), ElementsAre(SourceRef("caf\xC3\xA9.png")));
}

TEST(AnalysisLinkSearch, ScriptFirstPhaseSearchWords) {
  AnalyzedPage page;
  struct Case {
    const char* script;
    std::vector<test::FoundReference> expected;
  } cases[] = {
      {"document.location.href='/shop/'", {SourceRef("/shop/")}},
      {"location.href=\"a.html\"", {SourceRef("a.html")}},
      {"location.href = \"a.html\"", {}},  // a blank before "="
      {"window.open('b.html', 'w')", {SourceRef("b.html")}},
      {"document.URL=\\'c.html\\'", {SourceRef("c.html")}},
      {"location='d.html'; location=\"e.html\"", {SourceRef("d.html"), SourceRef("e.html")}},
      {"location=;x", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(page.Script(c.script), c.expected) << c.script;
}

TEST(AnalysisLinkSearch, ScriptSecondPhaseStringsAndRejections) {
  AnalyzedPage page;
  page.options.SearchLinksJavascriptEx = true;
  struct Case {
    const char* script;
    std::vector<test::FoundReference> expected;
  } cases[] = {
      {"openWin('popup.html', 300);", {SourceRef("popup.html")}},
      {"x = \"logo.gif\"\n", {SourceRef("logo.gif")}},
      {"x = \"v1.2\"\n", {}},
      {"x = 'a\\nb.txt'\n", {}},
      {"var s = \"{x}.gif\";", {}},
      {"imgs = ['a.gif', 'b.jpg'];", {SourceRef("a.gif"), SourceRef("b.jpg")}},
      {"re = RegExp('x.html');", {}},
      {"pageTracker._trackPageview('/virtual/page');", {}},
      {"urchinTracker('/u/page');", {}},
      // The analytics service's tracking script, as either form of snippet names it.
      {"ga.src = p + '.google-analytics.com/ga.js';", {}},
      {"s = 'http://www.google-analytics.com/ga.js';", {}},
      {"s = 'http://www.example.com/ga.js';", {SourceRef("http://www.example.com/ga.js")}},
      // window.open( is left to the call search: found once, not twice.
      {"window.open('w.html')", {SourceRef("w.html")}},
  };
  for (const Case& c : cases) EXPECT_EQ(page.Script(c.script), c.expected) << c.script;
  EXPECT_TRUE(page.item.AcceptAnyText);  // restored after the search

  // Without the extended search none of the above except the search words is found.
  page.options.SearchLinksJavascriptEx = false;
  EXPECT_THAT(page.Script("openWin('popup.html', 300); x = \"logo.gif\"\n"), IsEmpty());
}

TEST(AnalysisLinkSearch, MarkupInsideAScriptStringIsAnalysedAsHtml) {
  AnalyzedPage page;
  page.options.SearchLinksJavascript = true;
  page.options.SearchLinksJavascriptEx = true;
  EXPECT_THAT(page.Html(R"(<script>document.write('<a href="p.html">p</a>');</script>)"),
              ElementsAre(LinkRef("p.html")));
  // Only with the extended search.
  page.options.SearchLinksJavascriptEx = false;
  EXPECT_THAT(page.Html(R"(<script>document.write('<a href="p.html">p</a>');</script>)"), IsEmpty());
}

// Real script files of a documentation site (as a Sphinx build ships them, with its
// jQuery and underscore): what the search takes from each, every find a guess. None of
// the texts that are code (comments, expressions, members such as "Date.now") is among
// them.
TEST(AnalysisLinkSearch, RealScriptFilesGiveOnlyTextsThatLookLikeAddresses) {
  const std::filesystem::path folder =
      std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/crawler/analysis/scripts";
  const struct {
    const char* file;
    std::vector<std::string> guesses;
  } cases[] = {
      {"searchtools.js", {"index/"}},
      {"doctools.js", {}},
      {"sphinx_highlight.js", {}},
      {"language_data.js", {}},
      {"underscore.js", {}},
      {"jquery.min.js", {"true/"}},
      {"jquery-deferred-excerpt.js", {}},
      {"searchindex-excerpt.js", {}},
  };
  AnalyzedPage page("_static/script.js");
  page.options.SearchLinksJavascript = true;
  page.options.SearchLinksJavascriptEx = true;
  for (const auto& c : cases) {
    std::ifstream in(folder / c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> texts;
    for (const auto& [kind, text] : page.Script(script)) {
      EXPECT_EQ(kind, TkxRelationKind::Source);
      texts.push_back(text);
    }
    EXPECT_EQ(texts, c.guesses) << c.file;
    EXPECT_EQ(page.guessed, c.guesses) << c.file;
  }
}

}  // namespace
}  // namespace velmora
