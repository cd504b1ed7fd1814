// A site shaped like today's web (tests/fixtures/modern-web): pages on www.fixture.test,
// style sheets, scripts and images on cdn.fixture.test, a hosted web font on
// fonts.fixture.test, all over HTTPS and HTTP/2 with a test CA. `velmora --mirror` with
// a new project's defaults copies it, and every saved page is opened from disk in
// headless Chromium with the servers stopped and name resolution cut, as a user reads
// the copy on a train.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/project/cli_sandbox.h"
#include "tests/support/browser_probe.h"
#include "tests/support/https_hosts.h"

namespace velmora {
namespace {

const char* const kWww = "www.fixture.test";
const char* const kHostNames[] = {"www.fixture.test", "cdn.fixture.test", "fonts.fixture.test"};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path FixtureDir() {
  return fs::path(VELMORA_SOURCE_DIR) / "tests/fixtures/modern-web";
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "\n    " + item;
  return text;
}

// Each fixture page names itself in <meta name="fixture-page">, so a saved file tells
// which page it holds whatever name the copy gave it.
std::string PageMarker(const std::string& html) {
  static const std::regex marker(R"re(<meta name="fixture-page" content="([^"]+)")re");
  std::smatch found;
  return std::regex_search(html, found, marker) ? found[1].str() : "";
}

bool IsPage(const fs::path& file) {
  const std::string extension = file.extension().string();
  return extension == ".html" || extension == ".htm";
}

std::vector<fs::path> SavedPages(const fs::path& copy) {
  std::vector<fs::path> pages;
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    if (entry.is_regular_file() && IsPage(entry.path())) pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string PercentDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The file a local reference of `page` names (file:// address or relative path), with
// its query and fragment dropped; empty for a reference that leaves the disk.
fs::path LocalTarget(const fs::path& page, const std::string& reference) {
  std::string path = reference.substr(0, reference.find_first_of("#?"));
  if (path.rfind("file://", 0) == 0) return fs::path(PercentDecoded(path.substr(7))).lexically_normal();
  if (path.find("://") != std::string::npos || path.rfind("//", 0) == 0 || path.rfind("data:", 0) == 0) return {};
  fs::path target = (page.parent_path() / PercentDecoded(path)).lexically_normal();
  if (path.empty() || path.back() == '/') target /= "index.html";
  return target;
}

// Files whose bytes a browser needs as served: the fixture's images and fonts.
std::vector<fs::path> FixtureBinaries() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(FixtureDir())) {
    const std::string extension = entry.path().extension().string();
    for (const char* kind : {".png", ".gif", ".webp", ".svg", ".woff2", ".ttf"}) {
      if (extension == kind) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A request no page asked for: an inline data: address taken for a path, or an address
// whose segments repeat (a relative link resolved against a query and appended again).
bool JunkRequest(const std::string& target) {
  std::string lower = target;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.find("data:") != std::string::npos || lower.find("data%3a") != std::string::npos) return true;
  const std::size_t query = target.find('?');
  // The fixture's queries are page numbers: a "/" after the "?" is a path glued to one.
  if (query != std::string::npos && target.find('/', query) != std::string::npos) return true;
  std::vector<std::string> segments;
  std::istringstream parts(target.substr(0, query));
  for (std::string segment; std::getline(parts, segment, '/');) {
    if (!segment.empty()) segments.push_back(segment);
  }
  std::set<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    if (!pairs.insert({segments[i], segments[i + 1]}).second) return true;
  }
  return false;
}

struct AccessLine {
  std::string connection;
  std::string target;
  int status = 0;
};

// serve-site's host log: client, connection, request number, TLS reuse, "request line", status.
std::vector<AccessLine> ParseAccessLog(const std::string& log) {
  static const std::regex line_format(R"(^\S+ (\d+) \d+ \S+ "\S+ (\S+) [^"]*" (\d+))");
  std::vector<AccessLine> lines;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::smatch found;
    if (std::regex_search(line, found, line_format)) lines.push_back({found[1], found[2], std::stoi(found[3])});
  }
  return lines;
}

class ModernWeb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::HostsFileEntries::Writable()) {
      GTEST_SKIP() << "the fixture's host names are resolved through /etc/hosts, which this user may not change "
                      "(CI runs the tests as root)";
    }
    if (!test::ChromiumAvailable()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
  }
};

// The yardstick itself: served by nginx and read by Chromium over the network, every page
// of the fixture loads whole, its font and imported rules apply, its lazy images show and
// its text reads right. A failure of the copy below is then the copy's own.
TEST_F(ModernWeb, TheServedFixtureOpensWholeInABrowser) {
  test::TempDir served;
  fs::copy(FixtureDir(), served.path(), fs::copy_options::recursive);
  std::vector<test::HttpsHost> hosts = test::HttpsHosts::ModernWebFixture(VELMORA_SOURCE_DIR);
  for (test::HttpsHost& host : hosts) host.root = served.path() / host.root.filename();
  test::HttpsHosts site(hosts);
  const std::vector<std::string> flags = {
      "--ignore-certificate-errors",
      "--host-resolver-rules=MAP www.fixture.test 127.0.0.1,MAP cdn.fixture.test 127.0.0.2,"
      "MAP fonts.fixture.test 127.0.0.3"};
  const fs::path www = served.path() / "www";
  for (const fs::path& page : SavedPages(www)) {
    const std::string name = fs::relative(page, www).string();
    if (name.starts_with("blog/page-")) continue;  // served as /blog/?page=N only
    SCOPED_TRACE(name);
    const test::PageProbe probe = test::ProbeSavedPage(page, www, site.url(kWww), served.path() / "browser", flags);
    ASSERT_TRUE(probe.loaded) << probe.diagnostics;
    EXPECT_EQ(probe.failed, "") << probe.diagnostics;
    EXPECT_EQ(probe.refused, "");
    EXPECT_EQ(Joined(probe.unshown_images), "");
    EXPECT_EQ(Joined(probe.missing_fonts), "");
    EXPECT_EQ(Joined(probe.missing_styles), "");
    // Served without any declaration a browser guesses the character set of the reader's
    // locale; only from disk does it look at the bytes.
    if (ReadText(page).find("charset") != std::string::npos) {
      EXPECT_EQ(Joined(probe.mojibake), "");
    }
  }
}

TEST_F(ModernWeb, MirrorWithDefaultsGivesACopyThatOpensWholeFromDisk) {
  test::HttpsHosts site(test::HttpsHosts::ModernWebFixture(VELMORA_SOURCE_DIR));
  Sandbox box;
  // The test CA is trusted the way OpenSSL programs are told about one.
  box.environment = {"SSL_CERT_FILE=" + site.authority().string()};
  // The site has 13 pages and 30-odd files: 90 s are ample even on a busy machine.
  const RunResult run =
      box.Run({"--mirror", site.url(kWww), box.Path("mirror").string()}, {}, std::chrono::seconds(90));
  site.Stop();  // from here on the copy has nothing to fall back on
  EXPECT_EQ(run.status, 0) << run.err;
  const fs::path copy = box.Path("mirror/copy");
  ASSERT_TRUE(fs::is_directory(copy)) << run.err;
  std::cout << "[ modern-web ] velmora --mirror took " << run.seconds << " s\n";

  // Requests: none a page did not ask for; and how the connections were used.
  for (const char* host : kHostNames) {
    const std::vector<AccessLine> lines = ParseAccessLog(site.access_log(host));
    std::set<std::string> connections;
    std::vector<std::string> junk;
    for (const AccessLine& line : lines) {
      connections.insert(line.connection);
      if (JunkRequest(line.target)) junk.push_back(line.target + " (" + std::to_string(line.status) + ")");
    }
    EXPECT_TRUE(junk.empty()) << host << " was asked for " << junk.size() << " addresses no page links, such as"
                              << Joined({junk.begin(), junk.begin() + std::min<std::size_t>(junk.size(), 5)})
                              << "\n  a data: address was taken for a path, or a relative link was resolved against "
                                 "a page address with a query and appended again";
    std::cout << "[ modern-web ] " << host << ": " << lines.size() << " requests on " << connections.size()
              << " connections\n";
  }

  // Pages: each fixture page saved exactly once.
  std::map<std::string, std::vector<std::string>> files_of_page;
  const std::vector<fs::path> pages = SavedPages(copy);
  for (const fs::path& page : pages) {
    files_of_page[PageMarker(ReadText(page))].push_back(fs::relative(page, copy).string());
  }
  const std::map<std::string, std::string> expected_pages = {
      {"home", "the start page"},
      {"features", "features/"},
      {"de", "de/ (UTF-8, no charset declared)"},
      {"el", "el/ (UTF-8, no charset declared)"},
      {"ja", "ja/ (UTF-8, no charset declared)"},
      {"legacy", "legacy.html (windows-1252)"},
      {"blog-1", "blog/"},
      {"blog-2", "blog/?page=2"},
      {"blog-3", "blog/?page=3"},
      {"launch", "blog/2026/launch/"},
      {"login", "account/login.html"},
      {"members",
       "account/members.html: linked only from the login page, which sets the session cookie it needs; without "
       "the cookie it answers 403 (are cookies sent on every HTTPS request?)"},
      {"sitemap-only",
       "hidden/sitemap-only.html: no page links it, only the sitemap named by robots.txt (are sitemaps read?)"}};
  for (const auto& [marker, what] : expected_pages) {
    EXPECT_TRUE(files_of_page.count(marker)) << "not saved: " << what;
  }
  ASSERT_FALSE(pages.empty()) << "nothing was saved; the scan reported:\n"
                              << run.err << "\n(is the test CA named by SSL_CERT_FILE trusted on the default engine?)";
  for (const std::string& file : files_of_page[""]) {
    ADD_FAILURE() << file << " is saved as a page but holds none of the fixture's pages (a style sheet, script or "
                  << "other file named .html?)";
  }
  files_of_page.erase("");
  for (const auto& [marker, files] : files_of_page) {
    std::string list;
    for (const std::string& file : files) list += " " + file;
    EXPECT_EQ(files.size(), 1u) << "the page \"" << marker << "\" is saved " << files.size() << " times:" << list
                                << " (one address reached under several forms)";
  }

  // Resources: every image and font of the three hosts is in the copy, byte for byte
  // (lazy images, the <noscript> image, the manifest's icons, the sprite, the CSS
  // images, the web font), and the module that only another module imports.
  std::multimap<uintmax_t, fs::path> copy_files;
  std::string module_found;
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    if (!entry.is_regular_file()) continue;
    copy_files.emplace(entry.file_size(), entry.path());
    if (ReadText(entry.path()).find("fixture-module-util") != std::string::npos) module_found = entry.path();
  }
  for (const fs::path& resource : FixtureBinaries()) {
    const std::string bytes = ReadText(resource);
    const auto [first, last] = copy_files.equal_range(bytes.size());
    const bool saved = std::any_of(first, last, [&](const auto& file) { return ReadText(file.second) == bytes; });
    EXPECT_TRUE(saved) << fs::relative(resource, FixtureDir()).string() << " is in no saved file";
  }
  EXPECT_NE(module_found, "") << "cdn js/util.js, imported by the module js/main.js, was not saved";

  // Every saved page, read from disk (a copy gone wild is not worth a browser's hour).
  ASSERT_LE(pages.size(), 40u) << "saved pages for a site of 13: addresses multiply";
  for (const fs::path& page : pages) {
    const std::string name = fs::relative(page, copy).string();
    SCOPED_TRACE(name);
    const std::string html = ReadText(page);
    static const std::regex anchor(R"re(<a\s[^>]*href="([^"]*)")re", std::regex::icase);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), anchor); it != std::sregex_iterator(); ++it) {
      const std::string reference = (*it)[1];
      const fs::path target = LocalTarget(page, reference);
      EXPECT_TRUE(target.empty() || reference.starts_with("#") || fs::exists(target))
          << "the link \"" << reference << "\" leads to a local file that was never written (an address that "
          << "failed keeps its web address)";
    }
    static const std::regex hint(R"re(<link rel="(?:preconnect|dns-prefetch)" href="([^"]*)")re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), hint); it != std::sregex_iterator(); ++it) {
      EXPECT_NE((*it)[1].str().find("fixture.test"), std::string::npos)
          << "a connection hint became a local reference: " << (*it)[0] << " (hints are left as they are)";
    }

    const test::PageProbe probe = test::ProbeSavedPage(page, copy, "", box.Path("browser"));
    if (!probe.loaded) {
      ADD_FAILURE() << "the probe did not finish\n" << probe.diagnostics;
      continue;
    }
    EXPECT_EQ(probe.failed, "") << "loads that failed from disk: resources not saved, or references not converted";
    for (std::istringstream refused(probe.refused); refused;) {
      std::string reference;
      if (!(refused >> reference)) break;
      const fs::path target = LocalTarget(page, reference);
      EXPECT_TRUE(!target.empty() && fs::exists(target))
          << reference << ": Chromium refuses it from disk for any copy, but it does not even name a saved file";
    }
    EXPECT_EQ(Joined(probe.unshown_images), "")
        << "images blank after scrolling to the end (lazy data-* addresses not saved and converted?)";
    EXPECT_EQ(Joined(probe.missing_fonts), "")
        << "web font not rendered: the font style sheet /css2?family=… (a style sheet without extension) or its "
           "fonts on fonts.fixture.test were not saved, or not under a name a browser reads as CSS";
    EXPECT_EQ(Joined(probe.missing_styles), "")
        << "a style rule did not apply: the style sheet that cdn css/site.css @imports was not saved or converted";
    EXPECT_EQ(Joined(probe.mojibake), "") << "garbled text: the copy declares or implies the wrong character set";
  }
}

}  // namespace
}  // namespace velmora
