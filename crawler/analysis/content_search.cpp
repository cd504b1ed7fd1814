/*
 * Chooses which link search reads a file. The lower-cased extension of the address decides first.
 * Only when that extension names no searched kind does the content kind announced by the response
 * decide. Each search whose setting is off falls back to Html. HasResourceSearchExtension runs the
 * same extension test alone and ignores the content kind.
 */
#include "crawler/analysis/content_search.h"

#include <string>

#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// Content kind codes, compared after the top bit of the announced kind is masked off.
constexpr uint8_t kContentKindCss = 3;
constexpr uint8_t kContentKindTextJavascript = 4;
constexpr uint8_t kContentKindApplicationJavascript = 13;
constexpr uint8_t kContentKindApplicationXJavascript = 14;

bool IsManifestName(std::string_view address, const std::string& lower_extension) {
  if (lower_extension == ".webmanifest") return true;
  // A ".json" file counts only when its lower-cased file name ends in "manifest.json". So
  // "site.manifest.json" qualifies and "data.json" does not.
  return lower_extension == ".json" && LowerCase(UriGetFileName(address)).ends_with("manifest.json");
}

// The search the extension names, or none (Html) when it names none.
TkxContentSearch SearchOfExtension(std::string_view address, const std::string& lower,
                                   const TkxWebSiteLinksFetcher_Options& s, bool& named) {
  // named is set before the tests, so every match below reports a named extension even when its
  // setting turns the result into Html. For example, ".css" with SearchLinksJavascript off gives
  // Html, and the content kind is never consulted.
  named = true;
  if (lower == ".css") return s.SearchLinksJavascript ? TkxContentSearch::StyleSheet : TkxContentSearch::Html;
  if (lower == ".js" || lower == ".mjs") {
    return s.SearchLinksJavascriptEx ? TkxContentSearch::Script : TkxContentSearch::Html;
  }
  if (lower == ".swf" || lower == ".swt") {
    return s.SearchLinksFlashSWF ? TkxContentSearch::Flash : TkxContentSearch::Html;
  }
  if (IsManifestName(address, lower)) {
    return s.SearchLinksAllTags ? TkxContentSearch::Manifest : TkxContentSearch::Html;
  }
  named = false;
  return TkxContentSearch::Html;
}

}  // namespace

TkxContentSearch ContentSearchOf(std::string_view address, uint8_t content_kind,
                                 const TkxWebSiteLinksFetcher_Options& s) {
  bool named;
  const TkxContentSearch by_extension = SearchOfExtension(address, LowerCase(UriGetExtension(address)), s, named);
  if (named) return by_extension;
  // The top bit is masked off, so a kind of 0x83 matches the style sheet case just as 0x03 does.
  switch (content_kind & 0x7F) {
    case kContentKindCss:
      if (s.SearchLinksJavascript) return TkxContentSearch::StyleSheet;
      break;
    case kContentKindTextJavascript:
    case kContentKindApplicationJavascript:
    case kContentKindApplicationXJavascript:
      if (s.SearchLinksJavascriptEx) return TkxContentSearch::Script;
      break;
    default:
      break;
  }
  return TkxContentSearch::Html;
}

bool HasResourceSearchExtension(std::string_view address, const TkxWebSiteLinksFetcher_Options& s) {
  bool named;
  // named is ignored here. A matched extension whose setting is off yields Html, which is not a
  // resource search.
  return IsResourceSearch(SearchOfExtension(address, LowerCase(UriGetExtension(address)), s, named));
}

}  // namespace velmora
