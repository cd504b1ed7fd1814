#pragma once

// Which file-name extensions fit a response's content type. A browser that opens the copy
// from disk types every file by its extension: a style sheet named ".html" is ignored, an
// SVG image named ".html" is not drawn, a module script without ".js" is refused.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

enum class TkxContentNaming : uint8_t {
  Unknown,  // no type, or one a browser does not care about: the address decides
  Page,     // HTML: the page-extension setting decides
  Typed,    // only the listed extensions fit
  Loose,    // any extension that does not name a page fits (text/plain, XML)
};

struct TkxContentExtensions {
  TkxContentNaming Naming = TkxContentNaming::Unknown;
  std::string_view Preferred;  // given to a name that does not fit (".css"); "" for Unknown and Page
  std::string_view Accepted;   // Typed: the fitting extensions, each with its dot, comma-separated
  // Typed: extensions of formats a browser tells apart by their bytes (raster images,
  // fonts), which fit as well: a "photo.png" a server sends as WebP still shows.
  std::string_view Family;
};

// `content_type` as a "Content-Type:" value or a content kind's name: letter case and
// parameters ("; charset=…") do not matter.
TkxContentExtensions ContentExtensions(std::string_view content_type);

// True when a file name whose lower-cased extension is `lower_extension` ("" for none)
// fits content of these extensions.
bool ExtensionFits(const TkxContentExtensions& extensions, std::string_view lower_extension);

// The value of the "Content-Type:" line in raw response header text (any letter case),
// or "" when there is none.
std::string ContentTypeOfHeaders(std::string_view headers);

}  // namespace velmora
