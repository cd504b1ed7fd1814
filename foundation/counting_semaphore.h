#pragma once

// A counting semaphore on a mutex and a condition variable. The standard library's
// (libstdc++ 12) can miss a wake-up: a waiter whose weak compare-exchange fails
// spuriously goes to sleep with the count above zero and nobody left to wake it, which
// hung a reader/writer lock with every thread waiting.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velmora {

class TkxCountingSemaphore {
 public:
  TkxCountingSemaphore() = default;
  TkxCountingSemaphore(const TkxCountingSemaphore&) = delete;
  TkxCountingSemaphore& operator=(const TkxCountingSemaphore&) = delete;

  void acquire() {
    std::unique_lock<std::mutex> hold(mutex_);
    available_.wait(hold, [this] { return count_ > 0; });
    --count_;
  }

  void release(int32_t count = 1) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      count_ += count;
    }
    if (count == 1) {
      available_.notify_one();
    } else {
      available_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable available_;
  int64_t count_ = 0;
};

}  // namespace velmora
