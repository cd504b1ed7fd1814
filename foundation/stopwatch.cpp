/*
 * Reads the monotonic clock or the thread's CPU clock in whole milliseconds and measures from the
 * reading taken at Start.
 */
#include "foundation/stopwatch.h"

#include <pthread.h>

namespace velmora {

namespace {

int64_t ReadClockMs(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return -1;
  // Example: 2 s and 345678901 ns give 2345 ms; the sub-millisecond rest is dropped.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void TkxStopwatch::Reset() {
  *this = TkxStopwatch();
}

void TkxStopwatch::Start(bool use_thread_time) {
  Reset();
  if (use_thread_time && pthread_getcpuclockid(pthread_self(), &thread_clock_) == 0) {
    use_thread_time_ = true;
    start_ = ReadClockMs(thread_clock_);
    // A thread clock that cannot be read at once falls back to the monotonic clock below.
    if (start_ < 0) use_thread_time_ = false;
  }
  if (!use_thread_time_) start_ = ReadClockMs(CLOCK_MONOTONIC);
  started_ = start_ >= 0;
}

int64_t TkxStopwatch::Now() const {
  return ReadClockMs(use_thread_time_ ? thread_clock_ : CLOCK_MONOTONIC);
}

int64_t TkxStopwatch::Elapsed() {
  if (!started_) return 0;
  const int64_t now = Now();
  // A clock that cannot be read any more (its thread has ended) keeps the last value.
  if (now >= 0) last_elapsed_ = now - start_;
  return last_elapsed_;
}

}  // namespace velmora
