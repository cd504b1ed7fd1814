#pragma once

#include <mutex>

namespace velmora {

// A re-entrant lock: the owning thread may enter again and must leave as often as it
// entered. Also usable with std::lock_guard / std::scoped_lock.
class TkxCriticalSection {
 public:
  TkxCriticalSection() = default;
  TkxCriticalSection(const TkxCriticalSection&) = delete;
  TkxCriticalSection& operator=(const TkxCriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }

  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace velmora
