// Worker creation, limit and end, driven through the session's queue calls.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Polls until `done` or the time is up.
template <class Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(WorkerThreads, AWorkerEndsOnceTheScanHasNothingLeftAndAQueueCallStartsAnother) {
  test::TempDir dir;
  dir.Write("a.txt", "a");
  TkxWebSiteLinksFetcher session;
  session.SetOptions(test::DiskCrawlOptions(dir.path().string(), 1));
  const std::string root = session.Settings().RootAliases.front();

  ASSERT_TRUE(session.QueueInitLink(
      session.TakeInitLinkItem(root + "a.txt", false, TkxRelationKind::StartPath, nullptr), nullptr));
  // Nothing but a worker started by the queue call records the address here (no driver loop
  // runs); counting workers instead would race with a worker that is already done.
  ASSERT_TRUE(WaitUntil([&] { return session.InternalListCount() == 1; }, std::chrono::seconds(5)));
  const auto idle_from = Clock::now();
  ASSERT_TRUE(WaitUntil([&] { return session.ActiveWorkers() == 0; }, std::chrono::seconds(5)));
  // Well before the two idle seconds that apply while other work is under way.
  EXPECT_LT(Clock::now() - idle_from, std::chrono::milliseconds(1500));

  ASSERT_TRUE(
      session.QueueInitLink(session.TakeInitLinkItem(root, false, TkxRelationKind::StartPath, nullptr), nullptr));
  ASSERT_TRUE(WaitUntil([&] { return session.InternalListCount() == 2; }, std::chrono::seconds(5)));
  ASSERT_TRUE(WaitUntil([&] { return session.ActiveWorkers() == 0; }, std::chrono::seconds(5)));
}

TEST(WorkerThreads, ABurstCreatesWorkersUpToTheLimitAndStopEndsThemAtTheNextPoll) {
  test::TempDir dir;
  test::WriteFolderTree(dir, 0, 60);
  TkxWebSiteLinksFetcher session;
  TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 3);
  options.CrawlDelayConnect = 20;  // keeps the workers busy
  session.SetOptions(options);
  const std::string root = session.Settings().RootAliases.front();
  int most = 0;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(session.QueueInitLink(
        session.TakeInitLinkItem(root + "f" + std::to_string(i) + ".txt", false, TkxRelationKind::StartPath, nullptr),
        nullptr));
    most = std::max(most, session.ActiveWorkers());
  }
  EXPECT_EQ(most, 3);
  session.StopFetch();
  EXPECT_FALSE(
      session.QueueInitLink(session.TakeInitLinkItem(root, false, TkxRelationKind::StartPath, nullptr), nullptr));
  // Each worker finishes the unit it runs and ends, leaving the rest of the burst undone;
  // the wait is generous because the burst's 60 requests alone take 1.2 s behind the delay.
  ASSERT_TRUE(WaitUntil([&] { return session.ActiveWorkers() == 0; }, std::chrono::seconds(5)));
  EXPECT_LT(session.InternalList().Count(), 60);
}

TEST(WorkerThreads, CrawlDelaySpacesTheRequestsOfAllWorkers) {
  test::TempDir dir;
  const int addresses = test::WriteFolderTree(dir, 0, 5);
  // Every address is requested twice: once when recorded, once for its content.
  const int requests = 2 * addresses;
  Clock::duration undelayed{};
  for (const int delay_ms : {0, 50}) {
    TkxWebSiteLinksFetcher session;
    TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 4);
    options.CrawlDelayConnect = delay_ms;
    const auto began = Clock::now();
    Clock::duration done_after{};
    session.OnProgress = [&](TkxCrawlSession*, const TkxFetchProgressCounters& counters) {
      if (counters[kProgressInternalAnalyzedReferences] == addresses && done_after == Clock::duration{})
        done_after = Clock::now() - began;
    };
    session.OnWait = [](TkxCrawlSession*) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    session.SetOptions(options);
    session.StartFetch(false);
    ASSERT_NE(done_after, Clock::duration{});
    if (delay_ms > 0) {
      EXPECT_GE(done_after, std::chrono::milliseconds(requests * delay_ms));
      // Without a delay the same crawl is done sooner than the delays alone would allow.
      EXPECT_LT(undelayed, std::chrono::milliseconds(requests * delay_ms));
    } else {
      undelayed = done_after;
    }
  }
}

}  // namespace
}  // namespace velmora
