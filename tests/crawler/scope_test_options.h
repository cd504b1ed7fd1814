#pragma once

// Settings and clean data shared by the scope, link cleaning and robots.txt tests.

#include <string>

#include "crawler/options/crawl_options.h"
#include "crawler/scope/clean_link.h"
#include "tests/crawler/minimal_settings.h"

namespace velmora::test {

// A web root scan without depth limits, before preparation.
inline TkxWebSiteLinksFetcher_Options WebScopeOptions(std::string root = "http://example.com/") {
  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.RootAliases = {std::move(root)};
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  return options;
}

// Clean data of an internal address with the given relative part (or external).
inline TkxCleanLinkData LinkWithRelativePart(std::string relative, bool internal = true) {
  TkxCleanLinkData data;
  data.Internal = internal;
  data.External = !internal;
  data.RelativePart = std::move(relative);
  return data;
}

}  // namespace velmora::test
