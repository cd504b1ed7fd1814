#pragma once

// The vocabulary that every crawl step shares: the bits of an address record's crawl
// state word, the relation kind of a found reference, and the response code sets the
// crawler tests.
//
// State bits are read from a copy taken under the record's lock and changed under its
// write lock; these helpers only do the bit arithmetic.

#include <cstdint>
#include <span>
#include <string_view>

#include "sitedata/uri_info.h"  // CrawlStateWord, kCrawlStatePageLike

namespace velmora {

inline constexpr CrawlStateWord kCrawlStateSizeConfirmed = 0x1;  // content downloaded
inline constexpr CrawlStateWord kCrawlStateAnalysisRequired = 0x2;
inline constexpr CrawlStateWord kCrawlStateAnalysisStarted = 0x4;
inline constexpr CrawlStateWord kCrawlStateAnalysisFinished = 0x8;
inline constexpr CrawlStateWord kCrawlStateAnalysisContentDone = 0x10;
inline constexpr CrawlStateWord kCrawlStateAnalysisReferencesDone = 0x20;  // every link went through InitLink
inline constexpr CrawlStateWord kCrawlStateContentSaved = 0x40;            // links still to be converted
inline constexpr CrawlStateWord kCrawlStateLinksConverted = 0x80;
inline constexpr CrawlStateWord kCrawlStateLinksToRedirect = 0x100;  // conversion waits for the scan's end
inline constexpr CrawlStateWord kCrawlStateRobotsBlocked = 0x200;
inline constexpr CrawlStateWord kCrawlStateMetaNoIndex = 0x400;
inline constexpr CrawlStateWord kCrawlStateMetaNoFollow = 0x800;
inline constexpr CrawlStateWord kCrawlStateCanonicalSeen = 0x1000;
inline constexpr CrawlStateWord kCrawlStateMetaRefreshSeen = 0x2000;
inline constexpr CrawlStateWord kCrawlStateDirIndexFile = 0x4000;
inline constexpr CrawlStateWord kCrawlStateNotOutput = 0x8000;     // excluded from output by a filter
inline constexpr CrawlStateWord kCrawlStateNotAnalysed = 0x10000;  // excluded from analysis by a filter
inline constexpr CrawlStateWord kCrawlStateInternal = 0x20000;
inline constexpr CrawlStateWord kCrawlStateNonHttp = 0x40000;  // mail, news, FTP, telnet
// Listed in a sitemap the scan read (robots.txt "Sitemap:" lines, /sitemap.xml).
inline constexpr CrawlStateWord kCrawlStateInSitemap = 0x100000;

inline constexpr bool HasCrawlState(CrawlStateWord word, CrawlStateWord bits) {
  return (word & bits) == bits;
}

// A bit with the tag under which the website data files keep it.
struct TkxCrawlStateTag {
  uint32_t bit;
  std::string_view tag;
};

// The "fs_..." flags in the order the data files write them.
std::span<const TkxCrawlStateTag> CrawlStateFileTags();
// The data-file tag of one bit ("sizeconfirmed" for 0x1), or "" for bits without one.
std::string_view CrawlStateTagOf(uint32_t bit);
// The short form of the size-confirmed tag.
inline constexpr std::string_view kCrawlStateSizeConfirmedShortTag = "sizeco";

// Relation kind of a found reference.
enum class TkxRelationKind : uint8_t {
  StartPath = 1,  // start path, re-queued address, swept directory, listing entry: no relation
  Redirect = 2,
  Link = 3,
  Source = 4,  // an embedded resource: image, script, style sheet
};

}  // namespace velmora
