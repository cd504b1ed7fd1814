// A site whose style sheets, fonts and pictures live on a second host (a "CDN"): every
// file a saved page uses is fetched and saved whatever its host, another host's style
// sheets are read for their own @import, url() and fonts and converted in the copy,
// another host's pages are never read, connection hints stay as they are, and what the
// site's scripts only guess at and the server denies leaves no record.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> SavedNames(const fs::path& save) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(save)) {
    if (entry.is_regular_file()) names.insert(entry.path().filename().string());
  }
  return names;
}

// The url(...) targets of a style sheet saved at `sheet` that are no file next to it.
std::vector<std::string> DanglingUrls(const fs::path& sheet, const std::string& css) {
  static const std::regex kUrl(R"re(url\(\s*['"]?([^'")]+)['"]?\s*\))re");
  std::vector<std::string> dangling;
  for (auto it = std::sregex_iterator(css.begin(), css.end(), kUrl); it != std::sregex_iterator(); ++it) {
    const std::string target = (*it)[1];
    if (!fs::is_regular_file(sheet.parent_path() / target)) dangling.push_back(target);
  }
  return dangling;
}

class OtherHostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("cdn/css/theme.css",
               "/*theme*/@import \"base.css\";\nbody { background: url(../img/bg.png) }\n"
               "@font-face { font-family: F; src: url(/fonts/f.woff2) format(\"woff2\") }\n");
    dir_.Write("cdn/css/base.css", "/*base*/h1 { background-image: url(\"/img/h.png\") }\n");
    dir_.Write("cdn/css2", "/*fonthost*/@font-face { font-family: G; src: url(/fonts/g.woff2) }\n");
    dir_.Write("cdn/img/bg.png", "png-bg");
    dir_.Write("cdn/img/h.png", "png-h");
    dir_.Write("cdn/img/never.png", "png-never");
    dir_.Write("cdn/fonts/f.woff2", "wOF2f");
    dir_.Write("cdn/fonts/g.woff2", "wOF2g");
    dir_.Write("cdn/frame.html", "<html><body><img src=\"/img/never.png\"></body></html>");
    dir_.Write("cdn/page.html", "<html><body>another host's page</body></html>");
  }

  void WriteSite(const std::string& cdn) {
    dir_.Write("site/index.html",
               "<html><head><link rel=\"preconnect\" href=\"" + cdn +
                   "\">\n"
                   "<link rel=\"stylesheet\" href=\"" +
                   cdn + "css/theme.css\"><link rel=\"stylesheet\" href=\"" + cdn +
                   "css2?family=G\">\n"
                   "<link rel=\"manifest\" href=\"site.webmanifest\">\n"
                   "<script type=\"module\" src=\"js/main.js\"></script><script src=\"js/app.js\"></script></head>\n"
                   "<body><img src=\"data:image/gif;base64,R0lGOD\" data-src=\"/img/lazy.png\" alt=\"l\">\n"
                   "<noscript><img src=\"/img/ns.png\" alt=\"n\"></noscript>\n"
                   "<iframe src=\"" +
                   cdn + "frame.html\"></iframe><a href=\"" + cdn + "page.html\">elsewhere</a></body></html>\n");
    dir_.Write("site/site.webmanifest", R"({"name": "S", "icons": [{"src": "img/icon.png", "sizes": "192x192"}]})");
    dir_.Write("site/js/main.js", "import { x } from './util.js';\nconsole.log(x);\n");
    dir_.Write("site/js/util.js", "export const x = 1;\n");
    dir_.Write("site/js/app.js", "var pic = 'img/real.png';\nvar miss = 'missing/thing.png';\n");
    for (const char* name : {"lazy.png", "ns.png", "icon.png"}) dir_.Write(std::string("site/img/") + name, "png");
    dir_.Write("site/js/img/real.png", "png");
  }

  TkxWebSiteLinksFetcher_Options Options(const std::string& root, const fs::path& save) {
    TkxWebSiteLinksFetcher_Options options = HttpTestOptions(TkxScannerEngine::HttpSocket);
    options.PathDelimiter = "/";
    options.RootAliases = {root};
    options.StartPaths = {root};
    options.MaxConnections = 2;
    options.ListDepthLevelPaths = -1;
    options.ScanDepthLevelPaths = -1;
    options.ConnectTryCount = 1;
    options.ConnectTryWait = 0;
    options.AllowRedirects = true;
    options.ScanPathExts = {".htm", ".html"};
    options.ScanPathMimes = {"text/html", "text/css", "text/javascript", "application/javascript"};
    options.SearchLinksAllTags = true;
    options.SearchLinksJavascript = true;
    options.SearchLinksJavascriptEx = true;
    options.CutoutLinksPageRelativePartInternal = true;
    options.SaveFilesPath = save.string() + "/";
    options.SaveFilesLinkConversion = "/";
    options.SaveFilesLinkExtConversionHtml = ".html";
    return options;
  }

  std::string ReadFile(const fs::path& path) const { return dir_.Read(fs::relative(path, dir_.path()).string()); }

  // The saved file whose content holds `marker`, or an empty path.
  fs::path SavedFileWith(const fs::path& save, const std::string& marker) const {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(save)) {
      if (entry.is_regular_file() && ReadFile(entry.path()).find(marker) != std::string::npos) return entry.path();
    }
    return {};
  }

  TempDir dir_;
};

TEST_F(OtherHostsTest, ResourcesOfEveryHostAreSavedAndReadOneHopAtATime) {
  NginxServer cdn(dir_.path() / "cdn", "location = /css2 { default_type text/css; }\n");
  WriteSite(cdn.base_url());
  NginxServer site(dir_.path() / "site");
  const fs::path save = dir_.path() / "copy";
  TkxWebSiteLinksFetcher session;
  session.SetOptions(Options(site.base_url(), save));
  session.StartFetch(false);

  // Other hosts' files are told by their content: how they are named is not at stake here.
  for (const char* content : {"/*base*/", "png-bg", "png-h", "wOF2f", "wOF2g"}) {
    EXPECT_FALSE(SavedFileWith(save, content).empty()) << content << " is not in the copy";
  }
  EXPECT_TRUE(SavedFileWith(save, "png-never").empty()) << "another host's page is saved, never read";
  EXPECT_TRUE(SavedFileWith(save, "another host's page").empty()) << "a page of another host only linked";
  const std::set<std::string> names = SavedNames(save);
  for (const char* name : {"lazy.png", "ns.png", "icon.png", "util.js", "real.png"}) {
    EXPECT_TRUE(names.contains(name)) << name << " is not in the copy: " << ::testing::PrintToString(names);
  }

  // The converted style sheets of the other host name files of the copy.
  for (const char* marker : {"/*theme*/", "/*base*/", "/*fonthost*/"}) {
    const fs::path sheet = SavedFileWith(save, marker);
    ASSERT_FALSE(sheet.empty()) << marker;
    const std::string css = ReadFile(sheet);
    EXPECT_TRUE(DanglingUrls(sheet, css).empty()) << sheet << ": " << css;
  }
  const std::string index = ReadFile(save / "index.html");
  EXPECT_NE(index.find("<link rel=\"preconnect\" href=\"" + cdn.base_url() + "\">"), std::string::npos) << index;
  // Lazy and script-less pictures link their copies.
  EXPECT_NE(index.find("data-src=\"img/lazy.png\""), std::string::npos) << index;
  EXPECT_NE(index.find("<noscript><img src=\"img/ns.png\""), std::string::npos) << index;

  // The script's guess that the server denies is no record and stays as written.
  const std::map<std::string, RecordSummary> internal = Summarise(session.InternalList());
  EXPECT_FALSE(internal.contains("js/missing/thing.png")) << ::testing::PrintToString(internal);
  EXPECT_TRUE(internal.contains("js/img/real.png"));
  EXPECT_NE(ReadFile(SavedFileWith(save, "var miss")).find("'missing/thing.png'"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
