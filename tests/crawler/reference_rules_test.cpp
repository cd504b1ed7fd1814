// The analysis and the conversion over the same HTML: every file the analysis finds is a
// file the conversion links to its copy, and nothing else is rewritten. Each snippet
// names its files below "/r/"; on the page "sub/p.html" their local form is "../r/...".

#include "crawler/analysis/reference_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "foundation/code_tables.h"
#include "tests/crawler/analysis_test_support.h"
#include "tests/crawler/saving_test_support.h"

namespace velmora {
namespace {

using Names = std::set<std::string>;

// One case: its name for the failure trace, the HTML, and the files below "/r/" that both sides
// must report.
struct Snippet {
  const char* name;
  const char* html;
  Names files;
};

// The files below "/r/" that the analysis reports, without the prefix.
Names Found(const char* html) {
  // Both helpers place the page at "sub/p.html"; every tag is searched and JavaScript is read too,
  // and only texts starting with "/r/" are kept, cut after those three characters.
  test::AnalyzedPage page("sub/p.html");
  page.options.SearchLinksAllTags = true;
  page.options.SearchLinksJavascript = true;
  Names found;
  for (const auto& [kind, text] : page.Html(html)) {
    if (text.starts_with("/r/")) found.insert(text.substr(3));
  }
  return found;
}

// The files the conversion rewrote to their local form, without its prefix.
Names Rewritten(const char* html) {
  // Converts the HTML as the saved copy of that page and collects each "../r/" address up to a
  // quote, apostrophe, blank, comma or closing parenthesis, the marks that end an address in
  // attributes, srcset lists and CSS url(); so "../r/a-1x.png 1x" gives "a-1x.png".
  test::SavedCopyFixture fixture(test::SavingOptions());
  TkxSavedRecordFacts page;
  page.Address = "http://example.com/sub/p.html";
  page.Relative = "sub/p.html";
  page.ContentKind = ContentKindCode("text/html");
  page.Charset = CharsetCode("utf-8");
  const std::string converted = fixture.Copy().ConvertContent(page, html);
  static const std::regex kLocal(R"(\.\./r/([^"' ,)]+))");
  Names rewritten;
  for (auto it = std::sregex_iterator(converted.begin(), converted.end(), kLocal); it != std::sregex_iterator(); ++it) {
    rewritten.insert((*it)[1]);
  }
  return rewritten;
}

// The snippets also fix what must stay untouched: "#local", the data address, preconnect and
// dns-prefetch hints, while a rel that also names stylesheet is kept, and data-bg counts on any
// element.
TEST(ReferenceRules, WhatIsFoundIsWhatIsRewritten) {
  const Snippet snippets[] = {
      {"img with srcset",
       R"(<img src="/r/a.png" srcset="/r/a-1x.png 1x,/r/a-2x.png 2x" alt="a">)",
       {"a.png", "a-1x.png", "a-2x.png"}},
      {"picture",
       R"(<picture><source srcset="/r/p.avif 1x, /r/p2.avif 2x" type="image/avif">)"
       R"(<source src="/r/p.webp"><img src="/r/p.jpg"></picture>)",
       {"p.avif", "p2.avif", "p.webp", "p.jpg"}},
      {"media",
       R"(<video poster="/r/v.jpg" src="/r/v.mp4"><track src="/r/v.vtt"></video><audio src="/r/s.mp3">)",
       {"v.jpg", "v.mp4", "v.vtt", "s.mp3"}},
      {"links",
       R"(<head><link rel="icon" href="/r/i.ico"><link rel="apple-touch-icon" href="/r/t.png">)"
       R"(<link rel="preload" as="font" href="/r/f.woff2"><link rel="modulepreload" href="/r/m.mjs">)"
       R"(<link rel="manifest" href="/r/site.webmanifest"><link rel="alternate stylesheet" href="/r/alt.css">)"
       R"(<link rel="preload" as="image" imagesrcset="/r/h1.png 1x, /r/h2.png 2x"></head>)",
       {"i.ico", "t.png", "f.woff2", "m.mjs", "site.webmanifest", "alt.css", "h1.png", "h2.png"}},
      {"embedded", R"(<object data="/r/o.svg"></object><embed src="/r/e.svg">)", {"o.svg", "e.svg"}},
      {"svg",
       R"(<svg><image href="/r/g.png"/><use href="/r/sprite.svg#i"/><use xlink:href="#local"/></svg>)",
       {"g.png", "sprite.svg#i"}},
      {"styles",
       R"(<body><style>@font-face{src:url(/r/b.woff2) format("woff2")} h{cursor:url("/r/c.cur")}</style>)"
       R"x(<div style="mask-image:url('/r/mask.svg')"></div></body>)x",
       {"b.woff2", "c.cur", "mask.svg"}},
      {"lazy images",
       R"(<img src="data:image/gif;base64,R0lGOD" data-src="/r/l.jpg" data-srcset="/r/l1.jpg 1x, /r/l2.jpg 2x">)"
       R"(<img class="lazy" data-original="/r/o.jpg"><img data-lazy-src="/r/z.png">)"
       R"(<picture><source data-srcset="/r/s.webp" data-src="/r/s2.webp"></picture>)"
       R"(<iframe data-src="/r/frame.html"></iframe><video data-src="/r/v2.mp4"></video>)",
       {"l.jpg", "l1.jpg", "l2.jpg", "o.jpg", "z.png", "s.webp", "s2.webp", "frame.html", "v2.mp4"}},
      {"lazy backgrounds, on any element",
       R"x(<div data-bg="/r/bg1.jpg"></div><section data-bg="url('/r/bg2.jpg')"></section>)x"
       R"x(<p data-bg="url(/r/bg3.png), linear-gradient(red, blue)">)x",
       {"bg1.jpg", "bg2.jpg", "bg3.png"}},
      {"images a page shows without scripts",
       R"(<noscript><img src="/r/n.jpg" srcset="/r/n2.jpg 2x"></noscript><noscript><p>none</p></noscript>)",
       {"n.jpg", "n2.jpg"}},
      {"hints name hosts, not files",
       R"(<head><link rel="preconnect" href="/r/no-hint"><link rel="dns-prefetch" href="//r.example.org">)"
       R"(<link rel="Preconnect  dns-prefetch" href="/r/no-hint2"><link rel="preconnect stylesheet" href="/r/h.css">)"
       R"(</head>)",
       {"h.css"}},
      {"classic",
       R"(<body background="/r/bg.gif"><script src="/r/app.js"></script><iframe src="/r/f.html"></iframe>)"
       R"(<table background="/r/t.gif"><tr><td><input type="image" src="/r/in.png"></td></tr></table>)"
       R"(<map><area href="/r/area.html"></map><a href="/r/page.html">p</a></body>)",
       {"bg.gif", "app.js", "f.html", "t.gif", "in.png", "area.html", "page.html"}},
  };
  for (const Snippet& snippet : snippets) {
    SCOPED_TRACE(snippet.name);
    EXPECT_EQ(Found(snippet.html), snippet.files);
    // Both sides are compared as exact sets, so an extra rewrite fails as surely as a missing one.
    EXPECT_EQ(Rewritten(snippet.html), snippet.files);
  }
}

// SrcSetAddresses returns offset and length pairs: descriptors are skipped, a comma separates
// candidates only after a blank or at an address's end, and an empty value yields nothing.
TEST(ReferenceRules, SrcSetAddressesSkipDescriptorsAndKeepCommasInside) {
  const struct {
    const char* value;
    std::vector<std::string> addresses;
  } cases[] = {
      {"a.png", {"a.png"}},
      {" a.png 1x , b.png 2x ", {"a.png", "b.png"}},
      {"a.png 480w,b.png 800w", {"a.png", "b.png"}},
      {"a.png, b.png", {"a.png", "b.png"}},
      {"a.png,b.png", {"a.png,b.png"}},     // as browsers read it: an address runs to a blank
      {"x.php?s=1,2 1x", {"x.php?s=1,2"}},  // a comma inside an address
      {"", {}},
  };
  for (const auto& c : cases) {
    const std::string_view value = c.value;
    std::vector<std::string> addresses;
    // Each pair cuts its address from the string_view of the value.
    for (const auto& [at, length] : SrcSetAddresses(value)) addresses.emplace_back(value.substr(at, length));
    EXPECT_EQ(addresses, c.addresses) << c.value;
  }
}

}  // namespace
}  // namespace velmora
