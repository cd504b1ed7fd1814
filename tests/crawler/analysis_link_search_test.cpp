// The link search in style sheets and scripts, and the candidate test it shares.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis_test_support.h"

namespace velmora {
namespace {

using test::AnalyzedPage;
using test::LinkRef;
using test::SourceRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AnalysisLinkSearch, CandidateTest) {
  TkxWebSiteLinksFetcher_Options s;
  s.PathDelimiter = "/";
  struct Case {
    const char* text;
    bool style;
    bool script;
  } cases[] = {
      {"", false, false},
      {"http://x.org/a", true, true},  // web address
      {"file:///srv/a", true, true},   // local path
      {"img/bg.png", true, true},
      {"/shop", true, true},  // begins with the delimiter
      {"dir/", true, true},
      {"v1.2", true, false},              // ".2" is too short in a script
      {"archive.backup", true, false},    // ".backup" is too long in a script
      {"page.html?x=1#top", true, true},  // the query does not count
      {"?only=query", true, false},
      {"#blur", false, false},  // a part of the same document
      {"data:image/png;base64,AAAA", false, false},
      {"a\\nb.txt", true, false},  // an escape sequence is script code
      {"a\\\\b.txt", true, false},
      {"ends.txt\\", true, true},  // a trailing backslash is not
      {"{x}.gif", true, false},
      {"word", true, false},  // a style sheet's url() always names a file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TkxPageAnalyzer::IsLinkCandidate(c.text, false, s), c.style) << c.text;
    EXPECT_EQ(TkxPageAnalyzer::IsLinkCandidate(c.text, true, s), c.script) << c.text;
  }
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("http://", true, s));
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("https://", true, s));

  s.ListPathExts = {".gif", ".BACKUP"};
  EXPECT_TRUE(TkxPageAnalyzer::IsLinkCandidate("a.GIF", true, s));
  EXPECT_TRUE(TkxPageAnalyzer::IsLinkCandidate("archive.backup", true, s));
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("page.html", true, s));
  s.ListPathExtsCase = true;
  EXPECT_FALSE(TkxPageAnalyzer::IsLinkCandidate("a.GIF", true, s));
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

}  // namespace
}  // namespace velmora
