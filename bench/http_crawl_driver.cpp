// Crawls one web address with the built-in engine and prints what it found and how
// long it took, for bench/http_crawl_bench.sh.
//   http_crawl_driver <root address> [connections] [http|http_wininet]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/web_crawl_driver_options.h"
#include "crawler/session/crawl_session.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

int main(int argc, char** argv) {
  using namespace velmora;
  // Without a root address the driver prints its usage and exits with 2.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <root address> [connections] [http|http_wininet]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  // Seven connections when none are given; a non-numeric argument becomes 0 through atoi.
  TkxWebSiteLinksFetcher_Options options = WebCrawlDriverOptions(root, argc > 2 ? std::atoi(argv[2]) : 7);
  // Only the exact word "http_wininet" switches the engine; any other third argument keeps the
  // engine the options set.
  if (argc > 3 && std::string(argv[3]) == "http_wininet") options.ScannerEngine = TkxScannerEngine::HttpSystem;
  options.AllowCookies = true;
  // The time covers creating the session and setting its options as well as the crawl, up to the
  // return of StartFetch.
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<TkxCrawlSession> session = MakeCrawlSession();
  session->SetOptions(options);
  session->StartFetch(false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const TkxUriList& list = session->InternalList();
  int ok = 0;
  // Only records whose response index maps back to 200 count as ok, and pages per second uses that
  // count, 0 when no time elapsed.
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (ResponseIndexToCode(list.Record(i)->ResponseCode) == 200) ++ok;
  }
  std::printf("records %d ok %d seconds %.3f pages_per_second %.1f\n", list.Count(), ok, seconds,
              seconds > 0 ? ok / seconds : 0.0);
  return 0;
}
