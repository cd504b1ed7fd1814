// The sitemap and CSV exports over hand-made records: which pages a sitemap lists, how
// addresses are escaped, the split into parts with an index (checked against the
// protocol's schemas), and RFC 4180 quoting.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "crawler/options/crawl_state.h"
#include "foundation/code_tables.h"
#include "project/csv_export.h"
#include "project/export_records.h"
#include "project/sitemap_export.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "tests/project/sitemap_checks.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

constexpr const char* kRoot = "http://shop.example/";

// Owns hand-made records and hands out plain pointers to them, as the exporters take them.
class Records {
 public:
  // Each record sits behind its own unique_ptr, so the returned reference stays valid when later
  // Adds grow the vector; the sitemap test keeps such references across Adds. The code is stored
  // as its index and the kind as its content code.
  TkxUriInfo& Add(const std::string& relative, int code = 200, std::string_view kind = "text/html",
                  CrawlStateWord state = 0) {
    records_.push_back(std::make_unique<TkxUriInfo>());
    TkxUriInfo& r = *records_.back();
    r.SetPath(kRoot, relative);
    r.ResponseCode = ResponseCodeToIndex(code);
    r.MimeCode = ContentKindCode(kind);
    r.CrawlState = state;
    return r;
  }
  std::vector<const TkxUriInfo*> All() const {
    std::vector<const TkxUriInfo*> all;
    for (const auto& r : records_) all.push_back(r.get());
    return all;
  }

 private:
  std::vector<std::unique_ptr<TkxUriInfo>> records_;
};

TEST(SitemapExport, ListsOnlyIndexableInternalPages) {
  Records records;
  records.Add("");
  records.Add("about.html");
  records.Add("css/site.css", 200, "text/css");
  records.Add("gone.html", 404);
  records.Add("old.html", 301);
  // A negative response code, like the 404 and 301 above, keeps the page out of the sitemap.
  records.Add("canonical-elsewhere.html", -8);
  records.Add("private/a.html", 200, "text/html", kCrawlStateRobotsBlocked);
  records.Add("draft.html", 200, "text/html", kCrawlStateMetaNoIndex);
  records.Add("filtered.html", 200, "text/html", kCrawlStateNotOutput);
  // A record whose extension's RedirectedTo points back at itself is listed.
  TkxUriInfo& self = records.Add("self-canonical.html", 200, "text/html", kCrawlStateCanonicalSeen);
  self.Extension = new UriInfoExtension;
  self.Extension->RedirectedTo = &self;
  // The same flag with RedirectedTo pointing at another record keeps this page out.
  TkxUriInfo& elsewhere = records.Add("print.html", 200, "text/html", kCrawlStateCanonicalSeen);
  elsewhere.Extension = new UriInfoExtension;
  elsewhere.Extension->RedirectedTo = &self;
  // Without a content type a page is listed only if it is flagged kCrawlStatePageLike; no-type.bin
  // below is not.
  records.Add("no-type.php", 200, "", kCrawlStatePageLike);
  records.Add("no-type.bin", 200, "");
  records.Add("x" + std::string(2100, 'a') + ".html");  // beyond the protocol's 2,048 characters
  std::size_t listed = 0;
  // listed receives the number of addresses written: 4 here, matching expected.
  const auto files = BuildSitemapFiles(records.All(), "sitemap.xml", {}, &listed);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].Name, "sitemap.xml");
  const std::vector<std::string> expected = {"http://shop.example/", "http://shop.example/about.html",
                                             "http://shop.example/self-canonical.html",
                                             "http://shop.example/no-type.php"};
  EXPECT_EQ(SitemapLocations(files[0].Content), expected);
  EXPECT_EQ(listed, expected.size());
}

TEST(SitemapExport, EscapesAddressesAndMapsScores) {
  EXPECT_EQ(SitemapLocation("http://h.example/a b/caf\xC3\xA9.html?x=1&y='2'"),
            "http://h.example/a%20b/caf%C3%A9.html?x=1&amp;y=&apos;2&apos;");
  // Each of < " { | } > is percent-encoded, while the ampersand and quotes in the first case
  // become XML entities instead.
  EXPECT_EQ(SitemapLocation("http://h.example/<\"{|}>"), "http://h.example/%3C%22%7B%7C%7D%3E");
  // Percent escapes already in the address stay as they are.
  EXPECT_EQ(SitemapLocation("http://h.example/%C3%A9"), "http://h.example/%C3%A9");

  // At these points, 8 and above give daily, 5 to 7.9 weekly, 2 monthly, and below 2 yearly.
  const std::pair<float, std::string_view> frequencies[] = {
      {10, "daily"}, {8, "daily"}, {7.9f, "weekly"}, {5, "weekly"}, {2, "monthly"}, {1.9f, "yearly"}, {0, "yearly"}};
  for (const auto& [score, text] : frequencies) EXPECT_EQ(SitemapChangeFrequency(score), text) << score;
  // The priority is the score divided by ten, rounded to one decimal and clamped to 0.0..1.0: 7.4
  // gives 0.7, 7.5 gives 0.8, -1 gives 0.0 and 12 gives 1.0.
  const std::pair<float, std::string> priorities[] = {{10, "1.0"}, {7.4f, "0.7"}, {7.5f, "0.8"},
                                                      {0, "0.0"},  {-1, "0.0"},   {12, "1.0"}};
  for (const auto& [score, text] : priorities) EXPECT_EQ(SitemapPriority(score), text) << score;

  Records records;
  TkxUriInfo& page = records.Add("dated.html");
  page.LastModified = 45000.5;  // 15 Mar 2023, noon local time
  page.ChangeFreqScoreScaled = 6;
  page.ImportanceScoreScaled = 3;
  const std::string xml = BuildSitemapFiles(records.All(), "s.xml", {})[0].Content;
  // lastmod is written in UTC from a local time, so depending on the machine's zone the date may
  // be the 14th or the 15th.
  EXPECT_TRUE(std::regex_search(xml, std::regex("<lastmod>2023-03-1[45]T[0-9:]{8}Z</lastmod>"))) << xml;
  // Score 6 falls in the weekly band, and importance 3 divided by ten gives priority 0.3.
  EXPECT_NE(xml.find("<changefreq>weekly</changefreq><priority>0.3</priority>"), std::string::npos) << xml;
}

TEST(SitemapExport, SplitsAtTheLimitsIntoPartsWithAnIndexThatValidate) {
  Records records;
  for (int i = 0; i < 7; ++i) records.Add("page" + std::to_string(i) + ".html");
  // One run splits by address count (3 per part, so 7 pages give parts of 3, 3 and 1), the other
  // by size (400 bytes per part). Either way at least three parts result.
  for (const TSitemapLimits limits : {TSitemapLimits{3, 50 * 1024 * 1024}, TSitemapLimits{50000, 400}}) {
    SCOPED_TRACE(limits.MaxAddresses);
    test::TempDir dir;
    std::size_t listed = 0;
    // An empty string means success. When split, sitemap.xml becomes an index of the parts, which
    // must validate against the index schema.
    ASSERT_EQ(ExportSitemap(records.All(), dir.path() / "sitemap.xml", limits, listed), "");
    EXPECT_EQ(listed, 7u);
    const std::vector<std::string> index = SitemapLocations(dir.Read("sitemap.xml"));
    ASSERT_GE(index.size(), 3u);
    EXPECT_TRUE(SitemapValidates(dir.path() / "sitemap.xml", "siteindex.xsd"));
    std::vector<std::string> pages;
    for (std::size_t part = 1; part <= index.size(); ++part) {
      const std::string name = "sitemap-" + std::to_string(part) + ".xml";
      // Parts are named sitemap-N.xml, numbered from 1 in index order, and addressed under the
      // site's root.
      EXPECT_EQ(index[part - 1], kRoot + name);
      const std::string content = dir.Read(name);
      EXPECT_LE(SitemapLocations(content).size(), limits.MaxAddresses);
      EXPECT_LE(content.size(), limits.MaxBytes);
      EXPECT_TRUE(SitemapValidates(dir.path() / name, "sitemap.xsd")) << content;
      for (const std::string& loc : SitemapLocations(content)) pages.push_back(loc);
    }
    // Every page lands in exactly one part, and the split keeps the records' order.
    EXPECT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages.front(), std::string(kRoot) + "page0.html");
    EXPECT_EQ(pages.back(), std::string(kRoot) + "page6.html");
  }
}

TEST(SitemapExport, NothingToListWritesNoFile) {
  Records records;
  records.Add("gone.html", 404);
  test::TempDir dir;
  // listed starts at 1 so the check below shows it is reset to 0, not merely left alone.
  std::size_t listed = 1;
  // With nothing to list, the exporter returns a non-empty message and creates no file.
  EXPECT_NE(ExportSitemap(records.All(), dir.path() / "sitemap.xml", {}, listed), "");
  EXPECT_EQ(listed, 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "sitemap.xml"));
}

// A field is quoted only if it holds a comma, a double quote, CR or LF; inner quotes are doubled.
// Empty and UTF-8 text pass through unquoted.
TEST(CsvExport, QuotesFieldsAsRfc4180) {
  const std::pair<std::string, std::string> fields[] = {{"plain", "plain"},
                                                        {"", ""},
                                                        {"a,b", "\"a,b\""},
                                                        {"say \"hi\"", "\"say \"\"hi\"\"\""},
                                                        {"two\r\nlines", "\"two\r\nlines\""},
                                                        {"line\nfeed", "\"line\nfeed\""},
                                                        {"caf\xC3\xA9", "caf\xC3\xA9"}};
  for (const auto& [text, quoted] : fields) EXPECT_EQ(CsvField(text), quoted) << text;

  Records records;
  TkxUriInfo& page = records.Add("a.html");
  page.SetTitle("Lamps, \"brass\"");
  page.SizeExpected = 1234;
  page.LinkedTotal = 3;
  page.LinksTotal = 4;
  page.LinksTotalExtern = 2;
  page.ImportanceScoreScaled = 7.25f;
  // A size of -1 leaves the size column empty, as in the second expected row.
  records.Add("missing.html", 404).SizeExpected = -1;
  const std::string csv = RecordsCsv(records.All(), {});
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "address,scope,response code,response,content type,charset,language,size,last modified,title,"
            "description,importance,change frequency,links in,links out");
  // links out is 6, the sum of LinksTotal 4 and LinksTotalExtern 2. Importance and change
  // frequency are printed with two decimals, and the title is quoted because it holds a comma and
  // quotes.
  EXPECT_NE(csv.find("\r\nhttp://shop.example/a.html,internal,200,OK,text/html,,,1234,,\"Lamps, \"\"brass\"\"\",,"
                     "7.25,0.00,3,6\r\n"),
            std::string::npos)
      << csv;
  // The response column carries the code's text, "Not Found" for 404.
  EXPECT_NE(csv.find("\r\nhttp://shop.example/missing.html,internal,404,Not Found,text/html,,,,,,,0.00,0.00,0,0\r\n"),
            std::string::npos)
      << csv;
}

TEST(CsvExport, RenderNotesAddFourColumnsToTheirPages) {
  Records records;
  records.Add("app.html");
  records.Add("busy.html");
  records.Add("data.json", 200, "application/json");
  // Each note is matched to its record by full address. It gives rendered (written as 1 or 0), the
  // failure text, the count shown under "only render found", and the time in ms.
  const std::vector<TkxRenderNote> notes = {
      {std::string(kRoot) + "app.html", true, "", 4, 812},
      {std::string(kRoot) + "busy.html", false, "the page did not settle within 10000 ms", 0, 10040},
  };
  const std::string csv = RecordsCsv(records.All(), {}, notes);
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "address,scope,response code,response,content type,charset,language,size,last modified,title,"
            "description,importance,change frequency,links in,links out,rendered,render failure,only render found,"
            "render ms");
  const std::pair<std::string, std::string> rows[] = {
      {"app.html", ",0,0,1,,4,812\r\n"},
      {"busy.html", ",0,0,0,the page did not settle within 10000 ms,0,10040\r\n"},
      {"data.json", ",0,0,,,,\r\n"},  // not rendered: the four fields stay empty
  };
  for (const auto& [page, tail] : rows) {
    // Each row is cut from its address up to and including its CRLF, and only its last columns are
    // compared.
    const std::size_t row = csv.find(std::string(kRoot) + page + ",");
    ASSERT_NE(row, std::string::npos) << page;
    EXPECT_TRUE(csv.substr(row, csv.find("\r\n", row) + 2 - row).ends_with(tail)) << csv.substr(row);
  }
}

}  // namespace
}  // namespace velmora
