/*
 * Provides the process's clock as a function-local static, built on first call, forwarding to
 * std::chrono::steady_clock, std::this_thread and the condition variable.
 */
#include "foundation/steady_clock.h"

#include <thread>

namespace velmora {
namespace {

class SteadyClock final : public TkxClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void SleepUntil(TimePoint deadline) override { std::this_thread::sleep_until(deadline); }
  bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                 const std::function<bool()>& done) override {
    // The predicate form rechecks done after each wake, so spurious wakeups do not end the wait
    // early.
    return changed.wait_until(lock, deadline, done);
  }
};

}  // namespace

TkxClock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

}  // namespace velmora
