/*
 * Builds sitemaps.org XML sitemaps from crawled records. SitemapListsRecord picks the pages, and
 * UrlElement turns each into a <url> with an escaped location, an optional date, a change
 * frequency and a priority. BuildSitemapFiles packs the elements into <urlset> parts under the
 * address and byte limits and appends a <sitemapindex> when more than one part results.
 * ExportSitemap writes every file beside the target; all content is built in memory before any
 * write.
 */
#include "project/sitemap_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "crawler/options/crawl_state.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/ini_file.h"
#include "project/export_records.h"
#include "sitedata/data_file_values.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

// Checked against the escaped location, after percent and XML escaping, so escapes count toward
// the bound.
constexpr std::size_t kMaxLocationLength = 2048;
constexpr std::string_view kUrlsetHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view kUrlsetTail = "</urlset>\n";
constexpr std::string_view kIndexHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
constexpr std::string_view kIndexTail = "</sitemapindex>\n";

// Decided by the content kind's name, so both HTML and XHTML pages count.
bool IsHtmlKind(uint8_t mime_code) {
  const std::string_view kind = ContentKindName(mime_code);
  return kind == "text/html" || kind == "application/xhtml+xml";
}

// The <url> element of a listed record, or empty when its address is too long.
std::string UrlElement(const TkxUriInfo& record) {
  const std::string location = SitemapLocation(record.GetFullAddress());
  if (location.size() > kMaxLocationLength) return {};
  std::string element = "<url><loc>" + location + "</loc>";
  // An empty result means the record has no usable date, and <lastmod> is left out.
  if (const std::string modified = W3cDateTimeUtc(record.LastModified); !modified.empty()) {
    element += "<lastmod>" + modified + "</lastmod>";
  }
  element += "<changefreq>" + std::string(SitemapChangeFrequency(record.ChangeFreqScoreScaled)) + "</changefreq>";
  element += "<priority>" + SitemapPriority(record.ImportanceScoreScaled) + "</priority></url>\n";
  return element;
}

// "sitemap.xml" -> "sitemap-3.xml"; a name without extension gets "-3".
std::string PartName(const std::string& file_name, std::size_t number) {
  // Only the last dot splits the extension, so "sitemap.xml.gz" with 3 gives "sitemap.xml-3.gz".
  const std::filesystem::path name(file_name);
  return name.stem().string() + "-" + std::to_string(number) + name.extension().string();
}

}  // namespace

bool SitemapListsRecord(const TkxUriInfo& record) {
  const CrawlStateWord state = record.CrawlState;
  // Only a 200 answer is listed; redirects and error pages never are.
  if (record.ResponseCode != ResponseCodeToIndex(200)) return false;
  if (state & (kCrawlStateRobotsBlocked | kCrawlStateMetaNoIndex | kCrawlStateNotOutput)) return false;
  // A canonical link to another page, recorded as a redirect relation.
  if ((state & kCrawlStateCanonicalSeen) && record.Extension != nullptr && record.Extension->RedirectedTo != nullptr &&
      record.Extension->RedirectedTo != &record) {
    return false;
  }
  // The content kind decides once the server named one; the address's look otherwise.
  return record.MimeCode != 0 ? IsHtmlKind(record.MimeCode) : (state & kCrawlStatePageLike) != 0;
}

std::string SitemapLocation(std::string_view address) {
  // Kept as-is: printable ASCII other than space and the quoted characters. Every other byte is
  // percent-encoded before the XML escaping below.
  const std::string escaped = PercentEncodeExcept(address, [](unsigned char byte) {
    return byte > 0x20 && byte < 0x7F &&
           std::string_view("\"<>\\^`{|}").find(static_cast<char>(byte)) == std::string_view::npos;
  });
  std::string location;
  AppendXmlText(location, escaped, true);
  return location;
}

std::string_view SitemapChangeFrequency(float change_score) {
  // Thresholds on the change score: 8 and above gives daily, 5 up to 8 weekly, 2 up to 5 monthly;
  // so 4.9 gives monthly.
  if (change_score >= 8) return "daily";
  if (change_score >= 5) return "weekly";
  if (change_score >= 2) return "monthly";
  return "yearly";
}

std::string SitemapPriority(float importance_score) {
  // The score is read in tenths: 7.4 rounds to 7 and gives "0.7", while scores below 0 or above 10
  // are held to "0.0" and "1.0".
  const double tenths = std::clamp(std::round(static_cast<double>(importance_score)), 0.0, 10.0);
  char text[8];
  std::snprintf(text, sizeof text, "%.1f", tenths / 10.0);
  return text;
}

std::vector<TSitemapFile> BuildSitemapFiles(const std::vector<const TkxUriInfo*>& records, const std::string& file_name,
                                            const TSitemapLimits& limits, std::size_t* listed) {
  std::vector<TSitemapFile> parts;
  std::string root;
  std::size_t in_part = 0;
  std::size_t count = 0;
  for (const TkxUriInfo* record : records) {
    if (!SitemapListsRecord(*record)) continue;
    const std::string element = UrlElement(*record);
    if (element.empty()) continue;
    // Only the first listed page's root is kept; every index <loc> uses it.
    if (root.empty()) root = std::string(record->GetPathRoot());
    // Every part holds at least one page, however small the limits.
    if (parts.empty() || in_part >= limits.MaxAddresses ||
        (in_part > 0 && parts.back().Content.size() + element.size() + kUrlsetTail.size() > limits.MaxBytes)) {
      parts.push_back({PartName(file_name, parts.size() + 1), std::string(kUrlsetHead)});
      in_part = 0;
    }
    parts.back().Content += element;
    ++in_part;
    ++count;
  }
  // Counts only elements actually placed, after the filters and the length check.
  if (listed != nullptr) *listed = count;
  // The closing tag goes on last; the byte check above already reserved room for it.
  for (TSitemapFile& part : parts) part.Content += kUrlsetTail;
  // A single part takes `file_name` itself in place of its "-1" name, and no index is built.
  if (parts.size() == 1) {
    parts.front().Name = file_name;
    return parts;
  }
  // No page was listed: no file at all, which ExportSitemap reports as a problem.
  if (parts.empty()) return parts;
  TSitemapFile index{file_name, std::string(kIndexHead)};
  for (const TSitemapFile& part : parts) {
    // The root and the part name are joined as they stand, with no separator added.
    index.Content += "<sitemap><loc>" + SitemapLocation(root + part.Name) + "</loc></sitemap>\n";
  }
  index.Content += kIndexTail;
  // The index goes last in the list, so it is written after every part.
  parts.push_back(std::move(index));
  return parts;
}

std::string ExportSitemap(const std::vector<const TkxUriInfo*>& records, const std::filesystem::path& file,
                          const TSitemapLimits& limits, std::size_t& addresses) {
  const std::vector<TSitemapFile> files = BuildSitemapFiles(records, file.filename().string(), limits, &addresses);
  // Nothing is written when no page qualifies.
  if (files.empty()) return "no page qualifies for the sitemap; '" + file.string() + "' was not written";
  for (const TSitemapFile& sitemap : files) {
    const std::filesystem::path path = file.parent_path() / sitemap.Name;
    // Stops at the first failed write; files written before it stay on disk.
    if (!WriteFileAtomically(path, sitemap.Content)) return "cannot write '" + path.string() + "'";
  }
  return {};
}

}  // namespace velmora
