// The module specifiers of scripts and the icons of web app manifests: what the link
// search reports, and the local form the conversion gives the same texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/analysis/manifest_icons.h"
#include "crawler/analysis/module_imports.h"
#include "foundation/code_tables.h"
#include "tests/crawler/analysis_test_support.h"
#include "tests/crawler/saving_test_support.h"

namespace velmora {
namespace {

using test::SourceRef;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Collects the specifiers in the order reported; the check inside the callback requires the text
// at each reported start offset to be the specifier itself, so a wrong offset fails even when the
// list matches.
std::vector<std::string> Specifiers(std::string_view text) {
  std::vector<std::string> found;
  FindModuleSpecifiers(text, [&](std::size_t start, std::string_view specifier) {
    EXPECT_EQ(text.substr(start, specifier.size()), specifier);
    found.emplace_back(specifier);
  });
  return found;
}

TEST(ModuleSpecifiers, EveryImportAndReExportFormThatNamesAFile) {
  const struct {
    const char* script;
    std::vector<std::string> specifiers;
  } cases[] = {
      {"import './a.js';", {"./a.js"}},
      {"import x from \"../b.mjs\"", {"../b.mjs"}},
      {"import {a as b,\n  c} from '/c.js'; import * as ns from 'https://cdn.example/d.js'",
       {"/c.js", "https://cdn.example/d.js"}},
      {"export * from './e.js'; export { f } from \"./f.js\";", {"./e.js", "./f.js"}},
      {"const m = await import('./g.js'); import ( \"./h.js\" )", {"./g.js", "./h.js"}},
      {"}import\"./min.js\";import{q}from\"./q.js\"", {"./min.js", "./q.js"}},
      // Bare names need an import map; members, strings and words are no imports.
      {"import React from 'react'; import 'lodash/fp';", {}},
      {"loader.import('./no.js'); x.export = './no2.js'; var importer = './no3.js';", {}},
      {"export default './no4.js'; export const y = './no5.js';", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Specifiers(c.script), c.specifiers) << c.script;
}

// A plain relative path gains "./", e.g. "sub/a.js" becomes "./sub/a.js"; paths that already start
// with "./", "../" or "/", and full addresses, come back unchanged.
TEST(ModuleSpecifiers, ALocalPathStaysARelativeSpecifier) {
  EXPECT_EQ(ModuleSpecifierPath("a.js"), "./a.js");
  EXPECT_EQ(ModuleSpecifierPath("sub/a.js"), "./sub/a.js");
  EXPECT_EQ(ModuleSpecifierPath("../a.js"), "../a.js");
  EXPECT_EQ(ModuleSpecifierPath("./a.js"), "./a.js");
  EXPECT_EQ(ModuleSpecifierPath("/a.js"), "/a.js");
  EXPECT_EQ(ModuleSpecifierPath("https://x.org/a.js"), "https://x.org/a.js");
}

TEST(ModuleSpecifiers, AreReportedAsReferencesAndTheScriptsOtherFindsAsGuesses) {
  test::AnalyzedPage page("js/app.js");
  page.options.SearchLinksJavascript = true;
  page.options.SearchLinksJavascriptEx = true;
  const auto found = page.Script("import a from './a.js';\nvar logo = \"img/logo.png\";\nlocation.href='/go/';\n");
  // "/go/" is found twice, after the location word and as an assigned string; the
  // session counts the two namings as one.
  EXPECT_THAT(found, ElementsAre(SourceRef("./a.js"), SourceRef("/go/"), SourceRef("img/logo.png"), SourceRef("/go/")));
  // `guessed` holds only texts reported while item.Guessing was set; "./a.js" is missing from it,
  // so the import specifier is reported as a reference, not a guess.
  EXPECT_THAT(page.guessed, ElementsAre("/go/", "img/logo.png", "/go/"));
  // A flag left set would also put the img's "p.png" from the Html call below into `guessed`, and
  // that check would fail.
  EXPECT_FALSE(page.item.Guessing) << "restored after the search";

  // A page's own references are no guesses, nor its inline module's specifiers.
  page.options.SearchLinksAllTags = true;
  // Html clears `guessed` first; the img src and the inline module's import are the page's own
  // references, so only the script string 'x/y.gif' is a guess.
  page.Html("<img src=\"p.png\"><script type=\"module\">import './m.js'; var s = 'x/y.gif';</script>");
  EXPECT_THAT(page.guessed, ElementsAre("x/y.gif"));
}

std::vector<std::string> ManifestSources(std::string_view text) {
  std::vector<std::string> found;
  FindManifestSources(text, [&](const TkxManifestSource& source) { found.push_back(source.Address); });
  return found;
}

TEST(ManifestSources, TheSourcesOfIconListsAtAnyDepth) {
  const struct {
    const char* json;
    std::vector<std::string> sources;
  } cases[] = {
      {R"({"name": "App", "icons": [{"src": "i/192.png", "sizes": "192x192"}, {"src": "/i/512.png"}]})",
       {"i/192.png", "/i/512.png"}},
      {R"({"screenshots": [{"src": "s.webp"}], "shortcuts": [{"url": "/go", "icons": [{"src": "g.png"}]}]})",
       {"s.webp", "g.png"}},
      // Escapes decoded; a src outside an icon list is no file of the manifest.
      {"\xEF\xBB\xBF{\"icons\":[{\"src\":\"i\\/a\\u0062.png\"}],\"src\":\"no.png\",\"x\":{\"src\":\"no2.png\"}}",
       {"i/ab.png"}},
      {R"({"start_url": "./", "icons": [], "n": [1, true, null, -2.5e3, {"src": "no3.png"}]})", {}},
      // Broken JSON: what came before the fault is kept.
      {R"({"icons": [{"src": "a.png"}, {"src": )", {"a.png"}},
      {"not json at all", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ManifestSources(c.json), c.sources) << c.json;
  // One hundred opening brackets nest the object deeper than the reader goes, so even the
  // well-formed icon list after them yields nothing.
  std::string deep(100, '[');
  EXPECT_THAT(ManifestSources(deep + "{\"icons\":[{\"src\":\"x.png\"}]}"), IsEmpty()) << "too deep to read";
}

TEST(ManifestSources, ConvertedInTheCopyAsJsonStrings) {
  test::AnalyzedPage page("app/site.webmanifest");
  EXPECT_THAT(page.Manifest(R"({"icons": [{"src": "i/a.png"}, {"src": "/top.png"}]})"),
              ElementsAre(SourceRef("i/a.png"), SourceRef("/top.png")));

  // The manifest is saved one folder down, in app/. "\/top.png" is the escaped form of the
  // site-root path "/top.png", so in the copy it becomes "../top.png", written unescaped;
  // "i/a.png" is already relative to app/ and stays.
  test::SavedCopyFixture fixture(test::SavingOptions());
  TkxSavedRecordFacts manifest;
  manifest.Address = "http://example.com/app/site.webmanifest";
  manifest.Relative = "app/site.webmanifest";
  EXPECT_EQ(fixture.Copy().ConvertContent(manifest, R"({"icons": [{"src": "i/a.png"}, {"src": "\/top.png"}]})"),
            R"({"icons": [{"src": "i/a.png"}, {"src": "../top.png"}]})");
  // A quote and a backslash are escaped so that a converted path can sit inside a JSON string:
  // a"b\c becomes a\"b\\c.
  EXPECT_EQ(JsonStringContent("a\"b\\c"), "a\\\"b\\\\c");
}

TEST(ModuleSpecifiers, ConvertedInTheCopyAsSpecifiersTheLoaderAccepts) {
  TkxWebSiteLinksFetcher_Options options = test::SavingOptions();
  options.SearchLinksJavascriptEx = true;
  test::SavedCopyFixture fixture(options);
  TkxSavedRecordFacts script;
  script.Address = "http://example.com/js/app.mjs";
  script.Relative = "js/app.mjs";
  script.ContentKind = ContentKindCode("text/javascript");
  // The script is saved as js/app.mjs. '/js/a.js' lies in the same folder and becomes './a.js',
  // keeping the "./" a loader needs; '/lib/b.js' is one level up and becomes '../lib/b.js'. The
  // dynamic import( call is rewritten as well.
  EXPECT_EQ(fixture.Copy().ConvertContent(script, "import a from '/js/a.js'; import('/lib/b.js');\n"),
            "import a from './a.js'; import('../lib/b.js');\n");

  // Another host's script: only its specifiers were followed, only they are rewritten.
  script.Address = script.Relative = "http://cdn.example.org/m/app.js";
  // The test does not fix the local folder of the other host, so only the start, the end and the
  // absence of the old path are checked; the '/img/x.png' string stays as written.
  const std::string converted = fixture.Copy().ConvertContent(script, "import '/m/dep.js'; var s = '/img/x.png';\n");
  EXPECT_TRUE(converted.starts_with("import './")) << converted;
  EXPECT_TRUE(converted.ends_with(".js'; var s = '/img/x.png';\n")) << converted;
  EXPECT_EQ(converted.find("/m/dep.js"), std::string::npos) << converted;
}

}  // namespace
}  // namespace velmora
