/*
 * Tests how a saved copy rewrites references so the saved files point at each other.
 * TkxSavedCopy::ConvertLink maps one reference on a page to a local relative path, a kept web
 * address, or the text as written. ConvertContent applies that mapping across HTML, style sheets
 * and scripts. ConvertSavedFile and the held-content calls apply it to files written under a
 * temporary folder. Each test builds options from SavingOptions, changes them before building a
 * SavedCopyFixture, registers redirects or files marked as not saved, then converts and compares.
 * Output that holds generated file names is compared after Renumbered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "crawler/analysis/script_candidates.h"
#include "foundation/code_tables.h"
#include "sitedata/response_code.h"
#include "tests/crawler/analysis_test_support.h"
#include "tests/crawler/saving_test_support.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using test::Renumbered;
using test::SavedCopyFixture;
using test::SavingOptions;

// Ends with "/" so that Page can append a relative part directly, and Page("") names the root.
constexpr const char* kSite = "http://example.com/";

std::string Page(const std::string& relative) {
  return kSite + relative;
}

// One ConvertLink call and its expected text. The page is given as a relative part and turned into
// a full address with Page.
struct LinkCase {
  const char* page;       // relative part of the page
  const char* reference;  // as found in the page
  // Passed as ConvertLink's third argument. The cases set it for images, style sheets and scripts.
  // With it set, an external image is mapped into the copy as "../http/other.org/img/x.png", while
  // an external page with it unset keeps its web address.
  bool keep_absolute;
  const char* expected;  // the same in both modes: "/" between folders
};

// From a/b/page.html: "/a/b/y.html" shortens to "y.html", the root becomes "../../index.html", a
// folder gets "index.html", and "x.php" gets ".html" added. Non-web schemes, including file URLs,
// stay exactly as written even when the third argument is set.
TEST(ConvertLinkTest, RelativePathsUseSlashesInBothModes) {
  const LinkCase cases[] = {
      {"a/b/page.html", "../c/x.html", false, "../c/x.html"},
      {"a/b/page.html", "/a/b/y.html", false, "y.html"},
      {"a/b/page.html", "http://example.com/", false, "../../index.html"},
      {"index.html", "dir/", false, "dir/index.html"},
      {"", "dir/sub/", false, "dir/sub/index.html"},
      {"a/page.html", "x.php", false, "x.php.html"},
      {"a/page.html", "x.html#part", false, "x.html#part"},
      {"a/page.html", "http://other.org/p.html", false, "http://other.org/p.html"},
      {"a/page.html", "http://other.org/img/x.png", true, "../http/other.org/img/x.png"},
      {"a/page.html", "mailto:me@example.com", false, "mailto:me@example.com"},
      {"a/page.html", "data:image/gif;base64,R0lGOD/../lhAQ==", true, "data:image/gif;base64,R0lGOD/../lhAQ=="},
      {"a/page.html", "tel:+44 20 7946 0000", false, "tel:+44 20 7946 0000"},
      {"a/page.html", "about:blank", true, "about:blank"},
      {"a/page.html", "file:///etc/passwd", true, "file:///etc/passwd"},
  };
  for (const LinkCase& c : cases) {
    // Each case runs with a backslash and with a slash as the conversion setting. Both settings
    // must give the same slash-separated result.
    for (const char* delimiter : {"\\", "/"}) {
      TkxWebSiteLinksFetcher_Options options = SavingOptions();
      options.SaveFilesLinkConversion = delimiter;
      SavedCopyFixture fixture(options);
      // The final true lets redirects be followed. The redirect test below shows the same
      // reference with and without it.
      EXPECT_EQ(fixture.Copy().ConvertLink(Page(c.page), c.reference, c.keep_absolute, true), c.expected)
          << c.page << " -> " << c.reference << " with " << delimiter;
    }
  }
}

// Response codes are mapped through ResponseCodeToIndex first. Success, redirect, not-modified, 0,
// -1 and -9 keep a file. Client and server errors and -3, -4, -5, -10 and -12 leave none.
TEST(ConvertLinkTest, ResponsesThatLeaveNoFile) {
  const struct {
    int code;
    bool leaves_no_file;
  } cases[] = {{200, false}, {204, false}, {301, false}, {304, false}, {0, false},  {-1, false},
               {-9, false},  {400, true},  {403, true},  {404, true},  {410, true}, {500, true},
               {503, true},  {-3, true},   {-4, true},   {-5, true},   {-10, true}, {-12, true}};
  for (const auto& c : cases) EXPECT_EQ(ResponseLeavesNoFile(ResponseCodeToIndex(c.code)), c.leaves_no_file) << c.code;
}

// Pages keep the web address of a file the copy does not hold, in both modes, as page
// links and as resources, internal or on another host.
TEST(ConvertLinkTest, AFileNotInTheCopyKeepsItsWebAddress) {
  // A page marked as not saved keeps its web address with its fragment, whether it is a page or a
  // resource, and whether it is internal or external. Saved neighbours such as saved.html and
  // kept.css still convert.
  const LinkCase cases[] = {
      {"a/page.html", "../missing.html#part", false, "http://example.com/missing.html#part"},
      {"a/page.html", "/secret/", false, "http://example.com/secret/"},
      {"a/page.html", "/img/broken.png", true, "http://example.com/img/broken.png"},
      {"a/page.html", "http://other.org/gone.css", true, "http://other.org/gone.css"},
      {"a/page.html", "saved.html", false, "saved.html"},
      {"a/page.html", "http://other.org/kept.css", true, "../http/other.org/kept.css"},
  };
  for (const char* delimiter : {"\\", "/"}) {
    TkxWebSiteLinksFetcher_Options options = SavingOptions();
    options.SaveFilesLinkConversion = delimiter;
    SavedCopyFixture fixture(options);
    // Internal files are marked by their relative part, "secret/" included as a folder, and the
    // external file by its full address.
    for (const char* missing : {"missing.html", "secret/", "img/broken.png", "http://other.org/gone.css"}) {
      fixture.Copy().MarkNotSaved(missing);
    }
    for (const LinkCase& c : cases) {
      EXPECT_EQ(fixture.Copy().ConvertLink(Page(c.page), c.reference, c.keep_absolute, true), c.expected)
          << c.reference << " with " << delimiter;
    }
    // A redirect to a failed address ends at its web address too.
    fixture.Redirect(Page("moved.html"), Page("missing.html"));
    // Following the redirect ends at the missing page, so the reference becomes that page's web
    // address rather than moved.html's local name.
    EXPECT_EQ(fixture.Copy().ConvertLink(Page("index.html"), "moved.html", false, true),
              "http://example.com/missing.html");
  }
}

// An empty conversion setting returns the reference exactly as written.
TEST(ConvertLinkTest, NoDelimiterMeansNoConversion) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.SaveFilesLinkConversion.clear();
  SavedCopyFixture fixture(options);
  EXPECT_EQ(fixture.Copy().ConvertLink(Page("a.html"), "../b/c.html", false, true), "../b/c.html");
}

TEST(ConvertLinkTest, RedirectsAreFollowedToTheFinalFileAtMostTenSteps) {
  SavedCopyFixture fixture(SavingOptions());
  // The redirect is registered by full addresses. Conversion looks it up when it is asked to
  // follow redirects.
  fixture.Redirect(Page("old/"), Page("new/final.html"));
  EXPECT_EQ(fixture.Copy().ConvertLink(Page("index.html"), "old/", false, true), "new/final.html");
  // Without following, the folder reference maps to its own local file, old/index.html.
  EXPECT_EQ(fixture.Copy().ConvertLink(Page("index.html"), "old/", false, false), "old/index.html");

  // A chain of twelve: ten steps are taken, so the link ends at hop 10.
  for (int i = 0; i < 12; ++i) {
    // Builds the chain r0 -> r1 -> ... -> r12. Ten steps from r0 reach r10, where the walk stops
    // short of r12.
    fixture.Redirect(Page("r" + std::to_string(i) + ".html"), Page("r" + std::to_string(i + 1) + ".html"));
  }
  EXPECT_EQ(fixture.Copy().ConvertLink(Page("index.html"), "r0.html", false, true), "r10.html");
  // A page that maps to itself ends the walk.
  fixture.Redirect(Page("self.html"), Page("self.html"));
  // A redirect to the same address would otherwise repeat until the step limit. The walk ends at
  // once and keeps self.html.
  EXPECT_EQ(fixture.Copy().ConvertLink(Page("index.html"), "self.html", false, true), "self.html");
}

// Builds the facts for an HTML page at the given relative part. The charset code decides which
// charset the inserted or rewritten meta tag declares.
TkxSavedRecordFacts Record(const std::string& relative, const char* charset = "utf-8") {
  TkxSavedRecordFacts facts;
  facts.Address = Page(relative);
  facts.Relative = relative;
  facts.ContentKind = ContentKindCode("text/html");
  facts.Charset = CharsetCode(charset);
  return facts;
}

struct HtmlCase {
  const char* name;
  const char* page;
  const char* charset;
  const char* html;
  const char* expected;
};

// A Content-Type meta with the record's charset is added at the end of the head, and a head is
// created before body when the page has none. An existing charset declaration is rewritten instead
// of repeated. A base tag is dropped and its links are resolved against it: "s.css" under base y/
// from x/p.html becomes "../y/s.css". The "javascript:" href is rewritten too.
TEST(ConvertHtmlLinksTest, RewritesEveryFollowedReference) {
  const HtmlCase cases[] = {
      {"anchor and script link", "sub/p.html", "utf-8",
       "<head></head><a href=\"#top\">t</a><a href=\"javascript:window.open('/a/x.html')\">w</a>",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
       "<a href=\"#top\">t</a><a href=\"javascript:window.open('../a/x.html')\">w</a>"},
      {"external page kept, external image local", "index.html", "utf-8",
       "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\"></head>"
       "<a href=\"http://other.org/p.html\">o</a><img src=\"http://other.org/i.png\">",
       "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
       "<a href=\"http://other.org/p.html\">o</a><img src=\"http/other.org/i.png\">"},
      {"no head: one inserted before body", "d/q.html", "windows-1252",
       "<html><body background=\"bg.gif\"><a href=\"../x.html?a=1&amp;b=2\">q</a></body></html>",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"></meta></head>"
       "<body background=\"bg.gif\"><a href=\"../KX_0.html\">q</a></body></html>"},
      {"base removed, links resolved against it", "x/p.html", "utf-8",
       "<head><base href=\"http://example.com/y/\"><link rel=stylesheet href=\"s.css\"></head>",
       "<head><link rel=stylesheet href=\"../y/s.css\">"
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"},
      {"styles, scripts and events", "p.html", "utf-8",
       "<head><style>div{background:url('d/i.png')}</style></head>"
       "<body><div style=\"background-image: url(d/j.png)\" onclick=\"location.href='d/k.html'\"></div>"
       "<script src=\"js/a.js\"></script><script>location='d/l.html';</script></body>",
       "<head><style>div{background:url('d/i.png')}</style>"
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
       "<body><div style=\"background-image: url(d/j.png)\" onclick=\"location.href='d/k.html'\"></div>"
       "<script src=\"js/a.js\"></script><script>location='d/l.html';</script></body>"},
      {"bare tags: base dropped from the head", "p.html", "utf-8", "<HEAD><base><title>t</title></head>",
       "<HEAD><title>t</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"},
      {"bare tags: body after no head, script content read as script", "d/q.html", "utf-8",
       "<body><script>x = '<a href=\"/y.html\">';</script></body>",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
       "<body><script>x = '<a href=\"/y.html\">';</script></body>"},
      {"meta refresh and html5 charset", "p.html", "utf-8",
       "<head><meta charset=\"latin1\"><meta http-equiv=\"refresh\" content=\"5; URL=/d/\"></head>",
       "<head><meta charset=\"utf-8\"><meta http-equiv=\"refresh\" content=\"5; URL=d/index.html\"></head>"},
      {"data, blob, phone and blank addresses kept as written", "d/p.html", "utf-8",
       "<head></head><img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" "
       "srcset=\"data:image/png;base64,iVBORw0= 1x, i/b.png 2x\"><a href=\"tel:+4420\">t</a>"
       "<iframe src=\"about:blank\"></iframe><video src=\"blob:http://example.com/9c1d\"></video>",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
       "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" "
       "srcset=\"data:image/png;base64,iVBORw0= 1x, i/b.png 2x\"><a href=\"tel:+4420\">t</a>"
       "<iframe src=\"about:blank\"></iframe><video src=\"blob:http://example.com/9c1d\"></video>"},
      {"forms, frames and mail", "p.html", "utf-8",
       "<head></head><form action=\"/cgi/go.php\"></form><iframe src=\"f/in.html\"></iframe>"
       "<a href=\"mailto:a@example.com\">m</a>",
       "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
       "<form action=\"/cgi/go.php\"></form><iframe src=\"f/in.html\"></iframe>"
       "<a href=\"mailto:a@example.com\">m</a>"},
  };
  // Each case gets a fresh fixture, so no case sees names or state left by another.
  for (const HtmlCase& c : cases) {
    SavedCopyFixture fixture(SavingOptions());
    const TkxSavedRecordFacts record = Record(c.page, c.charset);
    EXPECT_EQ(Renumbered(fixture.Copy().ConvertContent(record, c.html)), c.expected) << c.name;
  }
}

// Without cuts, each reference with a fragment gets a generated file of its own, while plain
// "x.php" stays x.php.html and "#h" stays as written. With the internal cut on, references share
// the converted file and keep their fragment: "/a/y.php#c&amp;d" from a/p.html gives
// "y.php.html#c&d". Turning off the external cut changes nothing, since every reference here is
// internal.
TEST(ConvertHtmlLinksTest, ReferencesWithFragmentsKeepTheirOwnFragment) {
  const char* references[] = {"x.php#a", "x.php#b",     "x.php",    "/a/y.php#c&amp;d",
                              "d/#top",  "x.php?q=1#e", "x.php #f", "HTTP://example.com/x.php#g",
                              "#h"};
  std::string html = "<head></head>";
  for (const char* reference : references) html += std::string("<a href=\"") + reference + "\">r</a>";
  // The head every variant starts with: the empty head gains the inserted utf-8 meta.
  const std::string head =
      "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>";
  struct Variant {
    bool cut_internal;
    bool cut_external;
    const char* expected;
  } variants[] = {
      {true, true,
       "<a href=\"x.php.html#a\">r</a><a href=\"x.php.html#b\">r</a><a href=\"x.php.html\">r</a>"
       "<a href=\"y.php.html#c&d\">r</a><a href=\"d/index.html#top\">r</a><a href=\"KX_0.html#e\">r</a>"
       "<a href=\"x.php#f\">r</a><a href=\"../x.php.html#g\">r</a><a href=\"#h\">r</a>"},
      {true, false,
       "<a href=\"x.php.html#a\">r</a><a href=\"x.php.html#b\">r</a><a href=\"x.php.html\">r</a>"
       "<a href=\"y.php.html#c&d\">r</a><a href=\"d/index.html#top\">r</a><a href=\"KX_0.html#e\">r</a>"
       "<a href=\"x.php#f\">r</a><a href=\"../x.php.html#g\">r</a><a href=\"#h\">r</a>"},
      // Each fragment names an address of its own, and its anchor once.
      {false, false,
       "<a href=\"KX_0.html#a\">r</a><a href=\"KX_1.html#b\">r</a><a href=\"x.php.html\">r</a>"
       "<a href=\"KX_2.html#c&d\">r</a><a href=\"d/KX_3.html#top\">r</a><a href=\"KX_4.html#e\">r</a>"
       "<a href=\"KX_5.html#f\">r</a><a href=\"../KX_6.html#g\">r</a><a href=\"#h\">r</a>"},
  };
  for (const Variant& v : variants) {
    TkxWebSiteLinksFetcher_Options options = SavingOptions();
    options.CutoutLinksPageRelativePartInternal = v.cut_internal;
    options.CutoutLinksPageRelativePartExternal = v.cut_external;
    SavedCopyFixture fixture(options);
    EXPECT_EQ(Renumbered(fixture.Copy().ConvertContent(Record("a/p.html"), html)), head + v.expected)
        << v.cut_internal << v.cut_external;
  }
}

// The record is utf-16, yet the inserted meta in the head declares utf-8. The stray Content-Type
// meta in the body is left untouched.
TEST(ConvertHtmlLinksTest, ReEncodedPagesDeclareUtf8OnceInTheHead) {
  SavedCopyFixture fixture(SavingOptions());
  const TkxSavedRecordFacts record = Record("u.html", "utf-16");
  const std::string converted = fixture.Copy().ConvertContent(
      record,
      "<html><head><title>t</title></head><body><meta name=\"x\" http-equiv=\"Content-Type\" "
      "content=\"text/html; charset=UTF-16\"></body></html>");
  EXPECT_EQ(converted,
            "<html><head><title>t</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"
            "</meta></head><body><meta name=\"x\" http-equiv=\"Content-Type\" "
            "content=\"text/html; charset=UTF-16\"></body></html>");
}

// A link with rel="nofollow" stays as written while its neighbour converts. Once the record's
// state is meta-nofollow, no link converts, although the utf-8 meta is still inserted.
TEST(ConvertHtmlLinksTest, NofollowPagesAndLinksAreLeftAlone) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.RobotsAObeyNoFollow = true;
  options.RobotsMetaObeyNoFollow = true;
  SavedCopyFixture fixture(options);
  TkxSavedRecordFacts record = Record("p.html");
  const std::string html = "<head></head><a rel=\"nofollow\" href=\"d/\">n</a><a href=\"d/\">f</a>";
  EXPECT_EQ(fixture.Copy().ConvertContent(record, html),
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
            "<a rel=\"nofollow\" href=\"d/\">n</a><a href=\"d/index.html\">f</a>");
  record.State = kCrawlStateMetaNoFollow;
  EXPECT_EQ(fixture.Copy().ConvertContent(record, html),
            "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
            "<a rel=\"nofollow\" href=\"d/\">n</a><a href=\"d/\">f</a>");
}

// From css/site.css the url() paths are already relative to that folder and stay as they are. In
// the script, the root-relative '/pop/up.html' becomes '../pop/up.html', and the version string
// "v1.2" is not treated as a link.
TEST(ConvertStyleSheetLinksTest, StyleSheetsAndScriptFilesGetRelativePaths) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.SearchLinksJavascriptEx = true;
  SavedCopyFixture fixture(options);
  TkxSavedRecordFacts css = Record("css/site.css");
  EXPECT_EQ(fixture.Copy().ConvertContent(
                css,
                "@import url(print.css);\nbody { background: #fff url(\"../img/bg.png\") no-repeat }\n"
                "li { list-style-image: url(x.png) }"),
            "@import url(print.css);\nbody { background: #fff url(\"../img/bg.png\") no-repeat }\n"
            "li { list-style-image: url(x.png) }");
  TkxSavedRecordFacts js = Record("js/app.js");
  EXPECT_EQ(fixture.Copy().ConvertContent(
                js, "var logo = \"../img/logo.gif\";\nopenWin('/pop/up.html', 300);\nvar v = \"v1.2\";\n"),
            "var logo = \"../img/logo.gif\";\nopenWin('../pop/up.html', 300);\nvar v = \"v1.2\";\n");
}

TEST(ConvertScriptLinksTest, TheStringsTheAnalysisFoundGiveTheSameConversionAsAFullSearch) {
  const char* scripts[] = {
      "var logo = \"../img/logo.gif\";\nopenWin('/pop/up.html', 300);\nvar v = \"v1.2\";\n",
      "Search.setIndex({docnames: [\"a\", \"b\"], filenames: [\"a.rst\", \"b.txt\"], n: [1, 2]});\n",
      "imgs = ['/a.gif', 'b.jpg'], more = [1, 2]\n, ['/c/d.png']\nx = 1;\n",
      "document.write('<a href=\"/p.html\">p</a>');\ns = 'http://www.google-analytics.com/ga.js';\n",
      "location.href = '/x/y.html'; re = RegExp('/z.html'); urchinTracker('/u/page.html');\n",
      "window.open('/w/a.html', 'w'); LOCATION='/w/b.html'; document.URL=\"/w/c.html\";\n",
      // Taken after the word only: no string of the second phase holds it.
      "go(location=/w/d.html, 1);\n",
      "x = 1;\ny = 2;\n",
  };
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.SearchLinksJavascriptEx = true;
  SavedCopyFixture fixture(options);
  const TkxSavedRecordFacts js = Record("js/app.js");
  // The analysing page gets the same extended script search as the fixture, so both phases look
  // for the same kinds of strings.
  test::AnalyzedPage page("js/app.js");
  page.options.SearchLinksJavascriptEx = true;
  for (const char* script : scripts) {
    // The candidate set is built over the script text it will be used with, then filled by
    // AnalyzeScript.
    TkxScriptCandidates found(script);
    page.Analyzer().AnalyzeScript(script, &found);
    EXPECT_EQ(fixture.Copy().ConvertContent(js, script, &found), fixture.Copy().ConvertContent(js, script)) << script;
  }

  // Strings found in another text say nothing about this one: it is searched in full.
  const std::string other = "x = 1;\n";
  // Analysis of a script with no strings leaves the candidate set empty.
  TkxScriptCandidates none(other);
  page.Analyzer().AnalyzeScript(other, &none);
  EXPECT_TRUE(none.Strings().empty());
  // Paired with a different text, that empty set does not stop conversion: '/a/b.gif' still
  // becomes '../a/b.gif'.
  EXPECT_EQ(fixture.Copy().ConvertContent(js, "x = '/a/b.gif';\n", &none), "x = '../a/b.gif';\n");
}

// The root and index.html are saved to the same file, index.html. The first conversion writes the
// converted text and returns true. The second finds the file already converted and returns false.
// A fresh save resets that, and converting again gives the same text.
TEST(ConvertSavedFileTest, AFileSharedByTwoAddressesIsConvertedOnce) {
  test::TempDir dir;
  SavedCopyFixture fixture(SavingOptions(dir.path().string() + "/"));
  TkxSavedCopy& copy = fixture.Copy();
  const std::string page = "<head></head><img src=\"http://other.org/i.png\">";
  TkxUriInfo root;
  root.SetPath(kSite, "");
  TkxUriInfo index;
  index.SetPath(kSite, "index.html");
  for (TkxUriInfo* record : {&root, &index}) record->CharsetCode = CharsetCode("utf-8");
  ASSERT_TRUE(copy.SaveContent("", std::nullopt, page));
  ASSERT_TRUE(copy.SaveContent("index.html", std::nullopt, page));
  EXPECT_TRUE(copy.ConvertSavedFile(root));
  EXPECT_FALSE(copy.ConvertSavedFile(index));
  const std::string converted = dir.Read("index.html");
  EXPECT_NE(converted.find("src=\"http/other.org/i.png\""), std::string::npos) << converted;
  // Saved again, the file is converted again.
  ASSERT_TRUE(copy.SaveContent("index.html", std::nullopt, page));
  EXPECT_TRUE(copy.ConvertSavedFile(index));
  EXPECT_EQ(dir.Read("index.html"), converted);
}

// Content saved for conversion stays in memory until its page is converted. a.html is written
// converted on its conversion. b.html already holds the converted text with a timestamp a day old;
// parking and converting leave both the text and the timestamp unchanged, yet conversion still
// returns true. c.html is never converted, and it is written as saved when the fixture ends.
TEST(ConvertSavedFileTest, APageHeldForItsConversionIsWrittenOnlyConvertedUnlessTheCopyEndsFirst) {
  test::TempDir dir;
  // Repeated references are each converted; the one named both as a page and as a
  // resource takes each role's form.
  const std::string page =
      "<head></head><a href=\"sub/\">1</a><a href=\"sub/\">2</a><img src=\"http://other.org/i.png\">"
      "<a href=\"http://other.org/i.png\">3</a><a href=\"sub/\">4</a>";
  // Each "sub/" reference becomes sub/index.html. The image address maps into the copy as an
  // image, but as a link it keeps its web address.
  const std::string converted =
      "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></meta></head>"
      "<a href=\"sub/index.html\">1</a><a href=\"sub/index.html\">2</a><img src=\"http/other.org/i.png\">"
      "<a href=\"http://other.org/i.png\">3</a><a href=\"sub/index.html\">4</a>";
  {
    SavedCopyFixture fixture(SavingOptions(dir.path().string() + "/"));
    TkxSavedCopy& copy = fixture.Copy();
    TkxUriInfo converted_page, written_page;
    converted_page.SetPath(kSite, "a.html");
    written_page.SetPath(kSite, "b.html");
    for (TkxUriInfo* record : {&converted_page, &written_page}) record->CharsetCode = CharsetCode("utf-8");
    ASSERT_TRUE(copy.SaveContentForConversion("a.html", std::nullopt, page));
    ASSERT_TRUE(copy.SaveContentForConversion("b.html", std::nullopt, page));
    ASSERT_TRUE(copy.SaveContentForConversion("c.html", std::nullopt, page));
    // Nothing is written before the bytes are.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c.html"));
    EXPECT_TRUE(copy.ConvertSavedFile(converted_page));
    EXPECT_EQ(dir.Read("a.html"), converted);
    // An earlier scan's copy of b.html: a page whose conversion waits leaves it alone
    // until the conversion, which finds the same text and rewrites nothing.
    dir.Write("b.html", converted);
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(dir.path() / "b.html", earlier);
    copy.ParkHeldContent(written_page);
    EXPECT_EQ(dir.Read("b.html"), converted);
    EXPECT_TRUE(copy.ConvertSavedFile(written_page));
    EXPECT_EQ(dir.Read("b.html"), converted);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "b.html"), earlier);
  }
  // Held bytes are not lost when the copy ends first.
  EXPECT_EQ(dir.Read("c.html"), page);
}

}  // namespace
}  // namespace velmora
