/*
 * ReadSitemap turns a sitemap body, plain XML or gzip, into its kind (url set, index or none) and
 * its ordered location strings. RobotsTxtSitemaps pulls the Sitemap lines out of robots.txt text.
 * A table of cases covers entity references, CDATA, namespace prefixes, letter case, empty entries
 * and whitespace around locations. For damaged input, what was read before the damage is kept, or
 * nothing is returned. TkxSitemapLimits caps the entry count, the inflated size and the location
 * length; only the entry cap is shown setting Truncated.
 */
#include "crawler/robots/sitemap_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crawler/robots/robots_txt.h"
#include "tests/crawler/gzip_test_support.h"

namespace velmora {
namespace {

using namespace std::string_literals;
using Kind = TkxSitemapKind;
using Locations = std::vector<std::string>;

// Each entry form differs. The whitespace around the second location is trimmed and its "&amp;"
// decoded. The CDATA location is taken literally. The lastmod element is ignored.
constexpr const char* kUrlset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
    "  <url><loc>http://h.test/</loc><lastmod>2026-01-01</lastmod></url>\n"
    "  <url>\n    <loc>\n      http://h.test/a.html?x=1&amp;y=2\n    </loc>\n  </url>\n"
    "  <url><loc><![CDATA[http://h.test/b.html?p=1&q=2]]></loc></url>\n"
    "</urlset>\n";

constexpr const char* kIndex =
    "<?xml version=\"1.0\"?><sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
    "<sitemap><loc>http://h.test/s1.xml.gz</loc></sitemap>"
    "<sitemap><loc>http://h.test/s2.xml</loc><lastmod>2026-01-01</lastmod></sitemap>"
    "</sitemapindex>";

// One row of the table: a label for failure messages, the body, and the expected kind and
// locations in order.
struct Case {
  const char* name;
  std::string body;
  Kind kind;
  Locations locations;
};

TEST(SitemapReaderTest, ReadsEveryFormAndSurvivesBrokenOnes) {
  const Locations urlset_locations = {"http://h.test/", "http://h.test/a.html?x=1&y=2", "http://h.test/b.html?p=1&q=2"};
  const std::string gzipped = test::Gzipped(kUrlset);
  // Among the broken rows, an unfinished last entry is dropped and a zero byte ends the reading. A
  // new <url> still yields the unclosed entry before it. Roots such as rss or html give None even
  // though they contain loc elements, and so does half a gzip stream.
  const Case cases[] = {
      {"urlset", kUrlset, Kind::UrlSet, urlset_locations},
      {"index", kIndex, Kind::Index, {"http://h.test/s1.xml.gz", "http://h.test/s2.xml"}},
      {"gzip", gzipped, Kind::UrlSet, urlset_locations},
      {"prefixed names, any case",
       "<sm:URLSET xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\"><sm:url><sm:Loc>http://h.test/p"
       "</sm:Loc></sm:url></sm:URLSET>",
       Kind::UrlSet,
       {"http://h.test/p"}},
      {"decimal reference",
       "<urlset><url><loc>http://h.test/a&#38;b</loc></url></urlset>",
       Kind::UrlSet,
       {"http://h.test/a&b"}},
      {"empty and self-closed entries",
       "<urlset><url><loc></loc></url><url><loc/></url><url><loc>http://h.test/c</loc></url></urlset>",
       Kind::UrlSet,
       {"http://h.test/c"}},
      // Broken input: what was read before the damage, or nothing.
      {"cut inside an entry",
       "<urlset><url><loc>http://h.test/1</loc></url><url><loc>http://h.test/2",
       Kind::UrlSet,
       {"http://h.test/1"}},
      {"unclosed tags",
       "<urlset><url><loc>http://h.test/1<url><loc>http://h.test/2</urlset>",
       Kind::UrlSet,
       {"http://h.test/1", "http://h.test/2"}},
      {"a feed is no sitemap",
       "<?xml version=\"1.0\"?><rss><channel><loc>http://h.test/x</loc></channel></rss>",
       Kind::None,
       {}},
      {"a page is no sitemap", "<!DOCTYPE html><html><body><loc>http://h.test/x</loc></body></html>", Kind::None, {}},
      {"text only", "http://h.test/a\nhttp://h.test/b\n", Kind::None, {}},
      {"empty", "", Kind::None, {}},
      {"broken gzip", gzipped.substr(0, gzipped.size() / 2), Kind::None, {}},
      {"gzip signature alone", "\x1f\x8b", Kind::None, {}},
      {"zero byte inside",
       "<urlset><url><loc>http://h.test/1</loc></url>\0<url><loc>x</loc>"s,
       Kind::UrlSet,
       {"http://h.test/1"}},
  };
  for (const Case& c : cases) {
    const TkxSitemapContent content = ReadSitemap(c.body);
    EXPECT_EQ(content.Kind, c.kind) << c.name;
    EXPECT_EQ(content.Locations, c.locations) << c.name;
    // No row reaches a default limit, so Truncated stays false throughout.
    EXPECT_FALSE(content.Truncated) << c.name;
  }
}

TEST(SitemapReaderTest, LimitsBoundTheWork) {
  std::string many = "<urlset>";
  for (int i = 0; i < 5; ++i) many += "<url><loc>http://h.test/" + std::to_string(i) + "</loc></url>";
  many += "</urlset>";

  TkxSitemapLimits limits;
  // Only 3 of the 5 entries are kept, in order, and Truncated reports the cut.
  limits.MaxEntries = 3;
  TkxSitemapContent content = ReadSitemap(many, limits);
  EXPECT_EQ(content.Locations, (Locations{"http://h.test/0", "http://h.test/1", "http://h.test/2"}));
  EXPECT_TRUE(content.Truncated);

  // Past the size limit nothing is read, compressed or not: the inflated size counts.
  limits = TkxSitemapLimits{};
  // One byte under the body size rejects both the plain and the gzip form, because the size
  // counted is after inflation. At exactly the size, all 5 entries come back.
  limits.MaxBytes = many.size() - 1;
  EXPECT_EQ(ReadSitemap(many, limits).Kind, Kind::None);
  EXPECT_EQ(ReadSitemap(test::Gzipped(many), limits).Kind, Kind::None);
  limits.MaxBytes = many.size();
  EXPECT_EQ(ReadSitemap(test::Gzipped(many), limits).Locations.size(), 5u);

  limits = TkxSitemapLimits{};
  limits.MaxLocationLength = std::string("http://h.test/1").size();
  content = ReadSitemap(
      "<urlset><url><loc>http://h.test/1</loc></url><url><loc>http://h.test/22</loc></url>"
      "</urlset>",
      limits);
  EXPECT_EQ(content.Locations, Locations{"http://h.test/1"});
}

// A Sitemap line counts in whichever User-agent group it sits. Its key matches in any case, with
// or without a space after the colon, and a trailing comment and CR are stripped. A repeated
// address is listed once, and an empty value or the key "Sitemaps" gives nothing.
TEST(SitemapReaderTest, RobotsTxtNamesSitemapsForEveryCrawler) {
  const std::string robots =
      "User-agent: otherbot\nDisallow: /\n"
      "Sitemap: http://h.test/a.xml\n"
      "User-agent: *\nDisallow: /tmp/\n"
      "sitemap:http://h.test/b.xml.gz # compressed\r\n"
      "SITEMAP: http://h.test/a.xml\n"
      "Sitemap:\n"
      "Sitemaps: http://h.test/not-a-key.xml\n";
  EXPECT_EQ(RobotsTxtSitemaps(robots), (Locations{"http://h.test/a.xml", "http://h.test/b.xml.gz"}));
  EXPECT_TRUE(RobotsTxtSitemaps("User-agent: *\nDisallow:\n").empty());
}

}  // namespace
}  // namespace velmora
