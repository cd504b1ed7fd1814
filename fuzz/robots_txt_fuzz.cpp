// Arbitrary bytes applied as a robots.txt file, whose rules then judge a few paths as the
// scan's scope does. Besides the sanitizers' checks: every wildcard rule becomes an
// expression that compiles, the count returned is the number of patterns added, plain
// rules never hold a "*", and each blocks the path it names.
//
// The first byte picks the settings (subdirectory prefix, case sensitivity, crawl delay);
// the rest is the file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"
#include "crawler/robots/robots_txt.h"
#include "crawler/scope/clean_link.h"
#include "crawler/scope/link_scope.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

namespace {

TkxWebSiteLinksFetcher_Options RobotsOptions(uint8_t flags) {
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = TkxScannerEngine::HttpSocket;
  options.RootAliases = {"http://example.com/"};
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  options.RobotsFileObey = true;
  options.RobotsFileObey_CrawlDelay = (flags & 1) != 0;
  options.CaseSensitivePaths = (flags & 2) != 0;
  options.ProductName = "Velmora";
  options.UserAgentID = "Mozilla/5.0 (compatible; Velmora/2.3)";
  return options;
}

bool IsBlocked(TkxLinkScope& scope, std::string_view relative) {
  TkxCleanLinkData link;
  link.Internal = true;
  link.RelativePart = std::string(relative);
  return scope.IsRobotsBlocked(link);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view prefix = (flags & 4) != 0 ? "dir/" : "";

  TkxWebSiteLinksFetcher_Options options = RobotsOptions(flags);
  const int patterns = ApplyRobotsTxt(text, prefix, options);
  Check(patterns == static_cast<int>(options.RobotsDisallowPatterns.size()));
  // An empty plain rule is one that covers the whole root ("Disallow: /").
  for (const std::string& path : options.RobotsDisallowPaths) Check(path.find('*') == std::string::npos);
  Check(options.CrawlDelayConnect >= 0);

  std::string compile_error;
  options.OnException = [&](const void*, const std::exception& error) { compile_error = error.what(); };
  TkxLinkScope scope;
  scope.SetOptions(options);
  Check(compile_error.empty());

  // A plain rule blocks the path it names; the others are asked only for not crashing.
  for (const std::string& path : options.RobotsDisallowPaths) Check(IsBlocked(scope, path));
  for (const std::string_view path : {"", "index.html", "dir/a.pdf", "private/", "a?b=c&d=*"}) {
    IsBlocked(scope, path);
  }
  return 0;
}
