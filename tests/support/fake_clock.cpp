/*
 * Simulated time for tests: each sleeping or waiting thread lists a Waiter from its own stack in
 * waiters_ under mutex_, and once the unwoken waiters number at least the participants,
 * JumpWhenAllWait sets now_ to their earliest deadline and wakes every waiter due by then.
 * SleepUntil blocks on the clock's own condition variable, while WaitUntil keeps the caller's lock
 * and re-checks the caller's predicate between short waits.
 */
#include "tests/support/fake_clock.h"

#include <algorithm>
#include <chrono>

namespace velmora::test {

// Any start will do; an hour in, so that a default time point lies in the past.
FakeClock::FakeClock(int participants) : now_(std::chrono::hours(1)), participants_(participants) {}

void FakeClock::Join(int count) {
  std::lock_guard<std::mutex> hold(mutex_);
  participants_ += count;
}

// Fewer participants may now all be waiting, so time may have to jump here.
void FakeClock::Leave() {
  std::lock_guard<std::mutex> hold(mutex_);
  --participants_;
  JumpWhenAllWait();
}

void FakeClock::AwaitWaiters(int count) {
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [&] { return Waiting() >= count; });
}

TkxClock::TimePoint FakeClock::Now() {
  std::lock_guard<std::mutex> hold(mutex_);
  return now_;
}

void FakeClock::SleepUntil(TimePoint deadline) {
  std::unique_lock<std::mutex> hold(mutex_);
  // A deadline already reached returns without entering, so it never counts as waiting and never
  // moves time.
  if (deadline <= now_) return;
  Waiter waiter{deadline};
  Enter(waiter);
  changed_.wait(hold, [&] { return waiter.woken; });
  // The waiter lives on this stack frame; Exit removes its pointer before the function returns.
  Exit(waiter);
}

bool FakeClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                          const std::function<bool()>& done) {
  if (done()) return true;
  Waiter waiter{deadline};
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (deadline <= now_) return false;
    Enter(waiter);
  }
  for (;;) {
    const bool finished = done();
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (finished || waiter.woken) {
        Exit(waiter);
        return finished;
      }
    }
    // Only the caller's code notifies `changed`, never this clock: a short real wait
    // notices a jump of time as well.
    changed.wait_for(lock, std::chrono::milliseconds(1));
  }
}

void FakeClock::Enter(Waiter& waiter) {
  waiters_.push_back(&waiter);
  changed_.notify_all();
  JumpWhenAllWait();
}

void FakeClock::Exit(const Waiter& waiter) {
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
}

int FakeClock::Waiting() const {
  return static_cast<int>(std::count_if(waiters_.begin(), waiters_.end(), [](const Waiter* w) { return !w->woken; }));
}

void FakeClock::JumpWhenAllWait() {
  const int waiting = Waiting();
  // With 2 participants, one waiting until now+5s and one entering until now+2s, now_ becomes
  // now+2s and only the second wakes; the max below keeps time from going back.
  if (waiting == 0 || waiting < participants_) return;
  TimePoint earliest = TimePoint::max();
  for (const Waiter* waiter : waiters_)
    if (!waiter->woken) earliest = std::min(earliest, waiter->deadline);
  now_ = std::max(now_, earliest);
  for (Waiter* waiter : waiters_)
    if (waiter->deadline <= now_) waiter->woken = true;
  changed_.notify_all();
}

}  // namespace velmora::test
