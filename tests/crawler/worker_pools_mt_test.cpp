// The work pools, the links map and the crawl delay under several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "crawler/workers/crawl_delay.h"
#include "crawler/workers/work_controllers.h"
#include "tests/support/fake_clock.h"

namespace velmora {
namespace {

// Makes distinct non-null pointer values for n from 1 up, 16 apart, that serve only as identities
// and are never dereferenced; the scan-data test also uses them as table keys.
TkxUriInfo* FakeRecord(uintptr_t n) {
  return reinterpret_cast<TkxUriInfo*>(n * 16);
}

TEST(WorkerLinksMap, SecondWorkerWaitsForTheFirstOnesRecord) {
  TkxWorkSignal signal;
  TkxLinksMapBufferController map(17, signal);
  const auto first = map.Enter("a/page.html");
  ASSERT_TRUE(first.Processing);
  std::atomic<bool> received{false};
  TkxUriInfo* got = nullptr;
  std::thread waiter([&] {
    // The first Enter for an address gets Processing and owes a Publish; a second Enter for the
    // same address while that is pending gets Processing false and blocks in WaitFor on the same
    // Item.
    const auto second = map.Enter("a/page.html");
    ASSERT_FALSE(second.Processing);
    got = map.WaitFor(second.Item);
    received = true;
  });
  // The 50 ms pause gives the waiter time to reach WaitFor, so received still being false shows
  // that WaitFor blocks until Publish rather than returning early.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(received.load());
  const auto published_at = std::chrono::steady_clock::now();
  map.Publish(first.Item, FakeRecord(7));
  waiter.join();
  EXPECT_EQ(got, FakeRecord(7));
  // A publication ends the wait without the 250 ms step.
  EXPECT_LT(std::chrono::steady_clock::now() - published_at, std::chrono::milliseconds(200));
  // The entry is free again: the next worker processes the address itself.
  const auto third = map.Enter("a/page.html");
  EXPECT_TRUE(third.Processing);
  // The same Item comes back, so a published entry is reused for its address rather than a new one
  // being made.
  EXPECT_EQ(third.Item, first.Item);
  // Publishing a null record ends this processing so the entry is not left pending.
  map.Publish(third.Item, nullptr);
}

TEST(WorkerLinksMap, ManyThreadsOnOneKeyProcessItOnceAndAllGetTheRecord) {
  std::atomic<int> entered{0};
  TkxWorkSignal signal;
  TkxLinksMapBufferController map(5, signal);
  std::atomic<int> processors{0};
  std::atomic<int> received{0};
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      const auto ticket = map.Enter("same");
      ++entered;
      if (ticket.Processing) {
        ++processors;
        while (entered < 8) std::this_thread::yield();
        map.Publish(ticket.Item, FakeRecord(3));
      } else if (map.WaitFor(ticket.Item) == FakeRecord(3)) {
        ++received;
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(processors.load(), 1);
  // Eight threads minus the one processor leaves seven waiters, and each gets FakeRecord(3) back
  // from WaitFor.
  EXPECT_EQ(received.load(), 7);
  // After the publish the entry is free, so a fresh Enter processes the address again.
  EXPECT_TRUE(map.Enter("same").Processing);
}

TEST(WorkerInitLinkPool, ItemsAreReusedAfterRelease) {
  TkxUriInitLinkController pool(3);
  TkxUriInitLinkItem* a = pool.Take("x");
  TkxUriInitLinkItem* b = pool.Take("x");
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.InUseCount(), 2);
  TkxUriInitLinkController::Release(a);
  // The released item is handed out again by the next Take, here the same pointer a while b is
  // still held; Release is called on the class, not on pool.
  EXPECT_EQ(pool.Take("x"), a);
  TkxUriInitLinkController::Release(a);
  TkxUriInitLinkController::Release(b);
  EXPECT_EQ(pool.InUseCount(), 0);
}

TEST(WorkerInitLinkPool, ConcurrentTakesNeverShareAnItem) {
  TkxUriInitLinkController pool(7);
  std::mutex seen_lock;
  std::vector<TkxUriInitLinkItem*> held;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // The address cycles over 13 values, so threads often take items for the same address at
        // once, and the items still must differ.
        TkxUriInitLinkItem* item = pool.Take("addr" + std::to_string((t * 200 + i) % 13));
        {
          std::lock_guard<std::mutex> hold(seen_lock);
          // An item already in held is one another thread still holds, so finding it here means
          // the pool gave one item to two holders.
          EXPECT_EQ(std::count(held.begin(), held.end(), item), 0);
          held.push_back(item);
        }
        {
          std::lock_guard<std::mutex> hold(seen_lock);
          // The item leaves held before Release; the other order would let another thread Take it
          // and push it while it is still listed, a false failure.
          held.erase(std::find(held.begin(), held.end(), item));
        }
        TkxUriInitLinkController::Release(item);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(pool.InUseCount(), 0);
}

// Pages of several threads share the table: each page has one entry while it is in
// progress, and the table is empty again once every page is released.
TEST(WorkerScanData, PagesInProgressHaveOneEntryEachAndReleasedOnesAreFreed) {
  TkxUriScanDataController table(7);
  constexpr int kThreads = 4;
  constexpr int kPages = 2000;
  std::vector<std::thread> threads;
  std::atomic<bool> mismatch{false};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<TkxUriScanDataController::Entry*> held;
      for (int page = 0; page < kPages; ++page) {
        // Keys are FakeRecord(t*2000+page+1), so no two threads share a key and the +1 keeps key
        // 0, a null pointer, out; thread 1, page 0 gives FakeRecord(2001).
        const void* key = FakeRecord(static_cast<uintptr_t>(t * kPages + page + 1));
        TkxUriScanDataController::Entry* entry = table.Acquire(key);
        entry->Payload.Links = page;
        // Acquiring a key in progress returns its existing entry with Key set; each entry is still
        // released only once and Count must reach 0, so the repeat Acquire needs no Release of its
        // own.
        if (table.Acquire(key) != entry || entry->Key != key) mismatch = true;
        held.push_back(entry);
      }
      for (int page = 0; page < kPages; ++page) {
        // Links is checked only after all of the thread's pages were acquired, so an entry shared
        // with or overwritten by another page would show a wrong value here.
        if (held[page]->Payload.Links != page) mismatch = true;
        table.Release(held[page]);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(mismatch.load());
  EXPECT_EQ(table.Count(), 0);
  // A page acquired again after its release starts from a fresh payload.
  TkxUriScanDataController::Entry* again = table.Acquire(FakeRecord(1));
  EXPECT_EQ(again->Payload.Links, 0);
  EXPECT_FALSE(again->Payload.InScan);
  EXPECT_EQ(table.Count(), 1);
}

TEST(WorkerCrawlDelay, RequestStartsOfFourThreadsAreTheDelayApart) {
  constexpr int kThreads = 4;
  constexpr std::chrono::milliseconds kDelay(60);
  // The clock is told how many threads use it, and each thread calls Leave once it is done with
  // its waits.
  test::FakeClock clock(kThreads);
  TkxCrawlDelayGate gate(clock);
  std::mutex lock;
  std::vector<TkxClock::TimePoint> starts;
  const TkxClock::TimePoint began = clock.Now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 3; ++i) {
        gate.Wait(static_cast<int32_t>(kDelay.count()));
        // The lock is taken before reading Now, so starts are appended one thread at a time.
        std::lock_guard<std::mutex> hold(lock);
        starts.push_back(clock.Now());
      }
      clock.Leave();
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(starts.size(), 12u);
  // The first waits too, and no start waits longer than it must.
  for (size_t i = 0; i < starts.size(); ++i)
    EXPECT_EQ(starts[i] - began, kDelay * static_cast<int>(i + 1)) << "start " << i;
}

TEST(WorkerCrawlDelay, WaitsOnlyWhatIsLeftOfTheDelayAndNothingWithoutOne) {
  test::FakeClock clock;
  TkxCrawlDelayGate gate(clock);
  const TkxClock::TimePoint began = clock.Now();
  // A delay of 0 never waits, even over 100 calls.
  for (int i = 0; i < 100; ++i) gate.Wait(0);
  EXPECT_EQ(clock.Now(), began);
  // No request came before, yet this first Wait still takes the full 60 ms.
  gate.Wait(60);
  EXPECT_EQ(clock.Now() - began, std::chrono::milliseconds(60));
  clock.SleepUntil(began + std::chrono::milliseconds(100));  // a request of 40 ms
  // The last start was at 60 ms, so the next may begin at 120; the clock is at 100, so Wait sleeps
  // only the 20 ms left.
  gate.Wait(60);
  EXPECT_EQ(clock.Now() - began, std::chrono::milliseconds(120));
  clock.SleepUntil(began + std::chrono::milliseconds(200));
  // The last start was at 120 ms, and 120 + 60 = 180 is already past at 200, so Wait returns at
  // once.
  gate.Wait(60);  // the delay passed meanwhile
  EXPECT_EQ(clock.Now() - began, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace velmora
