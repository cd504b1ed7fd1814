// The pacing of online validation requests: slots, pauses after each request, back-off
// after an abort, and stopping waiters. The gate runs on a clock of the test's own, so
// every time it waits is exact.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crawler/validation/validation_gate.h"
#include "tests/support/fake_clock.h"

namespace velmora {
namespace {

using std::chrono::milliseconds;

TEST(ValidationController, StartsWaitForThePauseOfTheRequestBeforeAndFiveTimesAfterAnAbort) {
  test::FakeClock clock;
  TkxValidationGate controller("http://127.0.0.1/", clock);
  controller.SetPauses(60, 120);
  TkxClock::TimePoint start = clock.Now();
  ASSERT_TRUE(controller.Acquire());
  EXPECT_EQ(clock.Now(), start);  // nothing came before
  controller.Release(1);
  start = clock.Now();
  ASSERT_TRUE(controller.Acquire());
  EXPECT_GE(clock.Now() - start, milliseconds(60));
  EXPECT_LE(clock.Now() - start, milliseconds(120));
  controller.Release(5);
  start = clock.Now();
  ASSERT_TRUE(controller.Acquire());
  EXPECT_GE(clock.Now() - start, milliseconds(300));
  EXPECT_LE(clock.Now() - start, milliseconds(600));
  controller.Release(1);
  EXPECT_EQ(controller.ActiveRequests(), 0);
}

TEST(ValidationController, AdmitsTheLimitAtOnceAndNeverMore) {
  constexpr int kThreads = 6;
  test::FakeClock clock(kThreads);
  TkxValidationGate controller("http://127.0.0.1/", clock);
  controller.SetLimit(2);
  controller.SetPauses(0, 5);
  controller.SetPollInterval(5);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < kThreads; ++i) {
    workers.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        if (!controller.Acquire()) {
          ADD_FAILURE() << "a start was refused";
          break;
        }
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        clock.SleepUntil(clock.Now() + milliseconds(3));  // the request
        --running;
        controller.Release(1);
      }
      clock.Leave();
    });
  }
  for (std::thread& worker : workers) worker.join();
  // Time stands while any thread runs, so the first two starts overlap whatever the
  // order the threads ran in.
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(controller.ActiveRequests(), 0);
}

TEST(ValidationController, StopReleasesWaitersForASlotAndForThePauseAndRefusesNewStarts) {
  test::FakeClock clock(2);  // the test and its waiter: time stands until both wait
  TkxValidationGate controller("http://127.0.0.1/", clock);
  controller.SetPauses(20000, 30000);
  ASSERT_TRUE(controller.Acquire());  // holds the only slot
  std::atomic<bool> slot_waiter{true};
  std::thread waiting_for_slot([&] {
    slot_waiter = controller.Acquire();
    clock.Leave();
  });
  clock.AwaitWaiters(1);  // the waiter polls for the slot
  controller.Release(1);
  // The waiter takes the slot and gives the lock back only once it sits in a 20 s pause.
  while (controller.ActiveRequests() == 0) std::this_thread::yield();
  const TkxClock::TimePoint stop = clock.Now();
  controller.SetStopped(true);
  waiting_for_slot.join();
  EXPECT_EQ(clock.Now(), stop);  // the stop, not the pause, ended the wait
  EXPECT_FALSE(slot_waiter.load());
  EXPECT_EQ(controller.ActiveRequests(), 0);  // the refused start gave its slot back
  EXPECT_FALSE(controller.Acquire());

  // A waiter for a full slot gives up as well.
  controller.SetStopped(false);
  controller.SetLimit(0);
  clock.Join();
  std::thread blocked([&] {
    slot_waiter = controller.Acquire();
    clock.Leave();
  });
  clock.AwaitWaiters(1);
  controller.SetStopped(true);
  blocked.join();
  EXPECT_EQ(clock.Now(), stop);
  EXPECT_FALSE(slot_waiter.load());
  clock.Leave();
}

}  // namespace
}  // namespace velmora
