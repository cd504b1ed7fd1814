// The recording of found references: relations, completion of a page, filters of
// AddFoundLink. Driven on the calling thread (no workers).

#include <gtest/gtest.h>

#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// A finished crawl of a small folder, ready to take references by hand.
class RecordingTest : public ::testing::Test {
 protected:
  // Writes three files and crawls them synchronously; the crawl must end with four records: the
  // three files and one more.
  void Crawl(TkxWebSiteLinksFetcher_Options options) {
    dir_.Write("page.txt", "p");
    dir_.Write("target.txt", "t");
    dir_.Write("image.txt", "i");
    session_.SetOptions(options);
    session_.StartFetch(false);
    ASSERT_EQ(session_.InternalList().Count(), 4);
  }
  TkxWebSiteLinksFetcher_Options Options() { return test::DiskCrawlOptions(dir_.path().string(), 0); }
  TkxUriInfo* Find(std::string_view relative) { return session_.InternalList().PathIndex.FindRecord(relative); }
  // Steps queued work on the calling thread until neither step reports progress; the analysis step
  // runs only when the init step has nothing to do.
  void RunQueuedWork() {
    while (session_.StepInitLink(nullptr) || session_.StepAnalyzeLink(nullptr)) {
    }
  }

  test::TempDir dir_;
  TkxWebSiteLinksFetcher session_;
};

TEST_F(RecordingTest, LinksAndSourcesAreCountedAndThePageCompletesAtItsLastReference) {
  Crawl(Options());
  TkxUriInfo* page = Find("page.txt");
  TkxUriInfo* target = Find("target.txt");
  TkxUriInfo* image = Find("image.txt");
  // The page is being analysed again.
  page->CrawlState = page->CrawlState & ~(kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone);
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  session_.AddFoundLink("target.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("target.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("image.txt", TkxRelationKind::Source, false, *item);
  // Taken before queuing, so the check below shows the counter rising by one for the page, not
  // once per reference.
  const int32_t references_done = session_.Counters()[kProgressInternalAnalyzedReferences];
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  EXPECT_FALSE(page->CrawlState & kCrawlStateAnalysisFinished) << "three references still wait";
  RunQueuedWork();
  // The page completes only after RunQueuedWork has settled its queued references.
  EXPECT_TRUE(HasCrawlState(page->CrawlState, kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone));
  EXPECT_EQ(session_.Counters()[kProgressInternalAnalyzedReferences], references_done + 1);
  // The duplicate link counts twice on both sides, yet LinkedFrom holds a single entry for the
  // page with count 2.
  EXPECT_EQ(page->LinksTotal, 2);
  EXPECT_EQ(target->LinkedTotal, 2u);
  EXPECT_EQ(page->SourcesTotal, 1);
  EXPECT_EQ(image->SourcedTotal, 1u);
  ASSERT_TRUE(target->Extension != nullptr);
  ASSERT_TRUE(target->Extension->LinkedFrom);
  EXPECT_EQ(target->Extension->LinkedFrom->RecordAt(0), page);
  EXPECT_EQ(target->Extension->LinkedFrom->CountAt(0), 2);
  EXPECT_EQ(session_.InternalList().Count(), 4) << "known addresses are not recorded twice";
}

// With RobotsMetaObeyNoFollow on and the page flagged, the Link reference is dropped while the
// Source reference is still recorded as a new address.
TEST_F(RecordingTest, NofollowDropsLinksButKeepsSources) {
  TkxWebSiteLinksFetcher_Options options = Options();
  options.RobotsMetaObeyNoFollow = true;
  Crawl(options);
  TkxUriInfo* page = Find("page.txt");
  page->CrawlState = page->CrawlState | kCrawlStateMetaNoFollow;
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  session_.AddFoundLink("missing-link.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("missing-source.txt", TkxRelationKind::Source, false, *item);
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  RunQueuedWork();
  EXPECT_EQ(Find("missing-link.txt"), nullptr);
  EXPECT_NE(Find("missing-source.txt"), nullptr);
}

// With both flags off, "a<b>.txt" and "relative.txt" are refused and only the rooted text is
// recorded: four records plus one makes five.
TEST_F(RecordingTest, GuessedTextsAndRelativeTextsFollowTheItemsFlags) {
  Crawl(Options());
  TkxUriInfo* page = Find("page.txt");
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  item->AcceptAnyText = false;
  item->AcceptRelative = false;
  session_.AddFoundLink("a<b>.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("relative.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("/rooted.txt", TkxRelationKind::Link, false, *item);
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  RunQueuedWork();
  EXPECT_EQ(session_.InternalList().Count(), 5);
  EXPECT_NE(Find("rooted.txt"), nullptr);
}

TEST_F(RecordingTest, ABaseAddressResolvesTextsAndOtherSchemesAreNeverRecorded) {
  const TkxWebSiteLinksFetcher_Options options = Options();
  Crawl(options);
  TkxUriInfo* page = Find("page.txt");
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  // The base "sub/deeper/index" makes "../image.txt" resolve to "sub/image.txt"; the data, about,
  // javascript, tel and blob texts enter neither list, so only one record is added.
  item->BasePath = options.RootAliases.front() + "sub/deeper/index";
  for (const char* text : {"../image.txt", "data:image/gif;base64,R0lGODlhAQABAAAAACw=", "about:blank",
                           "javascript:void(0)", "tel:+4420", "blob:file:///x"}) {
    session_.AddFoundLink(text, TkxRelationKind::Source, false, *item);
  }
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  RunQueuedWork();
  EXPECT_NE(Find("sub/image.txt"), nullptr);
  EXPECT_EQ(session_.InternalList().Count(), 5);
  EXPECT_EQ(session_.ExternalList().Count(), 0);
}

// A link into a folder that does not exist is recorded with 404 and marked as required and
// finished, but its content is never marked done.
TEST_F(RecordingTest, AMissingFolderIs404AndFinishedWithoutAnalysis) {
  Crawl(Options());
  TkxUriInfo* page = Find("page.txt");
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  session_.AddFoundLink("no-such-folder/x.txt", TkxRelationKind::Link, false, *item);
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  RunQueuedWork();
  TkxUriInfo* missing = Find("no-such-folder/x.txt");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->ResponseCode, ResponseCodeToIndex(404));
  EXPECT_TRUE(HasCrawlState(missing->CrawlState, kCrawlStateAnalysisRequired | kCrawlStateAnalysisFinished));
  EXPECT_FALSE(missing->CrawlState & kCrawlStateAnalysisContentDone);
}

TEST_F(RecordingTest, LengthLimitAndTrapsDropInternalAddresses) {
  TkxWebSiteLinksFetcher_Options options = Options();
  options.IgnoreDynamicCircular = true;
  // The limit is the root's length plus 20, so a relative part of 29 characters exceeds it, while
  // the 12 of "a/a/kept.txt" do not.
  options.IgnorePathsCharsCount = static_cast<int32_t>(options.RootAliases.front().size() + 20);
  Crawl(options);
  TkxUriInfo* page = Find("page.txt");
  TkxAnalyzeLinkItem* item = session_.TakeAnalyzeLinkItem(page, nullptr);
  session_.AddFoundLink("a/a/a/x.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("a-name-longer-than-twenty.txt", TkxRelationKind::Link, false, *item);
  session_.AddFoundLink("a/a/kept.txt", TkxRelationKind::Link, false, *item);
  session_.QueueFoundLinks(*item, nullptr);
  session_.CompleteAnalyzedPage(*item);
  RunQueuedWork();
  // "a/a/a/x.txt" fits the length limit but is dropped by IgnoreDynamicCircular; two "a" folders
  // are kept where three are not.
  EXPECT_EQ(Find("a/a/a/x.txt"), nullptr);
  EXPECT_EQ(Find("a-name-longer-than-twenty.txt"), nullptr);
  EXPECT_NE(Find("a/a/kept.txt"), nullptr);
  EXPECT_TRUE(page->CrawlState & kCrawlStateAnalysisReferencesDone) << "dropped references still settle";
}

}  // namespace
}  // namespace velmora
