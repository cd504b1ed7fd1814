#pragma once

// The time that pacing code goes by, given to it rather than read by it: the system's
// steady clock in the program, a clock of their own in tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace velmora {

class TkxClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~TkxClock() = default;

  virtual TimePoint Now() = 0;
  // Returns once `deadline` has come.
  virtual void SleepUntil(TimePoint deadline) = 0;
  // `lock` is held on entry and on return. Waits on `changed` (released meanwhile) until
  // `done()` holds or `deadline` comes, and returns done(). A caller that changes what
  // done() reads notifies `changed` under the lock.
  virtual bool WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, TimePoint deadline,
                         const std::function<bool()>& done) = 0;
};

// The system's steady clock, shared by the whole process.
TkxClock& SystemClock();

}  // namespace velmora
