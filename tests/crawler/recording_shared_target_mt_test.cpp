// Many pages reporting the same new address at once: it is recorded once and every
// page's relation lands on that one record.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"

namespace velmora {
namespace {

TEST(RecordingSharedTarget, OneRecordAndEveryRelationWhenPagesRaceForANewAddress) {
  test::TempDir dir;
  constexpr int kPages = 16;
  for (int i = 0; i < kPages; ++i) dir.Write("page" + std::to_string(i) + ".txt", "p");
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 8);
  // Requests wait their turn after the address was looked up, so the workers that took
  // the shared address would all record it unless the links map holds them back.
  options.CrawlDelayConnect = 20;
  session.SetOptions(options);
  session.StartFetch(false);
  dir.Write("later/shared.txt", "s");  // new since the crawl

  std::vector<TkxUriInfo*> pages;
  for (int i = 0; i < kPages; ++i) {
    TkxUriInfo* page = session.InternalList().PathIndex.FindRecord("page" + std::to_string(i) + ".txt");
    ASSERT_NE(page, nullptr);
    page->CrawlState = page->CrawlState & ~(kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone);
    pages.push_back(page);
  }
  session.WaitCrawlDelay();  // the first request of the race waits a whole delay
  for (TkxUriInfo* page : pages) {
    TkxAnalyzeLinkItem* item = session.TakeAnalyzeLinkItem(page, nullptr);
    session.AddFoundLink("later/shared.txt", TkxRelationKind::Link, false, *item);
    session.QueueFoundLinks(*item, nullptr);
    session.CompleteAnalyzedPage(*item);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (session.ActiveWorkers() > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(session.ActiveWorkers(), 0);
  int shared_records = 0;
  for (int32_t i = 0; i < session.InternalList().Count(); ++i) {
    if (session.InternalList().Record(i)->GetPathRelative() == "later/shared.txt") ++shared_records;
  }
  EXPECT_EQ(shared_records, 1);
  const TkxUriInfo* shared = session.InternalList().PathIndex.FindRecord("later/shared.txt");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->LinkedTotal, static_cast<uint32_t>(kPages));
  for (const TkxUriInfo* page : pages) {
    EXPECT_EQ(page->LinksTotal, 1);
    EXPECT_TRUE(page->CrawlState & kCrawlStateAnalysisReferencesDone);
  }
}

}  // namespace
}  // namespace velmora
