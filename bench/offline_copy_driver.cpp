// Crawls one web address with the built-in engine and saves the offline copy with its
// links converted, for bench/offline_copy_bench.sh.
//   offline_copy_driver <root address> <save folder> [connections] [disk|http]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/web_crawl_driver_options.h"
#include "crawler/session/crawl_session.h"
#include "sitedata/uri_list.h"

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <root address> <save folder> [connections] [disk|http]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  TkxWebSiteLinksFetcher_Options options = WebCrawlDriverOptions(root, argc > 3 ? std::atoi(argv[3]) : 7);
  options.ScanPathExts = {".htm", ".html", ".php", ".css", ".js"};
  options.ScanPathMimes = {"text/html", "text/css", "text/javascript", "application/javascript"};
  options.SearchLinksAllTags = true;
  options.SearchLinksJavascript = true;
  options.SaveFilesPath = std::string(argv[2]) + "/";
  options.SaveFilesLinkConversion = argc > 4 && std::string(argv[4]) == "http" ? "/" : "\\";
  options.SaveFilesLinkExtConversionHtml = ".html";
  const auto start = std::chrono::steady_clock::now();
  const std::unique_ptr<TkxCrawlSession> session = MakeCrawlSession();
  session->SetOptions(options);
  session->StartFetch(false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("records %d seconds %.3f\n", session->InternalList().Count(), seconds);
  return 0;
}
