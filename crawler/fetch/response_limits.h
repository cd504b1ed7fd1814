#pragma once

// The bounds every web engine puts on one response, from the crawl settings.

#include <cstdint>
#include <string_view>

#include "crawler/fetch/body_sink.h"
#include "crawler/options/crawl_options.h"

namespace velmora {

// The largest body in bytes for a response of `content_type` (0: no limit): a page (text,
// HTML, XML, script, JSON) takes MaxResponseSizePages, anything else MaxResponseSizeFiles.
uint64_t ResponseBodyLimit(const TkxWebSiteLinksFetcher_Options& settings, std::string_view content_type);

// The rules for a body of `content_type`: its limit, and the bound past which it goes to
// a temporary file in the save folder. A page or a Flash movie, both analysed whole in
// memory, is read back from there once complete (without a save folder its file is made
// in the system's temporary folder); anything else is moved into place, or, without a
// save folder, only counted (nothing reads it).
TkxBodyRules ResponseBodyRules(const TkxWebSiteLinksFetcher_Options& settings, std::string_view content_type);

// True once the scan the settings belong to was asked to stop: transfers under way end.
bool TransferStopRequested(const TkxWebSiteLinksFetcher_Options& settings);

}  // namespace velmora
