#pragma once

#include <cstdint>

#include "foundation/critical_section.h"
#include "foundation/steady_clock.h"

namespace velmora {

// Keeps the request starts of a whole session at least a given number of milliseconds
// apart, whatever the number of workers. The first request waits the full delay, so a
// scan never starts with a burst. Waiting happens outside the lock.
class TkxCrawlDelayGate {
 public:
  explicit TkxCrawlDelayGate(TkxClock& clock = SystemClock()) : clock_(clock) {}

  // Returns at once when delay_ms is 0 or less; otherwise once at least delay_ms have
  // passed since the previous caller was let through.
  void Wait(int32_t delay_ms);

 private:
  TkxClock& clock_;
  TkxCriticalSection lock_;
  TkxClock::TimePoint last_;
  bool started_ = false;
};

}  // namespace velmora
