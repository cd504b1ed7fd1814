#pragma once

// The XML sitemap (sitemaps.org protocol 0.9) of a scanned site's internal pages.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TkxUriInfo;

// The protocol's bounds of one sitemap file; tests set small ones.
struct TSitemapLimits {
  std::size_t MaxAddresses = 50000;
  std::size_t MaxBytes = 50 * 1024 * 1024;
};

// A page the sitemap lists: answered 200, an HTML page, not marked noindex, not
// disallowed by robots.txt, not left out by an output filter, and without a canonical
// link to another page. A scan that read robots.txt marks every address its rules
// disallow, obeyed or not; canonical links are known only when the project obeys them
// (RobotsLinkObeyCanonical): the scan then records one as a redirect.
bool SitemapListsRecord(const TkxUriInfo& record);

// The values of one <url>: the address escaped for the protocol (RFC 3986 escapes for
// bytes outside printable ASCII and for the characters URIs do not allow, then the five
// XML entities), and the mappings --help states.
std::string SitemapLocation(std::string_view address);
std::string_view SitemapChangeFrequency(float change_score);
std::string SitemapPriority(float importance_score);

struct TSitemapFile {
  std::string Name;  // a file name without folder
  std::string Content;
};

// The files of the sitemap of `records` (internal records, in order) named `file_name`:
// one <urlset> file, or, beyond the limits, the parts "<stem>-1<ext>", ... followed by
// the <sitemapindex> named `file_name`, whose <loc>s put the parts below the first
// listed page's root address. Records the sitemap does not list, or whose escaped
// address is longer than the protocol's 2,048 characters, are left out; no file when no
// record is listed. `listed` (may be null) gets the number of pages listed.
std::vector<TSitemapFile> BuildSitemapFiles(const std::vector<const TkxUriInfo*>& records, const std::string& file_name,
                                            const TSitemapLimits& limits, std::size_t* listed = nullptr);

// Writes the files of BuildSitemapFiles beside `file`, each atomically. Returns the
// problem, or an empty text when every file was written; `addresses` gets the number of
// pages listed.
std::string ExportSitemap(const std::vector<const TkxUriInfo*>& records, const std::filesystem::path& file,
                          const TSitemapLimits& limits, std::size_t& addresses);

}  // namespace velmora
