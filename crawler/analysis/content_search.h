#pragma once

// Which link search reads a file: style sheets, scripts, web app manifests and Flash
// movies have searches of their own, everything else is read as HTML. The analysis and
// the link conversion of saved files decide by this one function, so a file's links are
// rewritten by the same search that found them.

#include <cstdint>
#include <string_view>

#include "crawler/options/crawl_options.h"

namespace velmora {

enum class TkxContentSearch : uint8_t {
  Html,
  StyleSheet,
  Script,
  Manifest,  // a web app manifest: the icons it names
  Flash,
};

// By the address's extension where it names a searched kind (".css", ".js", ".mjs",
// ".swf", ".webmanifest" or a "…manifest.json" name), else by the content kind the
// response announced (a font host's style sheet at "/css2?family=…" is text/css). A
// search whose setting is off (SearchLinksJavascript for style sheets,
// SearchLinksJavascriptEx for script files, SearchLinksFlashSWF, SearchLinksAllTags for
// manifests) leaves the file to the HTML search, as before.
TkxContentSearch ContentSearchOf(std::string_view address, uint8_t content_kind,
                                 const TkxWebSiteLinksFetcher_Options& settings);

// A file that a page uses and that uses files in turn: a style sheet, a script or a
// manifest. Such a file is read for its own resources whatever its host; a page of
// another host is never read.
inline bool IsResourceSearch(TkxContentSearch search) {
  return search == TkxContentSearch::StyleSheet || search == TkxContentSearch::Script ||
         search == TkxContentSearch::Manifest;
}

// Whether the address's extension alone names one of those searches (whatever the
// analysis extension list says, as for ".css" and ".js").
bool HasResourceSearchExtension(std::string_view address, const TkxWebSiteLinksFetcher_Options& settings);

}  // namespace velmora
