// The pacing of online validation requests: slots, pauses after each request, back-off
// after an abort, and stopping waiters.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "crawler/validation/validation_gate.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(ValidationController, StartsWaitForThePauseOfTheRequestBeforeAndFiveTimesAfterAnAbort) {
  TkxValidationGate controller("http://127.0.0.1/");
  controller.SetPauses(60, 120);
  ASSERT_TRUE(controller.Acquire());
  controller.Release(1);
  Clock::time_point start = Clock::now();
  ASSERT_TRUE(controller.Acquire());
  EXPECT_GE(Since(start), milliseconds(60));
  controller.Release(5);
  start = Clock::now();
  ASSERT_TRUE(controller.Acquire());
  EXPECT_GE(Since(start), milliseconds(300));
  controller.Release(1);
  EXPECT_EQ(controller.ActiveRequests(), 0);
}

TEST(ValidationController, NeverAdmitsMoreThanTheLimitAtOnce) {
  TkxValidationGate controller("http://127.0.0.1/");
  controller.SetLimit(2);
  controller.SetPauses(0, 5);
  controller.SetPollInterval(5);
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 6; ++i) {
    workers.emplace_back([&] {
      for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(controller.Acquire());
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(milliseconds(3));
        --running;
        controller.Release(1);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(controller.ActiveRequests(), 0);
}

TEST(ValidationController, StopReleasesWaitersForASlotAndForThePauseAndRefusesNewStarts) {
  TkxValidationGate controller("http://127.0.0.1/");
  controller.SetPauses(20000, 30000);
  ASSERT_TRUE(controller.Acquire());  // holds the only slot
  std::atomic<bool> slot_waiter{true};
  std::thread waiting_for_slot([&] { slot_waiter = controller.Acquire(); });
  controller.Release(1);  // the waiter now sits in a 20 s pause
  std::this_thread::sleep_for(milliseconds(50));
  const Clock::time_point start = Clock::now();
  controller.SetStopped(true);
  waiting_for_slot.join();
  EXPECT_LT(Since(start), milliseconds(1000));
  EXPECT_FALSE(slot_waiter.load());
  EXPECT_EQ(controller.ActiveRequests(), 0);  // the refused start gave its slot back
  EXPECT_FALSE(controller.Acquire());

  // A waiter for a full slot gives up within one poll interval.
  controller.SetStopped(false);
  controller.SetLimit(0);
  std::thread blocked([&] { slot_waiter = controller.Acquire(); });
  std::this_thread::sleep_for(milliseconds(50));
  controller.SetStopped(true);
  const Clock::time_point stop = Clock::now();
  blocked.join();
  EXPECT_LT(Since(stop), milliseconds(1000));
  EXPECT_FALSE(slot_waiter.load());
}

}  // namespace
}  // namespace velmora
