// Arbitrary bytes read as a sitemap file (plain, or gzip when they begin with its
// signature) and as a robots.txt naming sitemaps. Besides the sanitizers' checks, the
// reader's promises are asserted: no entry without a kind, never more entries than the
// limit, every entry non-empty, trimmed and within the length limit.
//
// The first byte picks the limits; the rest is the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/robots/robots_txt.h"
#include "crawler/robots/sitemap_reader.h"
#include "foundation/ascii_text.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TkxSitemapLimits limits;
  limits.MaxEntries = (flags & 1) != 0 ? 3 : limits.MaxEntries;
  limits.MaxLocationLength = (flags & 2) != 0 ? 16 : limits.MaxLocationLength;
  limits.MaxBytes = (flags & 4) != 0 ? 256 : limits.MaxBytes;

  const TkxSitemapContent content = ReadSitemap(text, limits);
  if (content.Kind == TkxSitemapKind::None) Check(content.Locations.empty() && !content.Truncated);
  Check(content.Locations.size() <= limits.MaxEntries);
  if (content.Truncated) Check(content.Locations.size() == limits.MaxEntries);
  for (const std::string& location : content.Locations) {
    Check(!location.empty() && location.size() <= limits.MaxLocationLength);
    Check(TrimBlanks(location).size() == location.size());
  }

  const std::vector<std::string> named = RobotsTxtSitemaps(text);
  for (auto it = named.begin(); it != named.end(); ++it) {
    Check(!it->empty() && TrimBlanks(*it).size() == it->size());
    Check(std::find(it + 1, named.end(), *it) == named.end());
  }
  return 0;
}
