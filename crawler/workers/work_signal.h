#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velmora {

// Wakes the threads of a scan that wait for something to happen: work pushed on a
// stack, a record published in the links map, a worker ended, the scan stopped.
//
// A waiter reads Generation() before it looks for what it wants and passes that value
// to WaitFor, so a notification between the look and the wait is never lost. Waits are
// bounded: a waiter still polls at its usual pace when nobody notifies.
class TkxWorkSignal {
 public:
  uint64_t Generation() {
    std::lock_guard<std::mutex> hold(mutex_);
    return generation_;
  }

  void Notify() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++generation_;
    }
    changed_.notify_all();
  }

  // Wakes one waiter: for one unit of work, one idle worker is enough.
  void NotifyOne() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++generation_;
    }
    changed_.notify_one();
  }

  // Returns when the generation differs from `seen` or `limit` has passed.
  void WaitFor(uint64_t seen, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait_for(hold, limit, [&] { return generation_ != seen; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t generation_ = 0;
};

}  // namespace velmora
