// Sitemaps as a source of start addresses, crawled from a scripted server that records
// every request: what is read, what is left alone (other hosts, indexes inside indexes),
// and how the pages they list are marked.

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "crawler/options/crawl_state.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "tests/crawler/gzip_test_support.h"
#include "tests/crawler/http_test_support.h"
#include "tests/support/script_server.h"

namespace velmora::test {
namespace {

using Records = std::map<std::string, RecordSummary>;
// Target -> content type and body; anything else answers 404.
using Files = std::map<std::string, std::pair<std::string, std::string>>;

std::string Urlset(const std::vector<std::string>& addresses) {
  std::string xml = "<?xml version=\"1.0\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  for (const std::string& address : addresses) xml += "<url><loc>" + address + "</loc></url>\n";
  return xml + "</urlset>\n";
}

std::string SitemapIndex(const std::vector<std::string>& addresses) {
  std::string xml = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  for (const std::string& address : addresses) xml += "<sitemap><loc>" + address + "</loc></sitemap>\n";
  return xml + "</sitemapindex>\n";
}

// Serves `files` (with the root's "{root}" and another host's "{other}" filled in),
// crawls from index.html, and returns the records and the targets asked for.
struct SitemapCrawl {
  Records records;
  std::multiset<std::string> asked;
};

std::string Fill(std::string text, const std::string& root, const std::string& other) {
  for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{root}", root}, {"{other}", other}}) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
      text.replace(at, mark.size(), value);
    }
  }
  return text;
}

SitemapCrawl CrawlWithSitemaps(const Files& files, bool read_sitemaps) {
  std::mutex mutex;
  SitemapCrawl result;
  Files filled;
  ScriptServer server([&](const ScriptRequest& request) {
    {
      std::lock_guard<std::mutex> hold(mutex);
      result.asked.insert(request.target);
    }
    ScriptResponse response;
    const auto file = filled.find(request.target);
    if (file == filled.end()) {
      response.status = 404;
      response.reason = "Not Found";
      return response;
    }
    response.headers = {{"Content-Type", file->second.first}};
    response.body = file->second.second;
    return response;
  });
  const std::string root = server.base_url();
  // The same server under another name: a host of its own to the scan, still loopback.
  const std::string other = "http://localhost:" + std::to_string(server.port()) + "/";
  for (const auto& [target, file] : files) {
    std::string body = Fill(file.second, root, other);
    if (target.ends_with(".gz")) body = Gzipped(body);
    filled[target] = {file.first, body};
  }
  TkxWebSiteLinksFetcher_Options options = SiteCrawlOptions(root, TkxScannerEngine::HttpSocket, 2);
  options.ReadSitemaps = read_sitemaps;
  options.ConnectUseGetNoHead = true;  // one request per address
  TkxWebSiteLinksFetcher session;
  session.SetOptions(options);
  session.StartFetch(false);
  result.records = Summarise(session.InternalList());
  return result;
}

const std::string kPage = "<html><body><a href=\"a.html\">a</a></body></html>";
std::pair<std::string, std::string> Html(const std::string& body = kPage) {
  return {"text/html", body};
}

TEST(SitemapCrawlTest, TheSitemapsRobotsTxtNamesAreReadOneIndexDeep) {
  const Files files = {
      {"/robots.txt",
       {"text/plain",
        "User-agent: *\nDisallow: /private/\nSitemap: {root}maps/index.xml\nSitemap: {other}elsewhere.xml\n"}},
      {"/maps/index.xml",
       {"application/xml", SitemapIndex({"{root}maps/pages.xml.gz", "{root}maps/nested.xml", "{other}foreign.xml"})}},
      {"/maps/pages.xml.gz",
       {"application/x-gzip", Urlset({"{root}orphan.html", "{root}private/listed.html", "{other}x.html"})}},
      {"/maps/nested.xml", {"application/xml", SitemapIndex({"{root}maps/deep.xml"})}},
      {"/maps/deep.xml", {"application/xml", Urlset({"{root}deep.html"})}},
      {"/index.html", Html()},
      {"/a.html", Html()},
      {"/orphan.html", Html()},
      {"/deep.html", Html()},
      {"/private/listed.html", Html()},
  };
  const SitemapCrawl crawl = CrawlWithSitemaps(files, true);
  for (const char* target : {"/robots.txt", "/maps/index.xml", "/maps/pages.xml.gz", "/maps/nested.xml"}) {
    EXPECT_EQ(crawl.asked.count(target), 1u) << target;
  }
  // Other hosts' sitemaps and pages, and an index inside an index, are never asked for.
  for (const char* target : {"/elsewhere.xml", "/foreign.xml", "/x.html", "/maps/deep.xml", "/deep.html"}) {
    EXPECT_EQ(crawl.asked.count(target), 0u) << target;
  }
  // Every address is asked for once, however it became known.
  EXPECT_EQ(crawl.asked.count("/orphan.html"), 1u);
  EXPECT_EQ(crawl.asked.count("/a.html"), 1u);

  const std::map<std::string, CrawlStateWord> expected = {
      {"orphan.html", kCrawlStateInSitemap},
      // Not obeyed here, so requested, but still known as disallowed.
      {"private/listed.html", kCrawlStateInSitemap | kCrawlStateRobotsBlocked},
      {"a.html", 0},
      {"index.html", 0},
  };
  for (const auto& [path, state] : expected) {
    ASSERT_TRUE(crawl.records.contains(path)) << path;
    EXPECT_EQ(ResponseIndexToCode(crawl.records.at(path).code), 200) << path;
    EXPECT_EQ(crawl.records.at(path).state & (kCrawlStateInSitemap | kCrawlStateRobotsBlocked), state) << path;
  }
  EXPECT_FALSE(crawl.records.contains("deep.html"));
}

TEST(SitemapCrawlTest, WithoutNamedSitemapsTheSiteMapAtTheTopIsRead) {
  Files files = {
      {"/robots.txt", {"text/plain", "User-agent: *\nDisallow: /private/\n"}},
      {"/sitemap.xml", {"text/xml", Urlset({"{root}orphan.html"})}},
      {"/index.html", Html()},
      {"/a.html", Html()},
      {"/orphan.html", Html()},
  };
  const SitemapCrawl crawl = CrawlWithSitemaps(files, true);
  ASSERT_TRUE(crawl.records.contains("orphan.html"));
  EXPECT_TRUE(crawl.records.at("orphan.html").state & kCrawlStateInSitemap);

  // Switched off, neither robots.txt nor any sitemap is asked for.
  const SitemapCrawl off = CrawlWithSitemaps(files, false);
  EXPECT_FALSE(off.records.contains("orphan.html"));
  EXPECT_EQ(off.asked, (std::multiset<std::string>{"/", "/index.html", "/a.html"}));
}

TEST(SitemapCrawlTest, BrokenSitemapsLeaveTheScanAsItWas) {
  const Files files = {
      {"/robots.txt", {"text/plain", "Sitemap: {root}broken.xml\nSitemap: {root}cut.xml\nSitemap: {root}gone.xml\n"}},
      // A gzip signature over bytes that inflate to nothing.
      {"/broken.xml", {"application/x-gzip", std::string("\x1f\x8b\x08\x00{root}b.html", 16)}},
      {"/cut.xml", {"text/xml", "<urlset><url><loc>{root}orphan.html</loc></url><url><loc>{root}b.html"}},
      {"/index.html", Html()},
      {"/a.html", Html()},
      {"/b.html", Html()},
      {"/orphan.html", Html()},
  };
  const SitemapCrawl crawl = CrawlWithSitemaps(files, true);
  EXPECT_EQ(crawl.asked.count("/gone.xml"), 1u);
  ASSERT_TRUE(crawl.records.contains("a.html"));
  EXPECT_EQ(ResponseIndexToCode(crawl.records.at("a.html").code), 200);
  // The entry read before the damage counts; the cut one does not.
  ASSERT_TRUE(crawl.records.contains("orphan.html"));
  EXPECT_TRUE(crawl.records.at("orphan.html").state & kCrawlStateInSitemap);
  EXPECT_FALSE(crawl.records.contains("b.html"));
}

}  // namespace
}  // namespace velmora::test
