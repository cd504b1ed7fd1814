#include "crawler/robots/sitemap_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "crawler/fetch/http_inflate.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "parsing/sgml_doc_reader.h"
#include "parsing/sgml_doc_utilities.h"

namespace velmora {
namespace {

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";

bool IsGzip(std::string_view body) {
  return body.size() >= 2 && static_cast<unsigned char>(body[0]) == 0x1F && static_cast<unsigned char>(body[1]) == 0x8B;
}

// The element's whole name: the document reader ends a tag name at a ":", which XML
// allows inside one ("sm:loc").
std::string_view QualifiedName(std::string_view body, const TkxElementExCore& element) {
  const std::string_view name = TkxSgmlDocReader::ElementName(body, element);
  if (name.empty()) return name;
  const auto start = static_cast<std::size_t>(name.data() - body.data());
  std::size_t end = start + name.size();
  while (end < body.size() && (IsAsciiAlnum(body[end]) || IsInSet(body[end], ".-_:"))) ++end;
  return body.substr(start, end - start);
}

// "sm:LOC" -> "loc": sitemaps may bind the protocol's namespace to a prefix.
std::string LocalName(std::string_view name) {
  if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return AsciiLowerCase(name);
}

// The raw text of a <loc> element as an address.
std::string LocationText(std::string_view raw) {
  raw = TrimBlanks(raw);
  if (raw.starts_with(kCdataOpen)) {
    raw.remove_prefix(kCdataOpen.size());
    if (const std::size_t close = raw.find(kCdataClose); close != std::string_view::npos) raw = raw.substr(0, close);
    return std::string(TrimBlanks(raw));
  }
  static const uint8_t utf8 = CharsetCode("utf-8");
  const std::string decoded = TkxSgmlDocUtilities::DecodeEntities(raw, utf8);
  return std::string(TrimBlanks(decoded));
}

}  // namespace

TkxSitemapContent ReadSitemap(std::string_view body, const TkxSitemapLimits& limits) {
  TkxSitemapContent content;
  // Offsets of the document reader are 32-bit.
  const std::size_t max_bytes =
      std::min<std::size_t>(limits.MaxBytes, static_cast<std::size_t>(std::numeric_limits<int32_t>::max()));
  std::string inflated;
  if (IsGzip(body)) {
    inflated.assign(body);
    if (InflateBody("gzip", inflated, max_bytes) != TkxInflateResult::Done) return content;
    body = inflated;
  }
  if (body.size() > max_bytes) return content;

  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(body, element);
  int32_t position = 0;
  // Set after a <loc> start tag: the text up to the next tag is its address.
  int32_t location_start = -1;
  for (;;) {
    TkxSgmlDocReader::ReadElement(body, position, element);
    if (element.Result.ElementStart < 0) break;
    position = element.Result.Cursor;
    const TkxElementKind kind = element.Kind;
    if (kind != TkxElementKind::ekStartTag && kind != TkxElementKind::ekEndTag) continue;
    if (location_start >= 0) {
      const auto end = static_cast<std::size_t>(element.Result.ElementStart);
      std::string location = LocationText(
          body.substr(static_cast<std::size_t>(location_start), end - static_cast<std::size_t>(location_start)));
      location_start = -1;
      if (!location.empty() && location.size() <= limits.MaxLocationLength) {
        content.Locations.push_back(std::move(location));
      }
    }
    if (kind != TkxElementKind::ekStartTag) continue;
    const std::string name = LocalName(QualifiedName(body, element));
    if (content.Kind == TkxSitemapKind::None) {
      // The root element names the kind; any other first element is no sitemap.
      if (name == "urlset") {
        content.Kind = TkxSitemapKind::UrlSet;
      } else if (name == "sitemapindex") {
        content.Kind = TkxSitemapKind::Index;
      } else {
        return content;
      }
      continue;
    }
    if (name != "loc" || element.CloseStyle == kCloseStyleSlash) continue;
    if (content.Locations.size() >= limits.MaxEntries) {
      content.Truncated = true;
      break;
    }
    location_start = position;
  }
  return content;
}

}  // namespace velmora
