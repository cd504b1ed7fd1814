// The HTML analysis of one page: robots hints, redirects, frames, links, page facts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analysis_test_support.h"
#include "crawler/fetch/http_date.h"
#include "crawler/options/crawl_state.h"
#include "foundation/code_tables.h"
#include "parsing/chars_table.h"

namespace velmora {
namespace {

using test::AnalyzedPage;
using test::LinkRef;
using test::RedirectRef;
using test::SourceRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Analyses single pages with AnalyzedPage::Html and checks the references reported and the facts
// stored on the record. These include robots hints and crawl-state bits, refresh and canonical
// redirects, frames, script and tag-dependent sources, charset conversion, the base path, revisit
// and last-modified values, spelling counts and content search. Each AnalyzedPage starts with
// default options, and tests switch settings on between calls to compare results for the same
// markup. This constant packs every reference kind into one page for the nofollow tests.
constexpr std::string_view kNoFollowPage =
    R"(<html><head><meta name="robots" content="NOINDEX, nofollow">
<meta http-equiv="refresh" content="0; url=next.html"></head>
<body><a href="a.html">a</a><img src="i.gif"><iframe src="f.html"></iframe>
<form action="s.php"><input name="q" value="x"></form></body></html>)";

TEST(AnalysisHtml, RobotsNoFollowInHeadStopsEverythingButTheRefresh) {
  AnalyzedPage page;
  page.options.SearchLinksAllTags = true;
  page.options.SearchLinksFormTags = true;
  page.options.RobotsMetaObeyNoFollow = true;
  // Only the refresh redirect survives an obeyed nofollow. All three crawl-state bits are set
  // although the hint is written in mixed case.
  EXPECT_THAT(page.Html(kNoFollowPage), ElementsAre(RedirectRef("next.html")));
  EXPECT_TRUE(HasCrawlState(page.record.CrawlState,
                            kCrawlStateMetaNoIndex | kCrawlStateMetaNoFollow | kCrawlStateMetaRefreshSeen));

  // Without the setting the hint is recorded but the references still count.
  page.options.RobotsMetaObeyNoFollow = false;
  // The redirect is reported first, then the rest in document order. The iframe counts only as a
  // source and the form only as a link.
  EXPECT_THAT(page.Html(kNoFollowPage), ElementsAre(RedirectRef("next.html"), LinkRef("a.html"), SourceRef("i.gif"),
                                                    SourceRef("f.html"), LinkRef("s.php?q=x")));
}

TEST(AnalysisHtml, RobotsMetaCountsOnlyInsideTheHead) {
  // None of these places the meta inside a head: it comes before any head, after a closed head,
  // after body has opened, or inside header, which must not be taken for head.
  const char* pages[] = {
      R"(<meta name="robots" content="none"><a href="a.html">)",
      R"(<head></head><meta name="robots" content="none"><a href="a.html">)",
      R"(<head><body><meta name="robots" content="none"><a href="a.html">)",
      // HTML5 sectioning elements whose names begin with a known tag name.
      R"(<header><meta name="robots" content="none"></header><a href="a.html">)",
  };
  for (const char* html : pages) {
    AnalyzedPage page;
    page.options.RobotsMetaObeyNoFollow = true;
    EXPECT_THAT(page.Html(html), ElementsAre(LinkRef("a.html"))) << html;
    EXPECT_EQ(page.record.CrawlState & (kCrawlStateMetaNoIndex | kCrawlStateMetaNoFollow), 0u) << html;
  }
}

TEST(AnalysisHtml, MetaRefreshDelayDecidesRedirectOrSource) {
  struct Case {
    const char* content;
    test::FoundReference expected;
    bool redirect_bit;
  } cases[] = {
      {"0; url=next.html", RedirectRef("next.html"), true},
      {"5; url=next.html", SourceRef("next.html"), false},
      {"0; URL='quoted.html'", RedirectRef("quoted.html"), true},
      {"30", SourceRef("http://example.com/dir/page.html"), false},  // the page itself
  };
  // A delay of 0 makes a redirect and sets the refresh bit, while any other delay gives only a
  // source. Content without a url points back at the page's own address.
  for (const Case& c : cases) {
    AnalyzedPage page;
    const std::string html = std::string("<body><meta http-equiv=\"Refresh\" content=\"") + c.content + "\">";
    EXPECT_THAT(page.Html(html), ElementsAre(c.expected)) << c.content;
    EXPECT_EQ((page.record.CrawlState & kCrawlStateMetaRefreshSeen) != 0, c.redirect_bit) << c.content;
  }
}

TEST(AnalysisHtml, OnlyTheFirstCanonicalLinkCounts) {
  AnalyzedPage page;
  const char* html = R"(<head><link rel="Canonical" href="a.html"><link rel="canonical" href="b.html"></head>)";
  EXPECT_THAT(page.Html(html), IsEmpty());  // noted, not followed
  EXPECT_TRUE(HasCrawlState(page.record.CrawlState, kCrawlStateCanonicalSeen));
  page.options.RobotsLinkObeyCanonical = true;
  // Once RobotsLinkObeyCanonical is set, only the first canonical link, a.html, becomes a
  // redirect.
  EXPECT_THAT(page.Html(html), ElementsAre(RedirectRef("a.html")));
}

TEST(AnalysisHtml, FramesAreLinksAndSourcesIframesLinksOnlyWhenAsked) {
  AnalyzedPage page;
  const char* html = R"(<frame src="f.html"><iframe src="i.html"></iframe>)";
  // A frame gives a source and a link, while an iframe gives a link only with
  // CrawlerConsiderIFrameAlsoAsLink.
  EXPECT_THAT(page.Html(html), ElementsAre(SourceRef("f.html"), LinkRef("f.html"), SourceRef("i.html")));
  page.options.CrawlerConsiderIFrameAlsoAsLink = true;
  EXPECT_THAT(page.Html(html),
              ElementsAre(SourceRef("f.html"), LinkRef("f.html"), SourceRef("i.html"), LinkRef("i.html")));
}

TEST(AnalysisHtml, JavascriptHrefsAreSearchedOnlyWithScriptSearch) {
  AnalyzedPage page;
  const char* html =
      R"h(<a href=" JavaScript:window.open('p.html')">x</a><a href="q.html" onclick="location='r.html'">)h";
  // Leading blanks and mixed case still mark the href as javascript. Such hrefs and onclick
  // handlers yield sources only with SearchLinksJavascript.
  EXPECT_THAT(page.Html(html), ElementsAre(LinkRef("q.html")));
  page.options.SearchLinksJavascript = true;
  EXPECT_THAT(page.Html(html), ElementsAre(SourceRef("p.html"), LinkRef("q.html"), SourceRef("r.html")));
}

TEST(AnalysisHtml, AnchorsWithRelNofollowAreIgnoredWhenObeyed) {
  AnalyzedPage page;
  const char* html = R"(<a rel="external NoFollow" href="n.html">n</a><a rel="nofollowed" href="y.html">)";
  // rel values are matched as whole words regardless of case, so "nofollowed" does not count.
  EXPECT_THAT(page.Html(html), ElementsAre(LinkRef("n.html"), LinkRef("y.html")));
  page.options.RobotsAObeyNoFollow = true;
  EXPECT_THAT(page.Html(html), ElementsAre(LinkRef("y.html")));
}

TEST(AnalysisHtml, RawTextElementsAreUnitsUnlessUnclosed) {
  AnalyzedPage page;
  page.options.StoreContentTitles = true;
  // Markup inside a closed script or style is never read as HTML.
  EXPECT_THAT(page.Html(R"(<head><style>a{}</style><title><a href="t.html"></title></head>
<script>var s = '<a href="s.html">';</script><a href="after.html">)"),
              ElementsAre(LinkRef("after.html")));
  // Title text is stored literally, markup included.
  EXPECT_EQ(page.record.GetTitle(), R"(<a href="t.html">)");
  // Without an end tag the content is read as HTML.
  EXPECT_THAT(page.Html(R"(<script>var s; <a href="x.html">)"), ElementsAre(LinkRef("x.html")));
  EXPECT_THAT(page.Html(R"(<head><style> <a href="y.html">)"), ElementsAre(LinkRef("y.html")));
  // A self-closed script has no content to skip.
  EXPECT_THAT(page.Html(R"(<script src="a.js"/><a href="z.html">)"), ElementsAre(LinkRef("z.html")));
}

TEST(AnalysisHtml, TagsBeyondAnchorsNeedSearchLinksAllTags) {
  AnalyzedPage page;
  const char* html = R"(<body background="bg.gif"><link rel="stylesheet" href="s.css"><img src="i.gif">
<table background="t.gif"><td background="c.gif"><embed src="e.swf"><applet code="a.class"></applet>
<object data="o.swf"><param name="Movie" value="m.swf"><param name="flashvars" value="streamName=clip&thumbSrc=th.jpg&other=x.gif">
</object><area href="ar.html"><script src="j.js"></script>)";
  // By default none of these tags is reported, not even img.
  EXPECT_THAT(page.Html(html), IsEmpty());
  page.options.SearchLinksAllTags = true;
  page.options.SearchLinksJavascript = true;
  // The flashvars streamName gets ".flv" appended and thumbSrc is taken as it stands, while
  // other=x.gif is not reported. The area href is a link, not a source.
  EXPECT_THAT(
      page.Html(html),
      ElementsAre(SourceRef("bg.gif"), SourceRef("s.css"), SourceRef("i.gif"), SourceRef("t.gif"), SourceRef("c.gif"),
                  SourceRef("e.swf"), SourceRef("a.class"), SourceRef("o.swf"), SourceRef("m.swf"),
                  SourceRef("clip.flv"), SourceRef("th.jpg"), LinkRef("ar.html"), SourceRef("j.js")));
}

TEST(AnalysisHtml, EventAndStyleAttributesGoToTheScriptAndStyleSearch) {
  AnalyzedPage page;
  page.options.SearchLinksJavascript = true;
  const char* html = R"h(<div onclick="location.href='d.html'" style="background:url(bg.png)">
<td onmouseover="javascript:window.open('w.html')"><img src="i.gif" onclick="location='i.html'" title="x">)h";
  // Unknown tags and td need SearchLinksAllTags; img attributes are always searched.
  EXPECT_THAT(page.Html(html), ElementsAre(SourceRef("i.html")));
  page.options.SearchLinksAllTags = true;
  // With both settings the order follows the document: the div handler and style, the td handler,
  // then the img source and handler.
  EXPECT_THAT(page.Html(html), ElementsAre(SourceRef("d.html"), SourceRef("bg.png"), SourceRef("w.html"),
                                           SourceRef("i.gif"), SourceRef("i.html")));
}

TEST(AnalysisHtml, ReferencesAreDecodedAndConvertedFromThePageCharset) {
  AnalyzedPage page;
  page.record.CharsetCode = CharsetCode("windows-1252");
  page.options.StoreContentTitles = true;
  page.options.StoreContentDescs = true;
  page.options.StoreContentKeys = true;
  const std::string html =
      "<head><title> Caf\xE9 \x80 </title><meta name=\"Description\" content=\" d\xE9j\xE0 \">"
      "<meta name=\"keywords\" content=\"a, b\"></head><a href=\"caf\xE9.html?a=1&amp;b=2\">";
  // The href, title and description are converted from windows-1252 to UTF-8, &amp; is decoded,
  // and title and description are trimmed.
  EXPECT_THAT(page.Html(html), ElementsAre(LinkRef("caf\xC3\xA9.html?a=1&b=2")));
  EXPECT_EQ(page.record.GetTitle(), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(page.record.GetDescription(), "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(page.record.GetKeywords(), "a, b");
}

TEST(AnalysisHtml, BaseHrefResolvesLaterReferencesInItsFolder) {
  AnalyzedPage page;
  page.Html(R"(<head><base href="/other/index.html?x=1"></head><a href="a.html">)");
  // BasePath keeps only the folder of the base href, dropping the file name and query, and is made
  // absolute against the page's host.
  EXPECT_EQ(page.item.BasePath, "http://example.com/other/");
}

TEST(AnalysisHtml, RevisitAfterUnitsAndClamping) {
  struct Case {
    const char* content;
    uint16_t minutes;
  } cases[] = {{"7 days", 10080}, {" 3 WEEKS ", 30240}, {"2 months", 65535}, {"1 months", 43200},     {"5 years", 0},
               {"x days", 0},     {"-3 days", 0},       {"10", 0},           {"99999999 days", 65535}};
  for (const Case& c : cases) {
    AnalyzedPage page;
    // Starting at 7 shows that a 0 result overwrote the field rather than leaving it alone.
    page.record.RevisitAfterMins = 7;
    page.Html(std::string("<meta name=\"revisit-after\" content=\"") + c.content + "\">");
    EXPECT_EQ(page.record.RevisitAfterMins, c.minutes) << c.content;
  }
}

TEST(AnalysisHtml, LanguageAndLastModifiedOnlyWhenNotKnownYet) {
  AnalyzedPage page;
  const char* html = R"(<html lang=" de "><meta http-equiv="content-language" content="fr">
<meta http-equiv="last-modified" content="Sun, 06 Nov 1994 08:49:37 GMT">)";
  page.Html(html);
  // The trimmed html lang attribute takes precedence over the content-language meta.
  EXPECT_EQ(page.record.LanguageCode, LanguageCode("de"));
  const double last_modified = page.record.LastModified;  // a copy: the field is unaligned
  EXPECT_EQ(last_modified, ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"));

  AnalyzedPage known;
  known.record.LanguageCode = LanguageCode("en");
  known.record.LastModified = 40000.5;
  known.Html(html);
  EXPECT_EQ(known.record.LanguageCode, LanguageCode("en"));
  // Values already known are kept. The comparison is written out because EXPECT_EQ would bind a
  // reference to the unaligned field.
  EXPECT_TRUE(known.record.LastModified == 40000.5);
}

TEST(AnalysisHtml, SpellingCountsTextRunsAndDescriptiveAttributes) {
  TkxCharsTable words;
  for (const char* word : {"the", "cat", "sat"}) words.AddWord(word);
  words.SortAll();
  AnalyzedPage page;
  page.options.CharsTable = &words;
  page.options.StoreContentDescs = true;
  // "Teh" in alt and "mat" in the text are unknown; the image itself is not reported.
  EXPECT_THAT(page.Html(R"(<img src="a.gif" alt="Teh"><p>The cat sat mat</p><table summary="cat">)"), IsEmpty());
  // The two misses are "Teh" and "mat". "The" matches the word list despite its capital, and the
  // table summary is searched as well.
  EXPECT_EQ(page.record.ValidationErrorsSpelling, 2);
}

TEST(AnalysisHtml, SearchContentStoresTheCountsOfEachPattern) {
  AnalyzedPage page;
  page.options.SearchContentNames = {"price", "missing", "word"};
  page.options.SearchContentPatterns = {"\\$[0-9]+", "nothing-here", "apple"};
  page.Analyzer().SearchContent("Apple $5, apple $7 and $9");
  // Pattern matches ignore case, so "Apple" and "apple" count 2. Patterns with no match are left
  // out, and the entries are joined as name=count with semicolons.
  EXPECT_EQ(page.record.Extension->GetSearchStrings(), "price=3;word=2");
}

}  // namespace
}  // namespace velmora
