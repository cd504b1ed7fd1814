#pragma once

#include <mutex>

#include "foundation/thread_annotations.h"

namespace velmora {

// A re-entrant lock: the owning thread may enter again and must leave as often as it
// entered. Also usable with std::lock_guard / std::scoped_lock.
class CAPABILITY("mutex") TkxCriticalSection {
 public:
  TkxCriticalSection() = default;
  TkxCriticalSection(const TkxCriticalSection&) = delete;
  TkxCriticalSection& operator=(const TkxCriticalSection&) = delete;

  void Enter() ACQUIRE() { mutex_.lock(); }
  void Leave() RELEASE() { mutex_.unlock(); }

  void lock() ACQUIRE() { Enter(); }
  void unlock() RELEASE() { Leave(); }

 private:
  std::recursive_mutex mutex_;
};

}  // namespace velmora

// std::lock_guard over the lock above, as the standard one but telling the thread-safety
// analysis that the lock is held for the guard's lifetime (the standard library's own
// guard carries no annotations).
template <>
class SCOPED_CAPABILITY std::lock_guard<velmora::TkxCriticalSection> {
 public:
  using mutex_type = velmora::TkxCriticalSection;

  explicit lock_guard(mutex_type& lock) ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
  lock_guard(mutex_type& lock, std::adopt_lock_t) REQUIRES(lock) : lock_(lock) {}
  ~lock_guard() RELEASE() { lock_.unlock(); }
  lock_guard(const lock_guard&) = delete;
  lock_guard& operator=(const lock_guard&) = delete;

 private:
  mutex_type& lock_;
};
