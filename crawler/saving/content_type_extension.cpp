/*
 * Maps a response's content type to the file-name extensions its saved copy may carry, and tests a
 * lower-cased extension against that mapping. ContentExtensions drops parameters and letter case,
 * then sorts the type into a naming class. HTML types get page naming. Types in the fixed table
 * get their accepted list, plus a family list for raster images and fonts. Plain text and XML take
 * any extension that is not a page's. ExtensionFits then reads the result according to that class,
 * scanning the comma-separated views the table holds.
 */
#include "crawler/saving/content_type_extension.h"

#include <array>

#include "crawler/fetch/header_parser.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"

namespace velmora {

namespace {

// Lower-case extensions with their dots, matched whole by InList; any raster image type accepts
// all of them, so a ".jpg" name fits "image/webp".
constexpr std::string_view kRasterImages = ".png,.apng,.gif,.jpg,.jpeg,.jpe,.jfif,.webp,.avif,.bmp,.ico,.tif,.tiff";
constexpr std::string_view kFonts = ".woff2,.woff,.ttf,.otf,.eot";

struct TypeEntry {
  std::string_view Type;
  std::string_view Accepted;  // the first is the one a name is given
};

// Each comma-separated entry is compared whole, so ".jp" does not match ".jpg,.jpeg"; an empty
// list matches nothing.
bool InList(std::string_view list, std::string_view lower_extension) {
  for (std::size_t start = 0; start < list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == lower_extension) return true;
    start = end + 1;
  }
  return false;
}

// Any type containing "font" gets the font list, "application/vnd.ms-fontobject" included; any
// image type but SVG gets the raster list; every other type gets an empty family.
std::string_view FamilyOf(std::string_view type) {
  if (type.find("font") != std::string_view::npos) return kFonts;
  if (type.starts_with("image/") && type != "image/svg+xml") return kRasterImages;
  return {};
}

// Types whose files a browser reads by their extension, with the extensions they go by.
constexpr std::array<TypeEntry, 48> kTyped = {{
    {"text/css", ".css"},
    {"text/javascript", ".js,.mjs,.cjs"},
    {"application/javascript", ".js,.mjs,.cjs"},
    {"application/x-javascript", ".js,.mjs,.cjs"},
    {"application/ecmascript", ".js,.mjs"},
    {"text/ecmascript", ".js,.mjs"},
    {"application/json", ".json,.map"},
    {"text/json", ".json,.map"},
    {"application/manifest+json", ".webmanifest,.json"},
    {"application/ld+json", ".jsonld,.json"},
    {"application/wasm", ".wasm"},
    {"image/svg+xml", ".svg,.svgz"},
    {"image/png", ".png"},
    {"image/apng", ".png,.apng"},
    {"image/gif", ".gif"},
    {"image/jpeg", ".jpg,.jpeg,.jpe,.jfif"},
    {"image/pjpeg", ".jpg,.jpeg"},
    {"image/webp", ".webp"},
    {"image/avif", ".avif"},
    {"image/bmp", ".bmp"},
    {"image/tiff", ".tif,.tiff"},
    {"image/x-icon", ".ico"},
    {"image/vnd.microsoft.icon", ".ico"},
    {"font/woff2", ".woff2"},
    {"font/woff", ".woff"},
    {"font/ttf", ".ttf"},
    {"font/otf", ".otf"},
    {"application/font-woff2", ".woff2"},
    {"application/font-woff", ".woff"},
    {"application/x-font-woff", ".woff"},
    {"application/x-font-ttf", ".ttf"},
    {"application/x-font-otf", ".otf"},
    {"application/vnd.ms-fontobject", ".eot"},
    {"application/pdf", ".pdf"},
    {"application/zip", ".zip"},
    {"application/x-shockwave-flash", ".swf,.swt"},
    {"video/mp4", ".mp4,.m4v"},
    {"video/webm", ".webm"},
    {"video/ogg", ".ogv,.ogg"},
    {"video/quicktime", ".mov,.qt"},
    {"audio/mpeg", ".mp3,.mpga"},
    {"audio/mp4", ".m4a,.mp4"},
    {"audio/ogg", ".ogg,.oga,.opus"},
    {"audio/opus", ".opus,.ogg"},
    {"audio/wav", ".wav"},
    {"audio/webm", ".weba,.webm"},
    {"audio/flac", ".flac"},
    {"text/vtt", ".vtt"},
}};

// image/svg+xml and application/xhtml+xml also end in "+xml", but they are caught earlier, by the
// table and the page test.
bool IsXmlType(std::string_view type) {
  return type == "text/xml" || type == "application/xml" || type.ends_with("+xml");
}

}  // namespace

TkxContentExtensions ContentExtensions(std::string_view content_type) {
  // Cuts at the first ';' so "Text/CSS; charset=utf-8" becomes "text/css"; without a ';' find
  // gives npos and substr keeps the whole value.
  const std::string type = AsciiLowerCase(TrimBlanks(content_type.substr(0, content_type.find(';'))));
  if (type == "text/html" || type == "application/xhtml+xml") return {TkxContentNaming::Page, {}, {}, {}};
  for (const TypeEntry& entry : kTyped) {
    // The preferred extension is the first accepted one: ".js" for "text/javascript" with
    // ".js,.mjs,.cjs".
    if (entry.Type == type) {
      return {TkxContentNaming::Typed, entry.Accepted.substr(0, entry.Accepted.find(',')), entry.Accepted,
              FamilyOf(type)};
    }
  }
  if (type == "text/plain") return {TkxContentNaming::Loose, ".txt", {}, {}};
  if (IsXmlType(type)) return {TkxContentNaming::Loose, ".xml", {}, {}};
  // Any other type, an empty one included, is Unknown.
  return {};
}

bool ExtensionFits(const TkxContentExtensions& extensions, std::string_view lower_extension) {
  switch (extensions.Naming) {
    case TkxContentNaming::Typed:
      // E.g. "image/webp" with ".png": not in ".webp", but in the raster family, so it fits.
      return InList(extensions.Accepted, lower_extension) || InList(extensions.Family, lower_extension);
    case TkxContentNaming::Loose:
      // The extension must hold more than its dot, so "" for no extension fails; without its dot,
      // it must not be one IsPageExtension reports.
      return lower_extension.size() > 1 && !IsPageExtension(lower_extension.substr(1));
    // Page and Unknown accept every extension here.
    default:
      return true;
  }
}

std::string ContentTypeOfHeaders(std::string_view headers) {
  return HeaderValueOf(headers, "Content-Type");
}

}  // namespace velmora
