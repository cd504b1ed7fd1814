// The site's XML sitemaps as a source of start addresses: pages no other page links
// still belong to the site, and the site says so in its sitemaps.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "crawler/fetch/fetcher_selector.h"
#include "crawler/robots/sitemap_reader.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/text_mode.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {

namespace {

// Sitemap files read per scan (named ones and the parts of their indexes) and pages
// taken from them in all: a site's sitemaps must not become a crawl of their own.
constexpr std::size_t kMaxSitemapFiles = 50;
constexpr std::size_t kMaxSitemapPages = 50000;
constexpr int32_t kSitemapSizeMiB = 50;

std::string HostRoot(std::string_view address) {
  return LowerCase(UriGetRoot(std::string(address), true, false, false));
}

}  // namespace

void TkxWebSiteLinksFetcher::ReadSitemaps() {
  if (!settings_.ReadSitemaps || settings_.IsDiskRoot()) return;
  try {
    std::vector<std::string> own_roots;
    for (const std::string& alias : settings_.RootAliases) own_roots.push_back(HostRoot(alias));
    if (own_roots.empty()) return;
    // Only the site's own hosts: a sitemap elsewhere may list anything.
    auto own_host = [&](const std::string& address) {
      const std::string root = HostRoot(address);
      return !root.empty() && std::find(own_roots.begin(), own_roots.end(), root) != own_roots.end();
    };
    std::vector<std::string> files;
    for (const std::string& named : robots_sitemaps_) {
      if (own_host(named)) files.push_back(named);
    }
    if (robots_sitemaps_.empty()) files.push_back(own_roots.front() + "/sitemap.xml");

    // Sitemaps are read whole in memory, within the protocol's 50 MB, whatever the
    // project allows for pages and files.
    TkxWebSiteLinksFetcher_Options sitemap_settings = settings_;
    sitemap_settings.MaxResponseSizePages = kSitemapSizeMiB;
    sitemap_settings.MaxResponseSizeFiles = kSitemapSizeMiB;
    sitemap_settings.BodyInMemoryBytes = 0;
    TkxThreadCacheDataItem cache(0);
    const uint8_t ok = ResponseCodeToIndex(200);
    auto fetch = [&](const std::string& address) -> TkxSitemapContent {
      TkxWebPageContentFetcher* fetcher = cache.Selector->GetFetcher(address, &sitemap_settings);
      if (fetcher == nullptr) return {};
      fetcher->Reset();
      try {
        const std::string& body = fetcher->GetContent(address);
        if (fetcher->GetResponseCode() != ok || fetcher->SpilledContent().Active()) return {};
        return ReadSitemap(body);
      } catch (const std::exception&) {
        return {};
      }
    };

    std::unordered_set<std::string> seen_files(files.begin(), files.end());
    std::unordered_set<std::string> seen_pages;
    const std::size_t named_count = files.size();
    for (std::size_t i = 0; i < files.size() && i < kMaxSitemapFiles; ++i) {
      if (RunState() == -1 || sitemap_addresses_.size() >= kMaxSitemapPages) break;
      const TkxSitemapContent content = fetch(files[i]);
      if (content.Kind == TkxSitemapKind::Index) {
        // One level of indexes: the parts an index names are read, an index inside
        // an index is not.
        if (i >= named_count) continue;
        for (const std::string& part : content.Locations) {
          if (own_host(part) && seen_files.insert(part).second) files.push_back(part);
        }
        continue;
      }
      for (const std::string& location : content.Locations) {
        TkxCleanLinkData clean;
        clean.Address = location;
        scope_.CleanLink(clean);
        if (!clean.Internal || !seen_pages.insert(clean.Key).second) continue;
        sitemap_addresses_.push_back(clean.Address);
        sitemap_keys_.push_back(clean.Key);
        if (sitemap_addresses_.size() >= kMaxSitemapPages) break;
      }
    }
  } catch (const std::exception& error) {
    // A sitemap never stops a scan: it goes on from its start paths.
    ReportException(this, error);
  }
}

void TkxWebSiteLinksFetcher::MarkSitemapRecords() {
  for (const std::string& key : sitemap_keys_) {
    TkxUriInfo* record;
    {
      TkxReadLock hold(internal_list_lock_);
      record = internal_list_->FindRecord(key);
    }
    if (record == nullptr) continue;
    TkxWriteLock hold(RecordLock(record));
    record->CrawlState = record->CrawlState | kCrawlStateInSitemap;
  }
}

}  // namespace velmora
