#pragma once

#include <cstdint>
#include <ctime>

namespace velmora {

// A stopwatch in milliseconds over the monotonic clock, or over the CPU time of the
// thread that started it. Never throws: when the thread clock is unavailable it falls
// back to the monotonic clock.
class TkxStopwatch {
 public:
  void Reset();
  void Start(bool use_thread_time = false);
  // Milliseconds since Start (0 when never started); the stopwatch keeps running.
  int64_t Elapsed();
  int64_t LastElapsed() const { return last_elapsed_; }
  bool UsesThreadTime() const { return use_thread_time_; }

 private:
  // The current reading of the chosen clock in ms, or -1 when it cannot be read.
  int64_t Now() const;

  bool started_ = false;
  bool use_thread_time_ = false;
  clockid_t thread_clock_ = CLOCK_MONOTONIC;  // the CPU clock of the starting thread
  int64_t start_ = 0;
  int64_t last_elapsed_ = 0;
};

}  // namespace velmora
