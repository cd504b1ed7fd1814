/*
 * Holds the table that pairs crawl state bits with their data-file tags, and finds the tag for a
 * bit.
 */
#include "crawler/options/crawl_state.h"

#include <array>

namespace velmora {

namespace {

// Entries follow the order the data files write the flags. Size-confirmed is left out;
// CrawlStateTagOf handles it on its own.
constexpr std::array<TkxCrawlStateTag, 14> kFileTags{{
    {kCrawlStateAnalysisRequired, "fs_ar"},
    {kCrawlStateAnalysisStarted, "fs_as"},
    {kCrawlStateAnalysisFinished, "fs_af"},
    {kCrawlStateAnalysisContentDone, "fs_aic"},
    {kCrawlStateAnalysisReferencesDone, "fs_air"},
    {kCrawlStateRobotsBlocked, "fs_rf"},
    {kCrawlStateMetaNoIndex, "fs_dni"},
    {kCrawlStateMetaNoFollow, "fs_dnf"},
    {kCrawlStateCanonicalSeen, "fs_sc"},
    {kCrawlStateDirIndexFile, "fs_dif"},
    {kCrawlStateMetaRefreshSeen, "fs_mrr"},
    {kCrawlStateNotOutput, "fs_nlf"},
    {kCrawlStateNotAnalysed, "fs_ncf"},
    {kCrawlStateInSitemap, "fs_sm"},
}};

}  // namespace

std::span<const TkxCrawlStateTag> CrawlStateFileTags() {
  return kFileTags;
}

// Only an exact single-bit match finds a tag. A combined word such as 0x6, or a bit not in the
// table such as 0x40, returns an empty view.
std::string_view CrawlStateTagOf(uint32_t bit) {
  if (bit == kCrawlStateSizeConfirmed) return "sizeconfirmed";
  for (const auto& entry : kFileTags) {
    if (entry.bit == bit) return entry.tag;
  }
  return {};
}

}  // namespace velmora
