#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/steady_clock.h"

namespace velmora::test {

// A clock whose time moves only while every participant waits in it: it then jumps to
// the earliest deadline among them, so a test sees exact times whatever the scheduler
// does. Every thread that may wait on the clock is a participant, counted before it
// starts (the constructor, Join) until it ends (Leave); a thread that is not one must
// not wait on it.
class FakeClock final : public TkxClock {
 public:
  explicit FakeClock(int participants = 1);

  void Join(int count = 1);
  void Leave();
  // Blocks the caller (a participant or not) until `count` participants wait.
  void AwaitWaiters(int count);

  TimePoint Now() override;
  void SleepUntil(TimePoint deadline) override;
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                 const std::function<bool()>& done) override;

 private:
  struct Waiter {
    TimePoint deadline;
    bool woken = false;
  };

  // Under mutex_: a waiter enters, leaves; when all participants wait, time jumps.
  void Enter(Waiter& waiter);
  void Exit(const Waiter& waiter);
  int Waiting() const;
  void JumpWhenAllWait();

  std::mutex mutex_;
  std::condition_variable changed_;
  TimePoint now_;
  int participants_;
  std::vector<Waiter*> waiters_;
};

}  // namespace velmora::test
