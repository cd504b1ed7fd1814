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

struct Snippet {
  const char* name;
  const char* html;
  Names files;
};

// The files below "/r/" that the analysis reports, without the prefix.
Names Found(const char* html) {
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
      {"classic",
       R"(<body background="/r/bg.gif"><script src="/r/app.js"></script><iframe src="/r/f.html"></iframe>)"
       R"(<table background="/r/t.gif"><tr><td><input type="image" src="/r/in.png"></td></tr></table>)"
       R"(<map><area href="/r/area.html"></map><a href="/r/page.html">p</a></body>)",
       {"bg.gif", "app.js", "f.html", "t.gif", "in.png", "area.html", "page.html"}},
  };
  for (const Snippet& snippet : snippets) {
    SCOPED_TRACE(snippet.name);
    EXPECT_EQ(Found(snippet.html), snippet.files);
    EXPECT_EQ(Rewritten(snippet.html), snippet.files);
  }
}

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
    for (const auto& [at, length] : SrcSetAddresses(value)) addresses.emplace_back(value.substr(at, length));
    EXPECT_EQ(addresses, c.addresses) << c.value;
  }
}

}  // namespace
}  // namespace velmora
