// Polite mirrors end to end, with the real executable and nginx on loopback: the pages of
// the sitemaps robots.txt names are found although no page links them, robots.txt is
// obeyed unless --no-robots says otherwise, and the exports leave out what robots.txt
// disallows while the CSV keeps the external addresses.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "crawler/options/crawl_state.h"
#include "tests/crawler/gzip_test_support.h"
#include "tests/project/cli_sandbox.h"
#include "tests/project/sitemap_checks.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

std::string Page(const std::string& title, const std::string& body = {}) {
  return "<!DOCTYPE html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>\n";
}

std::string Urlset(const std::vector<std::string>& addresses) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  for (const std::string& address : addresses) xml += "<url><loc>" + address + "</loc></url>\n";
  return xml + "</urlset>\n";
}

std::string SitemapIndex(const std::vector<std::string>& addresses) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sitemapindex "
      "xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
  for (const std::string& address : addresses) xml += "<sitemap><loc>" + address + "</loc></sitemap>\n";
  return xml + "</sitemapindex>\n";
}

// A site whose robots.txt names a sitemap index: a gzip-compressed part lists a page no
// page links, a page robots.txt disallows and an address of another host; a nested
// index names a further page, which lies beyond the one level of indexes that is read.
class SitemapSite {
 public:
  SitemapSite() : nginx_(site_.path()) {
    const std::string root = nginx_.base_url();
    const std::string other_host = "http://127.0.0.2:" + std::to_string(nginx_.port()) + "/";
    site_.Write("index.html", Page("Home",
                                   "<a href=\"about.html\">About</a> <a href=\"private/linked.html\">P</a>"
                                   " <a href=\"" +
                                       other_host + "elsewhere.html\">Elsewhere</a>"));
    site_.Write("about.html", Page("About"));
    site_.Write("orphan.html", Page("Orphan"));
    site_.Write("deep-orphan.html", Page("Deep"));
    site_.Write("private/linked.html", Page("Linked private"));
    site_.Write("private/listed.html", Page("Listed private"));
    site_.Write("robots.txt", "User-agent: *\nDisallow: /private/\n\nSitemap: " + root + "maps/index.xml\n");
    site_.Write("maps/index.xml", SitemapIndex({root + "maps/pages.xml.gz", root + "maps/nested.xml"}));
    site_.Write("maps/pages.xml.gz", test::Gzipped(Urlset({root + "orphan.html", root + "about.html",
                                                           root + "private/listed.html", other_host + "x.html"})));
    site_.Write("maps/nested.xml", SitemapIndex({root + "maps/deep.xml"}));
    site_.Write("maps/deep.xml", Urlset({root + "deep-orphan.html"}));
  }
  std::string Root() const { return nginx_.base_url(); }

 private:
  test::TempDir site_;
  test::NginxServer nginx_;
};

// Relative part -> crawl state of the internal records a project's data files hold.
std::map<std::string, CrawlStateWord> InternalStates(const std::string& project_path) {
  DataFileOptions options;
  options.InternalOnly = false;
  WebsiteData data = LoadWebsiteDataFiles(fs::path(project_path).replace_extension(""), options, nullptr, {});
  TkxUriList list;
  TreeToList(*data.Internal, list);
  std::map<std::string, CrawlStateWord> states;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TkxUriInfo* record = list.Record(i);
    if (record->ResponseCode != kResponseIndexVirtual)
      states[std::string(record->GetPathRelative())] = record->CrawlState;
  }
  return states;
}

std::vector<std::string> SortedLocations(const std::string& xml) {
  std::vector<std::string> listed = SitemapLocations(xml);
  std::sort(listed.begin(), listed.end());
  return listed;
}

TEST(CliSitemaps, MirrorStartsFromTheSitemapsAndObeysRobots) {
  const SitemapSite site;
  const std::string root = site.Root();
  Sandbox box;
  const RunResult run =
      box.Run({"--mirror", root, "mirror", "--export-sitemap", "site.xml", "--export-csv", "site.csv"});
  ASSERT_EQ(run.status, 0) << run.err;

  EXPECT_TRUE(fs::exists(box.Path("mirror/copy/orphan.html")));
  EXPECT_TRUE(fs::exists(box.Path("mirror/copy/about.html")));
  EXPECT_FALSE(fs::exists(box.Path("mirror/copy/deep-orphan.html")));
  EXPECT_FALSE(fs::exists(box.Path("mirror/copy/private/linked.html")));
  EXPECT_FALSE(fs::exists(box.Path("mirror/copy/private/listed.html")));

  const SavedData saved = ReadDataFiles(box.Path("mirror/project.ini").string());
  EXPECT_EQ(saved.internal.at("orphan.html"), 200);
  EXPECT_EQ(saved.internal.count("deep-orphan.html"), 0u);
  // Obeyed robots.txt leaves its addresses out of the results.
  EXPECT_EQ(saved.internal.count("private/listed.html"), 0u);
  EXPECT_EQ(saved.internal.count("private/linked.html"), 0u);
  const std::map<std::string, CrawlStateWord> states = InternalStates(box.Path("mirror/project.ini").string());
  for (const auto& [path, listed] :
       std::map<std::string, bool>{{"orphan.html", true}, {"about.html", true}, {"", false}}) {
    ASSERT_EQ(states.count(path), 1u) << path;
    EXPECT_EQ((states.at(path) & kCrawlStateInSitemap) != 0, listed) << path;
  }

  ASSERT_TRUE(SitemapValidates(box.Path("site.xml"), "sitemap.xsd"));
  EXPECT_EQ(SortedLocations(box.Read("site.xml")),
            (std::vector<std::string>{root, root + "about.html", root + "orphan.html"}));
  // The project made for the CSV keeps the link to the other host.
  EXPECT_NE(box.Read("site.csv").find("elsewhere.html,external,"), std::string::npos) << box.Read("site.csv");
}

TEST(CliSitemaps, NoRobotsCopiesEverythingButTheSitemapExportStillLeavesItOut) {
  const SitemapSite site;
  const std::string root = site.Root();
  Sandbox box;
  const RunResult run = box.Run({"--mirror", root, "open", "--no-robots", "--export-sitemap", "site.xml"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(box.Path("open/copy/private/linked.html")));
  EXPECT_TRUE(fs::exists(box.Path("open/copy/private/listed.html")));
  EXPECT_TRUE(fs::exists(box.Path("open/copy/orphan.html")));
  // Requested and saved, and still known as disallowed.
  const std::map<std::string, CrawlStateWord> states = InternalStates(box.Path("open/project.ini").string());
  for (const auto& [path, state] :
       std::map<std::string, CrawlStateWord>{{"private/listed.html", kCrawlStateRobotsBlocked | kCrawlStateInSitemap},
                                             {"private/linked.html", kCrawlStateRobotsBlocked},
                                             {"orphan.html", kCrawlStateInSitemap}}) {
    ASSERT_EQ(states.count(path), 1u) << path;
    EXPECT_EQ(states.at(path) & (kCrawlStateRobotsBlocked | kCrawlStateInSitemap), state) << path;
  }
  EXPECT_EQ(SortedLocations(box.Read("site.xml")),
            (std::vector<std::string>{root, root + "about.html", root + "orphan.html"}));
}

}  // namespace
}  // namespace velmora
