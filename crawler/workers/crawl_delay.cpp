#include "crawler/workers/crawl_delay.h"

#include <chrono>
#include <mutex>

namespace velmora {

void TkxCrawlDelayGate::Wait(int32_t delay_ms) {
  if (delay_ms <= 0) return;
  const std::chrono::milliseconds delay(delay_ms);
  for (;;) {
    TkxClock::TimePoint next;
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      const TkxClock::TimePoint now = clock_.Now();
      if (!started_) {
        // Never run: the stopwatch starts now and this caller waits the whole delay.
        started_ = true;
        last_ = now;
      }
      if (now - last_ >= delay) {
        last_ = now;
        return;
      }
      next = last_ + delay;
    }
    clock_.SleepUntil(next);
  }
}

}  // namespace velmora
