#include "crawler/workers/crawl_delay.h"

#include <mutex>
#include <thread>

namespace velmora {

void TkxCrawlDelayGate::Wait(int32_t delay_ms) {
  if (delay_ms <= 0) return;
  const Clock::duration delay = std::chrono::milliseconds(delay_ms);
  for (;;) {
    Clock::duration remaining;
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      const Clock::time_point now = Clock::now();
      if (!started_) {
        // Never run: the stopwatch starts now and this caller waits the whole delay.
        started_ = true;
        last_ = now;
      }
      const Clock::duration elapsed = now - last_;
      if (elapsed >= delay) {
        last_ = now;
        return;
      }
      remaining = delay - elapsed;
    }
    std::this_thread::sleep_for(remaining);
  }
}

}  // namespace velmora
