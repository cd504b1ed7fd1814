#pragma once

// XML sitemaps (sitemaps.org protocol 0.9) read as a source of addresses: the <loc>
// entries of a <urlset> or a <sitemapindex>, plain or gzip-compressed. Fetching and
// choosing which sitemaps to read is the session's job; everything here is pure text work
// and never fails: broken XML yields the entries read before the damage, or none.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The bounds of reading one sitemap file. The protocol's own: 50,000 entries and 50 MB
// (uncompressed) per file, and no address over 2,048 characters.
struct TkxSitemapLimits {
  std::size_t MaxBytes = 50 * 1024 * 1024;
  std::size_t MaxEntries = 50000;
  std::size_t MaxLocationLength = 2048;
};

enum class TkxSitemapKind : unsigned char {
  None,    // no sitemap: not XML of either kind, broken gzip, or past MaxBytes
  UrlSet,  // <urlset>: its entries are pages
  Index,   // <sitemapindex>: its entries are further sitemaps
};

struct TkxSitemapContent {
  TkxSitemapKind Kind = TkxSitemapKind::None;
  // The <loc> texts in document order: references decoded, a CDATA section unwrapped,
  // blanks trimmed; empty ones and ones over MaxLocationLength left out.
  std::vector<std::string> Locations;
  bool Truncated = false;  // more entries than MaxEntries; the first ones are kept
};

// Reads one sitemap file as it came from the server. A body that begins with the gzip
// signature is inflated first (".xml.gz" files are served as they are, not with a
// Content-Encoding). The root element decides the kind; element names are compared
// without regard to case and without a namespace prefix ("sm:loc" is "loc").
TkxSitemapContent ReadSitemap(std::string_view body, const TkxSitemapLimits& limits = {});

}  // namespace velmora
