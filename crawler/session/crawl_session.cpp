/*
 * Hands clients a new crawl session: a TkxWebSiteLinksFetcher behind the TkxCrawlSession
 * interface.
 */
#include "crawler/session/crawl_session.h"

#include "crawler/session/links_fetcher.h"

namespace velmora {

std::unique_ptr<TkxCrawlSession> MakeCrawlSession() {
  return std::make_unique<TkxWebSiteLinksFetcher>();
}

}  // namespace velmora
