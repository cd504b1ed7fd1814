// The offline copy as a user meets it: a fixture site is crawled and saved, once for
// browsing from disk and once for upload to a web server (both write "/" links), and
// headless Chromium opens every saved page — from disk, and for the upload copy also as
// served by nginx from the save folder. No resource load may fail, and every internal
// link of a saved page must lead to a saved file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crawler/scope/clean_link.h"
#include "crawler/session/links_fetcher.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/support/browser_probe.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Every fixture path below is resolved from this one canonical folder, so a missing fixture tree
// makes `fs::canonical` throw while the test binary starts up, before any test runs.
const fs::path kFixtures = fs::canonical(fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/crawler/saving");

// Reads the whole file as raw bytes, with no newline translation, so byte checks such as the
// windows-1252 one below see the file exactly as saved. A file that cannot be opened gives an
// empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fixture site below `folder`, its external image pointing at `external_origin`.
fs::path PrepareSite(const fs::path& folder, const std::string& external_origin) {
  const fs::path site = folder / "site";
  // A recursive copy into a fresh `site` folder, so the shared fixture tree is never changed and
  // each test gets its own copy.
  fs::copy(kFixtures / "site", site, fs::copy_options::recursive);
  std::string index = ReadFile(site / "index.html");
  // The length 15 is the length of "EXTERNAL_ORIGIN", and only its first occurrence is replaced.
  // If the marker is absent, `find` returns npos and `replace` throws `std::out_of_range`.
  index.replace(index.find("EXTERNAL_ORIGIN"), 15, external_origin);
  std::ofstream(site / "index.html", std::ios::binary | std::ios::trunc) << index;
  return site;
}

// Builds the crawl settings shared by the tests here. `root` is both the only root alias and the
// only start path, and `delimiter` picks how saved links are written: "\\" for the disk copy and
// "/" for the upload copy.
TkxWebSiteLinksFetcher_Options CopyOptions(const std::string& root, TkxScannerEngine engine, const fs::path& save,
                                           const char* delimiter) {
  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
  options.ScannerEngine = engine;
  options.PathDelimiter = "/";
  options.RootAliases = {root};
  options.StartPaths = {root};
  options.MaxConnections = 2;
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.ConnectTryCount = 1;
  options.ConnectTryWait = 0;
  options.AllowRedirects = true;
  // Files with these extensions or MIME types are analysed for links. Style sheets and scripts are
  // on the list, so the references inside them are followed as well.
  options.ScanPathExts = {".htm", ".html", ".php", ".css", ".js"};
  options.ScanPathMimes = {"text/html", "text/css", "text/javascript", "application/javascript"};
  options.SearchLinksAllTags = true;
  options.SearchLinksJavascript = true;
  options.SearchLinksJavascriptEx = true;
  options.CutoutLinksPageRelativePartInternal = true;
  options.CollectWebsiteDataExAllRefs = true;
  // The save folder is passed with a trailing "/".
  options.SaveFilesPath = save.string() + "/";
  options.SaveFilesLinkConversion = delimiter;
  // Saved pages get ".html", so the browser types them as HTML when they are opened from disk or
  // served by nginx.
  options.SaveFilesLinkExtConversionHtml = ".html";
  return options;
}

// `StartFetch(false)` is called on a local session that ends with this function. The checks that
// follow read the save folder only after this call has returned.
void CrawlAndSave(const TkxWebSiteLinksFetcher_Options& options) {
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);
}

std::vector<fs::path> SavedPages(const fs::path& save) {
  std::vector<fs::path> pages;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(save)) {
    // Only ".html" files count as pages. Style sheets, scripts and pictures are reached through
    // the links of these pages.
    if (entry.is_regular_file() && entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  // The directory iterator gives no fixed order, and sorting keeps failure reports in the same
  // order from run to run.
  std::sort(pages.begin(), pages.end());
  return pages;
}

// Internal links of a saved page (href of <a>, src of <img>, <script>, href of <link>)
// that do not lead to a saved file.
std::vector<std::string> DanglingLinks(const fs::path& page) {
  // Captures the value of the first double-quoted href or src in each <a>, <img>, <script> or
  // <link> tag, with tag and attribute names matched in any case. Single-quoted and unquoted
  // values are not seen.
  static const std::regex kReference(R"re(<(?:a|img|script|link)\b[^>]*?\b(?:href|src)="([^"]*)")re",
                                     std::regex::icase);
  const std::string html = ReadFile(page);
  std::vector<std::string> dangling;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kReference); it != std::sregex_iterator(); ++it) {
    std::string link = (*it)[1];
    // Skips empty values, fragments of the same page, and any value holding ':', which covers
    // schemes such as http:, file: and data:. Those point outside the copy and are kept as
    // written.
    if (link.empty() || link[0] == '#' || link.find(':') != std::string::npos) continue;
    // "nested/page.html#top" becomes "nested/page.html". A link with no '#' is kept whole, because
    // `substr` with npos runs to the end.
    link = link.substr(0, link.find('#'));
    // The disk copy may write "\\" between folders. Turning it into '/' lets the same check
    // resolve the links of both copies.
    std::replace(link.begin(), link.end(), '\\', '/');
    // A link is resolved against the folder of the page that holds it, as a browser does for
    // relative links.
    if (!fs::is_regular_file(page.parent_path() / link)) dangling.push_back(link);
  }
  return dangling;
}

// Style sheets of a saved page whose file is not named ".css": browsers type local files
// by their extension, load such a sheet and silently ignore it.
std::vector<std::string> MistypedStyleSheets(const fs::path& page) {
  // Only <link> tags whose rel="stylesheet" comes before href are matched. The capture stops at
  // '#' or '?', so href="KX_5.css?v=1" yields "KX_5.css" and counts as typed correctly.
  static const std::regex kStyleSheet(R"re(<link\b[^>]*\brel="stylesheet"[^>]*\bhref="([^"#?]*))re", std::regex::icase);
  const std::string html = ReadFile(page);
  std::vector<std::string> mistyped;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kStyleSheet); it != std::sregex_iterator(); ++it) {
    const std::string link = (*it)[1];
    if (!link.ends_with(".css")) mistyped.push_back(link);
  }
  return mistyped;
}

class OfflineCopyTest : public ::testing::Test {
 protected:
  void CheckPages(const fs::path& save, const std::string& origin) {
    const std::vector<fs::path> pages = SavedPages(save);
    // The fixture site saves at least seven pages. Fewer means the crawl stopped early, and the
    // per-page checks below would then pass without checking much.
    ASSERT_GE(pages.size(), 7u) << "pages saved";
    for (const fs::path& page : pages) {
      const std::vector<std::string> dangling = DanglingLinks(page);
      EXPECT_TRUE(dangling.empty()) << page << " links to missing " << ::testing::PrintToString(dangling);
      const std::vector<std::string> mistyped = MistypedStyleSheets(page);
      EXPECT_TRUE(mistyped.empty()) << page << " has style sheets " << ::testing::PrintToString(mistyped);
      // Without Chromium only the browser probe is skipped: the link and style-sheet checks above
      // still run for every page.
      if (!ChromiumAvailable()) continue;
      // An empty `origin` opens the page from disk. A server base address makes the probe load the
      // page as served from `save`. The temp folder is passed as the last argument.
      const PageProbe probe = ProbeSavedPage(page, save, origin, dir_.path());
      // All three results must hold, and `diagnostics` is printed with each one so a failed load
      // shows its cause.
      EXPECT_EQ(probe.status, 0) << probe.diagnostics;
      EXPECT_TRUE(probe.loaded) << probe.diagnostics;
      EXPECT_EQ(probe.failed, "") << probe.diagnostics;
    }
  }

  // Each TEST_F gets a new fixture object, so every test writes its site, copies and servers'
  // files into its own temp folder.
  TempDir dir_;
};

TEST_F(OfflineCopyTest, DiskCopyOfAFolderCrawlBrowsesFromDisk) {
  NginxServer external(kFixtures / "external");
  // The last character of the base address is dropped, since the other tests here add paths
  // straight after `base_url()`, so it ends in '/'.
  const fs::path site = PrepareSite(dir_.path(), external.base_url().substr(0, external.base_url().size() - 1));
  const fs::path save = dir_.path() / "disk-copy";
  CrawlAndSave(
      CopyOptions(PrepareRootAddress(site.string(), TkxScannerEngine::Disk), TkxScannerEngine::Disk, save, "\\"));
  EXPECT_TRUE(fs::exists(save / "index.html"));
  EXPECT_TRUE(fs::exists(save / "nested/deeper/index.html"));
  // Byte 0xE9 must stay a single byte. Re-encoding to UTF-8 would store it as two bytes, C3 A9,
  // and the search would fail.
  EXPECT_NE(ReadFile(save / "latin.html").find("caf\xe9"), std::string::npos) << "windows-1252 bytes kept";
  // A page saved without a <head> must come out with one, holding a Content-Type meta tag.
  EXPECT_NE(ReadFile(save / "nohead.html").find("<head><meta http-equiv=\"Content-Type\""), std::string::npos);
  CheckPages(save, "");
}

// Names follow what the responses said, and a file the copy cannot hold keeps its web
// address. On the calling thread with requests before analysis, every reference of the
// page is recorded, and the page converted, before its resources are analysed and saved.
TEST_F(OfflineCopyTest, FilesAreNamedForTheirContentAndFailedOnesStayOnTheWeb) {
  dir_.Write("site/index.html",
             "<html><head><link rel=\"stylesheet\" href=\"css2?family=Inter\">"
             "<link rel=\"preload\" as=\"font\" href=\"fonts/face\"></head><body>"
             "<img src=\"photo.jpeg\" alt=\"p\"><img src=\"icons/logo\" alt=\"l\"><img src=\"broken.png\" alt=\"b\">"
             "<a href=\"missing.html#top\">m</a><a href=\"secret/\">s</a></body></html>");
  dir_.Write("site/css2", "body { color: #333 }");
  dir_.Write("site/fonts/face", "wOF2");
  dir_.Write("site/photo.jpeg", "\xFF\xD8\xFF\xE0");
  dir_.Write("site/icons/logo", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  dir_.Write("site/secret/index.html", "refused");
  NginxServer server(dir_.path() / "site",
                     "location = /css2 { default_type text/css; }\n"
                     "location = /fonts/face { default_type font/woff2; }\n"
                     "location = /icons/logo { default_type image/svg+xml; }\n"
                     "location = /secret/ { return 403; }\n"
                     "location = /broken.png { return 500; }\n");
  // Both link delimiters are run in the same temp folder, each into its own save folder, so files
  // from one run cannot satisfy the checks of the other.
  for (const char* delimiter : {"\\", "/"}) {
    SCOPED_TRACE(delimiter);
    const fs::path save = dir_.path() / (delimiter[0] == '/' ? "http-copy" : "disk-copy");
    TkxWebSiteLinksFetcher_Options options =
        CopyOptions(server.base_url(), TkxScannerEngine::HttpSocket, save, delimiter);
    // With zero connections and HEAD requests left on, the crawl runs in the order the test's
    // comment describes.
    options.MaxConnections = 0;
    options.ConnectUseGetNoHead = false;
    CrawlAndSave(options);
    const std::string index = ReadFile(save / "index.html");
    std::smatch style;
    // The style sheet at "css2?family=Inter" has a query, so it gets a numbered name. The server's
    // text/css type gives it ".css".
    ASSERT_TRUE(std::regex_search(index, style, std::regex(R"re(href="(KX_[0-9]+\.css)")re"))) << index;
    EXPECT_EQ(ReadFile(save / style[1].str()), "body { color: #333 }");
    // The font and the SVG have no extension in their address and take one from their
    // Content-Type. "photo.jpeg" keeps its own name. Each saved file must be linked exactly as
    // `="file"`.
    for (const char* file : {"fonts/face.woff2", "photo.jpeg", "icons/logo.svg"}) {
      EXPECT_TRUE(fs::is_regular_file(save / file)) << file;
      EXPECT_NE(index.find(std::string("=\"") + file + "\""), std::string::npos) << file << " in " << index;
    }
    // The 500 response, the 403 folder and the page the server does not have each keep the
    // server's absolute address. The fragment "#top" stays on the missing page's link.
    for (const char* failed : {"broken.png\"", "missing.html#top\"", "secret/\""}) {
      EXPECT_NE(index.find("=\"" + server.base_url() + failed), std::string::npos) << failed << " in " << index;
    }
    // None of the failed addresses left a file or folder in the copy.
    for (const char* missing : {"broken.png", "missing.html", "secret"}) EXPECT_FALSE(fs::exists(save / missing));
    EXPECT_TRUE(DanglingLinks(save / "index.html").empty());
  }
}

// With `ListPathExts` set to ".html" only, a linked file outside the list is not saved, while a
// picture the page shows is saved anyway.
TEST_F(OfflineCopyTest, ResourcesAPageUsesAreSavedWhateverTheExtensionList) {
  dir_.Write("site/index.html",
             "<html><body><img src=\"pic.webp\" alt=\"pic\"><a href=\"data.xyz\">data</a></body></html>");
  // Only the first bytes of a WebP file. Saving needs no full image here.
  dir_.Write("site/pic.webp", "RIFF0000WEBPVP8 ");
  dir_.Write("site/data.xyz", "linked, not used");
  NginxServer server(dir_.path() / "site");
  const fs::path save = dir_.path() / "copy";
  TkxWebSiteLinksFetcher_Options options = CopyOptions(server.base_url(), TkxScannerEngine::HttpSocket, save, "/");
  // Narrows the extension list, which starts as `MinimalCrawlSettings()` gives it.
  options.ListPathExts = {".html"};
  CrawlAndSave(options);
  EXPECT_TRUE(fs::exists(save / "pic.webp")) << "a picture of a saved page is saved with it";
  EXPECT_FALSE(fs::exists(save / "data.xyz")) << "a linked file keeps to the extension list";
  // The picture link must point at the saved file, relative to the page.
  EXPECT_NE(ReadFile(save / "index.html").find("src=\"pic.webp\""), std::string::npos) << ReadFile(save / "index.html");
}

TEST_F(OfflineCopyTest, HttpCopiesBrowseFromDiskAndFromAWebServer) {
  NginxServer external(kFixtures / "external");
  const fs::path site = PrepareSite(dir_.path(), external.base_url().substr(0, external.base_url().size() - 1));
  // "/old/" answers 301 to "/nested/page.html", so the copy must hold a redirect page at
  // "old/index.html".
  NginxServer server(site, "location = /old/ { return 301 /nested/page.html; }\n");
  for (const char* delimiter : {"\\", "/"}) {
    const fs::path save = dir_.path() / (delimiter[0] == '/' ? "http-copy" : "disk-copy");
    // Each run crawls the same nginx-served site and writes to its own folder, chosen by the
    // delimiter.
    CrawlAndSave(CopyOptions(server.base_url(), TkxScannerEngine::HttpSocket, save, delimiter));
    ASSERT_TRUE(fs::exists(save / "index.html")) << "the HTTP crawl saved nothing\n" << server.error_log();
    const std::string stub = ReadFile(save / "old/index.html");
    EXPECT_NE(stub.find("<title>Page Redirected</title>"), std::string::npos) << stub;
    // A local file named by the site is neither read nor copied, and its link stays.
    EXPECT_FALSE(fs::exists(save / "file"));
    // The link to a local file is left exactly as the site wrote it, scheme included.
    EXPECT_NE(ReadFile(save / "index.html").find("href=\"file:///etc/hostname\""), std::string::npos);
    CheckPages(save, "");
    // Only the copy written with "/" links is served by nginx from its save folder and opened
    // again through the server.
    if (delimiter[0] == '/') {
      NginxServer copy(save);
      CheckPages(save, copy.base_url());
    }
  }
}

TEST_F(OfflineCopyTest, LargeFilesStreamIntoTheCopyAndFilesOverTheLimitStayOnTheWeb) {
  // 3 MiB plus 17 bytes, so the file does not end on a round size.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The value i*131/7, cut to a char, changes along the file, so a chunk that is dropped, repeated
  // or misplaced changes the content and the comparison below fails.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 / 7);
  dir_.Write("site/index.html", "<html><body><a href=\"big.bin\">big</a> <a href=\"over.bin\">over</a></body></html>");
  dir_.Write("site/big.bin", big);
  // 5 MiB, larger than the 4 allowed below, so this file must stay on the web.
  dir_.Write("site/over.bin", std::string(5 * 1024 * 1024, 'o'));
  NginxServer server(dir_.path() / "site");
  // Both HTTP engines run the same checks, each into a folder named by the engine's number.
  for (const TkxScannerEngine engine : {TkxScannerEngine::HttpSocket, TkxScannerEngine::HttpSystem}) {
    SCOPED_TRACE(static_cast<int>(engine));
    const fs::path save = dir_.path() / ("copy" + std::to_string(static_cast<int>(engine)));
    TkxWebSiteLinksFetcher_Options options = CopyOptions(server.base_url(), engine, save, "/");
    options.ConnectUseGetNoHead = true;
    // With a limit of 4, the 3 MiB file must be saved and the 5 MiB one refused.
    options.MaxResponseSizeFiles = 4;
    // 64 KiB kept in memory, far below the 3 MiB file, so the large body cannot be held whole in
    // memory before it is saved.
    options.BodyInMemoryBytes = 64 * 1024;
    CrawlAndSave(options);
    // `==` is used in place of EXPECT_EQ, so a mismatch prints only the message and not 3 MiB of
    // bytes.
    EXPECT_TRUE(ReadFile(save / "big.bin") == big) << "the streamed file differs";
    EXPECT_FALSE(fs::exists(save / "over.bin"));
    const std::string index = ReadFile(save / "index.html");
    EXPECT_NE(index.find("href=\"big.bin\""), std::string::npos) << index;
    EXPECT_NE(index.find("href=\"" + server.base_url() + "over.bin\""), std::string::npos) << index;
    // No entry whose name starts with ".~" may remain anywhere in the copy after the crawl.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(save)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with(".~")) << "left behind: " << entry.path();
    }
  }
}

}  // namespace
}  // namespace velmora::test
