#pragma once

// The settings the crawl drivers share: a whole-site crawl of one web root with GET
// requests only, no retries, and fragments cut as a new project has it.

#include <string>

#include "crawler/options/crawl_options.h"

namespace velmora {

inline TkxWebSiteLinksFetcher_Options WebCrawlDriverOptions(const std::string& root, int connections) {
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.MaxConnections = connections;
  options.UserAgentID = "velmora-bench";
  options.PathDelimiter = "/";
  options.RootAliases = {root};
  options.StartPaths = {root};
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.AllowRedirects = true;
  options.ConnectUsePersistent = true;
  options.ConnectUseGetNoHead = true;
  options.ConnectTryCount = 1;
  options.ConnectTryWait = 0;
  // "page.html#part" is the page, not an address of its own.
  options.CutoutLinksPageRelativePartInternal = true;
  return options;
}

}  // namespace velmora
