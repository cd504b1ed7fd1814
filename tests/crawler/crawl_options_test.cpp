/*
 * Checks that a copied crawl-options object owns its own lists, strings and numbers while its
 * event callables still reach the original receiver, and that crawl-state bits map to data-file
 * tags, are listed as disjoint bits in a fixed order, and can be tested several at once.
 */
#include "crawler/options/crawl_options.h"

#include <gtest/gtest.h>

#include "crawler/options/crawl_state.h"

namespace velmora {
namespace {

TEST(CrawlOptionsTest, ChangingACopyLeavesTheOriginal) {
  TkxWebSiteLinksFetcher_Options original;
  original.RootAliases = {"http://example.com/"};
  original.IgnorePathsText = {"tmp"};
  original.UserAgentID = "agent";
  int exceptions = 0;
  original.OnException = [&exceptions](const void*, const std::exception&) { ++exceptions; };

  // Every member changed below is checked on the original afterwards, where TimeOutRead keeps its
  // default of 15000.
  TkxWebSiteLinksFetcher_Options copy = original;
  copy.RootAliases.push_back("http://www.example.com/");
  copy.RootAliases[0] = "http://changed/";
  copy.IgnorePathsText.clear();
  copy.UserAgentID += "-2";
  copy.TimeOutRead = 1;

  EXPECT_EQ(original.RootAliases, TkxStringArray{"http://example.com/"});
  EXPECT_EQ(original.IgnorePathsText, TkxStringArray{"tmp"});
  EXPECT_EQ(original.UserAgentID, "agent");
  EXPECT_EQ(original.TimeOutRead, 15000);
  // Events are copied as callables that still reach the same receiver.
  copy.OnException(nullptr, std::runtime_error("x"));
  EXPECT_EQ(exceptions, 1);
}

TEST(CrawlStateTest, DataFileTagsNameTheirBits) {
  EXPECT_EQ(CrawlStateTagOf(kCrawlStateSizeConfirmed), "sizeconfirmed");
  EXPECT_EQ(CrawlStateTagOf(kCrawlStateAnalysisReferencesDone), "fs_air");
  EXPECT_EQ(CrawlStateTagOf(kCrawlStateNotAnalysed), "fs_ncf");
  // Bits without a data-file tag give an empty string.
  EXPECT_EQ(CrawlStateTagOf(kCrawlStateInternal), "");
  EXPECT_EQ(CrawlStateTagOf(kCrawlStatePageLike), "");

  // Written in this order by the data files: fs_dif before fs_mrr.
  std::string order;
  CrawlStateWord all = 0;
  for (const auto& entry : CrawlStateFileTags()) {
    order += std::string(entry.tag) + " ";
    // Each listed bit must be new to the running union, so no two tags share a bit.
    EXPECT_EQ(all & entry.bit, 0u) << entry.tag;
    all |= entry.bit;
  }
  EXPECT_EQ(order, "fs_ar fs_as fs_af fs_aic fs_air fs_rf fs_dni fs_dnf fs_sc fs_dif fs_mrr fs_nlf fs_ncf fs_sm ");
}

TEST(CrawlStateTest, AnalysedPageWithPendingReferences) {
  const CrawlStateWord state = kCrawlStateAnalysisRequired | kCrawlStateAnalysisFinished;
  // HasCrawlState needs every bit of the mask: adding the unset ReferencesDone bit makes the
  // second check fail.
  EXPECT_TRUE(HasCrawlState(state, kCrawlStateAnalysisRequired | kCrawlStateAnalysisFinished));
  EXPECT_FALSE(HasCrawlState(state, kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone));
}

}  // namespace
}  // namespace velmora
