// Multi-threaded crawls of folder trees on disk.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "crawler/options/crawl_state.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

using test::DiskCrawlOptions;
using test::Summarise;
using test::TempDir;
using test::WriteFolderTree;

// The same folder tree is crawled with 0, 1 and 8 connections, and the per-address summaries must
// match exactly. The thread count must change neither which records exist nor their codes and
// states.
TEST(SessionDiskCrawl, SameRecordsWithOneAndEightConnections) {
  TempDir dir;
  // WriteFolderTree returns how many records the crawl should list for the tree it wrote.
  const int expected = WriteFolderTree(dir, 4, 6);
  std::map<std::string, test::RecordSummary> by_connections[3];
  const int connections[] = {0, 1, 8};
  for (int run = 0; run < 3; ++run) {
    TkxWebSiteLinksFetcher session;
    session.SetOptions(DiskCrawlOptions(dir.path().string(), connections[run]));
    session.StartFetch(false);
    // The check runs right after StartFetch(false), so that call must return only once every
    // worker has ended.
    EXPECT_EQ(session.ActiveWorkers(), 0);
    // Summarise keys records by relative part, so map equality compares every address together
    // with its summary.
    by_connections[run] = Summarise(session.InternalList());
    ASSERT_EQ(static_cast<int>(by_connections[run].size()), expected) << connections[run] << " connections";
  }
  EXPECT_EQ(by_connections[0], by_connections[1]);
  EXPECT_EQ(by_connections[1], by_connections[2]);

  const auto& records = by_connections[2];
  const uint8_t ok = ResponseCodeToIndex(200);
  // The empty relative part is the root, folders end in "/", and the last path is one of the
  // deepest files.
  for (const char* relative : {"", "f0.txt", "d0/", "d0/d1/d2/d3/f5.txt"}) {
    ASSERT_TRUE(records.contains(relative)) << relative;
    const test::RecordSummary& record = records.at(relative);
    EXPECT_EQ(record.code, ok) << relative;
    // Each checked record must carry the internal flag and every analysis-done flag, not only an
    // analysed code.
    EXPECT_TRUE(HasCrawlState(record.state, kCrawlStateInternal | kCrawlStateAnalysisRequired |
                                                kCrawlStateAnalysisFinished | kCrawlStateAnalysisContentDone |
                                                kCrawlStateAnalysisReferencesDone))
        << relative << " state " << std::hex << record.state;
  }
}

TEST(SessionDiskCrawl, ProgressCountersMatchTheListsAtTheEnd) {
  TempDir dir;
  const int expected = WriteFolderTree(dir, 3, 5);
  TkxWebSiteLinksFetcher session;
  std::atomic<int> calls{0};
  TkxFetchProgressCounters last{};
  // The handler may be called from worker threads, hence the atomic call count.
  session.OnProgress = [&](TkxCrawlSession*, const TkxFetchProgressCounters& counters) {
    ++calls;
    last = counters;
  };
  session.SetOptions(DiskCrawlOptions(dir.path().string(), 4));
  session.StartFetch(false);
  EXPECT_GT(calls.load(), 0);
  // The last report must equal the session's own counters, so no count may change after the final
  // progress call.
  EXPECT_EQ(last, session.Counters());
  EXPECT_EQ(last[3], expected);  // listed
  // Each listed address must be both analysed and resolved, and the counters at indices 1 and 5
  // must stay at zero on a clean disk crawl.
  EXPECT_EQ(last[0], expected);  // every address was analysed
  EXPECT_EQ(last[2], expected);  // and has its references resolved
  EXPECT_EQ(last[1], 0);
  EXPECT_EQ(last[5], 0);
}

TEST(SessionDiskCrawl, StopMidCrawlEndsPromptlyWithAPartialList) {
  TempDir dir;
  const int expected = WriteFolderTree(dir, 6, 40);
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = DiskCrawlOptions(dir.path().string(), 4);
  // A delay on every connection makes the 6-level, 40-entry tree take long enough that the stop
  // lands mid-crawl.
  options.CrawlDelayConnect = 5;  // slow enough to stop in the middle
  session.SetOptions(options);
  // The stopper polls the listed-found counter every 2 ms from its own thread and calls StopFetch
  // once 10 addresses are listed, so StopFetch must work while StartFetch runs on another thread.
  std::thread stopper([&] {
    while (session.Counters()[kProgressInternalListedFound] < 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    session.StopFetch();
  });
  const auto started = std::chrono::steady_clock::now();
  session.StartFetch(false);
  stopper.join();
  const auto took = std::chrono::steady_clock::now() - started;
  // A stopped run reports state -1, all workers have ended, and the list holds at least the 10
  // seen addresses but fewer than the full tree, within 5 seconds.
  EXPECT_EQ(session.RunState(), -1);
  EXPECT_EQ(session.ActiveWorkers(), 0);
  const int listed = session.InternalList().Count();
  EXPECT_GE(listed, 10);
  EXPECT_LT(listed, expected);
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(SessionDiskCrawl, StopBeforeStartQueuesNothing) {
  TempDir dir;
  WriteFolderTree(dir, 1, 3);
  TkxWebSiteLinksFetcher session;
  session.SetOptions(DiskCrawlOptions(dir.path().string(), 2));
  // A stop requested before the start must stay in force, so the following StartFetch lists
  // nothing.
  session.StopFetch();
  session.StartFetch(false);
  EXPECT_EQ(session.InternalList().Count(), 0);
  EXPECT_EQ(session.ActiveWorkers(), 0);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The crawl starts from a single deep file. Without the sweep, only that file is listed. With
// SearchLinksEvenNoRefs, the folders on its path are listed too, along with their files, but not
// the root.
TEST(SessionDiskCrawl, DirectorySweepFindsTheFoldersOfLinkedAddresses) {
  test::TempDir dir;
  test::WriteFolderTree(dir, 2, 2);
  for (const bool sweep : {false, true}) {
    TkxWebSiteLinksFetcher session;
    TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 2);
    options.StartPaths = {options.RootAliases.front() + "d0/d1/f0.txt"};
    options.SearchLinksEvenNoRefs = sweep;
    session.SetOptions(options);
    session.StartFetch(false);
    std::vector<std::string> found;
    // Summarise returns a sorted map, so found comes out in sorted relative-part order, matching
    // the expected vector.
    for (const auto& [relative, record] : test::Summarise(session.InternalList())) found.push_back(relative);
    if (sweep) {
      EXPECT_EQ(found,
                (std::vector<std::string>{"d0/", "d0/d1/", "d0/d1/f0.txt", "d0/d1/f1.txt", "d0/f0.txt", "d0/f1.txt"}));
    } else {
      EXPECT_EQ(found, std::vector<std::string>{"d0/d1/f0.txt"});
    }
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Both the scan log and the progress handler throw on every call. Every report must carry the
// progress message, so a throw from OnScanLog must not reach OnException. The scan must still list
// every record.
TEST(SessionDiskCrawl, FailingHandlersAreReportedAndTheScanGoesOn) {
  test::TempDir dir;
  const int expected = test::WriteFolderTree(dir, 1, 3);
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 2);
  std::atomic<int> reports{0};
  options.OnException = [&](const void* sender, const std::exception& error) {
    // The session itself is passed as the sender of each report.
    EXPECT_EQ(sender, &session);
    EXPECT_STREQ(error.what(), "progress view gone");
    ++reports;
  };
  options.OnScanLog = [](const TkxUriInfo*, const TkxUriInitLinkItem*, std::string_view) {
    throw std::runtime_error("log disk full");
  };
  session.OnProgress = [](TkxCrawlSession*, const TkxFetchProgressCounters&) {
    throw std::runtime_error("progress view gone");
  };
  session.SetOptions(options);
  session.StartFetch(false);
  EXPECT_GT(reports.load(), 0);
  EXPECT_EQ(session.InternalList().Count(), expected);
}

}  // namespace
}  // namespace velmora
