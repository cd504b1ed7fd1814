#pragma once

// Hands out the fetcher that suits an address, creating at most one fetcher per family:
// the plain fetcher (mail, news, FTP, telnet), the disk fetcher and the web fetcher.
// Later addresses of a family get the same fetcher again, so a thread keeps its web
// connections, and the engine of its web fetcher is the one its first web address chose.
// Owned and used by one thread.

#include <memory>
#include <string_view>

#include "crawler/fetch/content_fetcher.h"

namespace velmora {

class TkxWebPageContentFetcherSelector {
 public:
  TkxWebPageContentFetcherSelector();
  ~TkxWebPageContentFetcherSelector();
  TkxWebPageContentFetcherSelector(const TkxWebPageContentFetcherSelector&) = delete;
  TkxWebPageContentFetcherSelector& operator=(const TkxWebPageContentFetcherSelector&) = delete;

  // The fetcher for `address`, chosen with the settings' engine as the default class
  // (`settings` may be null: no default). A fetcher created now keeps `settings` and
  // applies them. Never null. A web scan gets the plain fetcher for local files: a page
  // can name any file of this computer, and the scan must not copy it.
  TkxWebPageContentFetcher* GetFetcher(std::string_view address, const TkxWebSiteLinksFetcher_Options* settings);

 private:
  std::unique_ptr<TkxWebPageContentFetcher> FPlain;
  std::unique_ptr<TkxWebPageContentFetcher> FDisk;
  std::unique_ptr<TkxWebPageContentFetcher> FWeb;
};

}  // namespace velmora
