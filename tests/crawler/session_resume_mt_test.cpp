// Resume and recrawl from the trees of a previous scan.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

using test::DiskCrawlOptions;
using test::Summarise;
using test::TempDir;
using test::WriteFolderTree;

// The trees a main window builds from a finished session's lists.
struct PreviousScan {
  TkxUriTree internal;
  TkxUriTree external;

  // TakeInternalList and TakeExternalList move the lists out of the session, so this must run
  // after StartFetch has returned. OwnsRecords is cleared on both lists before they become trees,
  // and the unique_ptrs destroy the lists when this method returns.
  void TakeFrom(TkxWebSiteLinksFetcher& session) {
    std::unique_ptr<TkxUriList> internal_list = session.TakeInternalList();
    std::unique_ptr<TkxUriList> external_list = session.TakeExternalList();
    internal_list->OwnsRecords = false;
    external_list->OwnsRecords = false;
    // The fourth argument is true for the internal tree and false for the external one. The other
    // arguments are the same for both.
    ListToTree(*internal_list, internal, true, {}, true);
    ListToTree(*external_list, external, false, {}, true);
  }
  // Settings of a resume or recrawl over this scan.
  TkxWebSiteLinksFetcher_Options ResumeOptions(const TempDir& dir, int connections) {
    TkxWebSiteLinksFetcher_Options options = DiskCrawlOptions(dir.path().string(), connections);
    // These point into this struct, so the PreviousScan must outlive every session that is given
    // these options.
    options.PreviousInternalTree = &internal;
    options.PreviousExternalTree = &external;
    return options;
  }
};

// The test has three phases. A full scan gives the reference summary, a second scan is stopped
// early and its trees kept, and a resume over those trees must match the reference summary and
// reach the full counters.
TEST(SessionResume, ResumeOfAnInterruptedScanCompletesIt) {
  TempDir dir;
  // 5 nested levels plus the top make 6 folders of 30 files, which is 180 files. Adding 5 nested
  // folders and the root gives 186 addresses.
  const int expected = WriteFolderTree(dir, 5, 30);
  std::map<std::string, test::RecordSummary> full;
  {
    TkxWebSiteLinksFetcher session;
    session.SetOptions(DiskCrawlOptions(dir.path().string(), 4));
    session.StartFetch(false);
    full = Summarise(session.InternalList());
  }
  ASSERT_EQ(static_cast<int>(full.size()), expected);

  PreviousScan previous;
  int interrupted_count;
  {
    TkxWebSiteLinksFetcher session;
    TkxWebSiteLinksFetcher_Options options = DiskCrawlOptions(dir.path().string(), 4);
    options.CrawlDelayConnect = 3;
    session.SetOptions(options);
    // StartFetch blocks this thread, so the stop has to come from another thread. That thread
    // polls the found counter every millisecond.
    std::thread stopper([&] {
      while (session.Counters()[kProgressInternalListedFound] < 40)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      session.StopFetch();
    });
    session.StartFetch(false);
    // Joining first makes sure StopFetch has returned before the lists are counted and taken.
    stopper.join();
    interrupted_count = session.InternalList().Count();
    previous.TakeFrom(session);
  }
  ASSERT_LT(interrupted_count, expected);

  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = previous.ResumeOptions(dir, 4);
  options.ScanResume = true;
  session.SetOptions(options);
  session.StartFetch(false);
  // The summary compares response code and state word per relative path, so every resumed record
  // must end exactly as in the uninterrupted scan.
  EXPECT_EQ(Summarise(session.InternalList()), full);
  const TkxFetchProgressCounters counters = session.Counters();
  EXPECT_EQ(counters[kProgressInternalListedFound], expected);
  EXPECT_EQ(counters[kProgressInternalAnalyzedContent], expected);
  EXPECT_EQ(counters[kProgressInternalAnalyzedReferences], expected);
}

TEST(SessionResume, ResumeOfAFinishedScanRequestsNothing) {
  TempDir dir;
  // 3 folders of 4 files make 12 files. Adding 2 nested folders and the root gives 15 addresses.
  const int expected = WriteFolderTree(dir, 2, 4);
  PreviousScan previous;
  std::map<std::string, test::RecordSummary> full;
  {
    TkxWebSiteLinksFetcher session;
    session.SetOptions(DiskCrawlOptions(dir.path().string(), 2));
    session.StartFetch(false);
    full = Summarise(session.InternalList());
    previous.TakeFrom(session);
  }
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = previous.ResumeOptions(dir, 2);
  options.ScanResume = true;
  std::atomic<int> requests{0};
  // These texts mark the start of a request, an analysis or the initial links. The callback may
  // run on worker threads, hence the atomic counter.
  options.OnScanLog = [&](const TkxUriInfo*, const TkxUriInitLinkItem*, std::string_view text) {
    if (text == "InitLink:Begin" || text == "AnalyzeLink:Begin" || text == "StartFetch:InitLinksBegin") ++requests;
  };
  session.SetOptions(options);
  session.StartFetch(false);
  EXPECT_EQ(requests.load(), 0);
  EXPECT_EQ(Summarise(session.InternalList()), full);
  const TkxFetchProgressCounters counters = session.Counters();
  EXPECT_EQ(counters[kProgressInternalAnalyzedContent], expected);  // the stored totals
  EXPECT_EQ(counters[kProgressInternalAnalyzedReferences], expected);
  EXPECT_EQ(counters[kProgressInternalListedFound], expected);
}

// A recrawl must analyse every earlier record again, and it also picks up a file added after the
// first scan. That makes 15 + 1 = 16 records.
TEST(SessionResume, RecrawlAnalysesEveryRecordAgain) {
  TempDir dir;
  const int expected = WriteFolderTree(dir, 2, 4);
  PreviousScan previous;
  {
    TkxWebSiteLinksFetcher session;
    session.SetOptions(DiskCrawlOptions(dir.path().string(), 0));
    session.StartFetch(false);
    previous.TakeFrom(session);
  }
  dir.Write("d0/added.txt", "new");
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = previous.ResumeOptions(dir, 3);
  options.ScanRefresh = true;
  std::atomic<int> analysed{0};
  options.OnScanLog = [&](const TkxUriInfo*, const TkxUriInitLinkItem*, std::string_view text) {
    if (text == "AnalyzeLink:Begin") ++analysed;
  };
  session.SetOptions(options);
  session.StartFetch(false);
  EXPECT_EQ(session.InternalList().Count(), expected + 1);  // the folder was listed again
  EXPECT_EQ(analysed.load(), expected + 1);
  EXPECT_EQ(session.Counters()[kProgressInternalAnalyzedContent], expected + 1);
}

}  // namespace
}  // namespace velmora
