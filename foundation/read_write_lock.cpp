/*
 * Implements the counter lock and the striped master. A thread first tries one compare-and-swap on
 * word_ without lock_. If that fails, it retries under lock_, spins outside it while the lock
 * looks busy, and retries once more; if still refused, it sets kQueued, counts itself as waiting
 * and blocks on readers_ or writers_. The thread that frees the lock picks whom to wake under
 * lock_, writes them into the state there, and releases the semaphore after leaving lock_.
 */
#include "foundation/read_write_lock.h"

#include <mutex>

#include "foundation/bucket_hash.h"

namespace velmora {

namespace {

// These locks guard records and are held for a microsecond or two, by a thread that is
// usually running on another core: waiting that long by spinning is far cheaper than
// sleeping on a semaphore, which costs two system calls and two context switches, and on
// a busy machine makes the next threads queue behind a holder that is not running yet.
constexpr int kSpins = 200;

template <class Busy>
void SpinWhile(Busy busy) {
  for (int i = 0; i < kSpins && busy(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

}  // namespace

// Fails without retrying when the word changes between load and swap; callers then take the slow
// path under lock_, so a lost race costs speed, not correctness.
template <class Admits>
bool TkxMultiReadExclusiveWrite_CounterLock::TrySwap(Admits admits, int32_t delta) {
  uint64_t word = word_.load(std::memory_order_relaxed);
  if ((word & kQueued) != 0 || !admits(StateOf(word))) return false;
  return word_.compare_exchange_strong(word, WordOf(StateOf(word) + delta, false), std::memory_order_acq_rel,
                                       std::memory_order_relaxed);
}

template <class Change>
void TkxMultiReadExclusiveWrite_CounterLock::Publish(Change change) {
  // The waiting counts change only under lock_, which the caller holds, so queued stays right
  // while the loop retries against concurrent fast-path swaps.
  const bool queued = waiting_readers_ > 0 || waiting_writers_ > 0;
  uint64_t word = word_.load(std::memory_order_relaxed);
  while (!word_.compare_exchange_weak(word, WordOf(change(StateOf(word)), queued), std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
  }
}

template <class Admits>
bool TkxMultiReadExclusiveWrite_CounterLock::EnterOrQueue(Admits admits, int32_t delta, bool queue, int32_t& waiting) {
  uint64_t word = word_.load(std::memory_order_relaxed);
  for (;;) {
    const int32_t state = StateOf(word);
    if (admits(state)) {
      // Keeps kQueued as found, since entering does not end anyone else's wait; a failed swap
      // reloads word and the loop judges the new state again.
      if (word_.compare_exchange_weak(word, WordOf(state + delta, (word & kQueued) != 0), std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
        return true;
      }
    } else if (!queue) {
      return false;
    } else if (word_.compare_exchange_weak(word, word | kQueued, std::memory_order_acq_rel,
                                           std::memory_order_relaxed)) {
      // Once the bit is set, the holder's End can no longer take the fast path, so it reaches
      // lock_ and sees this count.
      ++waiting;
      return false;
    }
  }
}

// The lock's own bookkeeping is beyond the thread-safety analysis: these four hand out
// the capability the class implements.
void TkxMultiReadExclusiveWrite_CounterLock::BeginRead() NO_THREAD_SAFETY_ANALYSIS {
  // A reader is refused while a writer is inside, and in modes 1 and 2 also while writers are
  // queued; in mode 0 queued writers never hold it back.
  const auto admits = [this](int32_t state) { return !(state == -1 || (mode_ != 0 && waiting_writers_ > 0)); };
  // Without queued threads waiting_writers_ is 0 and only the state decides.
  if (TrySwap([](int32_t state) { return state != -1; }, 1)) return;
  // First pass (spun false) tries under lock_ without queuing, then spins outside it; the second
  // pass tries again and queues if refused, then leaves the loop to block.
  for (bool spun = false;; spun = true) {
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      if (EnterOrQueue(admits, 1, spun, waiting_readers_)) return;
      if (spun) break;
    }
    SpinWhile([this] { return StateNow() == -1; });
  }
  // Whoever releases us has already counted us into the state.
  readers_.acquire();
}

void TkxMultiReadExclusiveWrite_CounterLock::BeginWrite() NO_THREAD_SAFETY_ANALYSIS {
  const auto admits = [](int32_t state) { return state == 0; };
  if (TrySwap(admits, -1)) return;
  for (bool spun = false;; spun = true) {
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      if (EnterOrQueue(admits, -1, spun, waiting_writers_)) return;
      if (spun) break;
    }
    SpinWhile([this] { return StateNow() != 0; });
  }
  writers_.acquire();
}

void TkxMultiReadExclusiveWrite_CounterLock::EndRead() NO_THREAD_SAFETY_ANALYSIS {
  if (TrySwap([](int32_t) { return true; }, -1)) return;
  Wake wake = Wake::Nobody;
  int32_t readers = 0;
  {
    std::lock_guard<TkxCriticalSection> hold(lock_);
    int32_t left = 0;
    Publish([&left](int32_t state) { return left = state - 1; });
    // Only the last reader out wakes anyone: with state 3, a leaving reader just lowers it to 2.
    if (left == 0) {
      wake = ChooseAfterRead();
      readers = Apply(wake);
    }
  }
  // The woken threads are already in the state, so no newcomer can take the lock before the
  // semaphore lets them run.
  Release(wake, readers);
}

void TkxMultiReadExclusiveWrite_CounterLock::EndWrite() NO_THREAD_SAFETY_ANALYSIS {
  if (TrySwap([](int32_t) { return true; }, 1)) return;
  Wake wake;
  int32_t readers;
  {
    std::lock_guard<TkxCriticalSection> hold(lock_);
    Publish([](int32_t) { return 0; });
    wake = ChooseAfterWrite();
    readers = Apply(wake);
  }
  Release(wake, readers);
}

TkxMultiReadExclusiveWrite_CounterLock::Wake TkxMultiReadExclusiveWrite_CounterLock::ChooseAfterRead() const {
  if (waiting_writers_ > 0) return Wake::OneWriter;
  if (mode_ == 0 || waiting_readers_ == 0) return Wake::Nobody;
  return Wake::AllReaders;
}

TkxMultiReadExclusiveWrite_CounterLock::Wake TkxMultiReadExclusiveWrite_CounterLock::ChooseAfterWrite() const {
  // Mode 2 example with 3 readers and 1 writer waiting: all 3 readers enter with state 3, kQueued
  // stays set for the writer, and the last reader out wakes it.
  if (mode_ == 1 && waiting_writers_ > 0) return Wake::OneWriter;
  if (waiting_readers_ > 0) return Wake::AllReaders;
  return waiting_writers_ > 0 ? Wake::OneWriter : Wake::Nobody;
}

int32_t TkxMultiReadExclusiveWrite_CounterLock::Apply(Wake wake) {
  switch (wake) {
    case Wake::OneWriter:
      --waiting_writers_;
      // The state is set for the woken thread before it runs, and Publish recomputes kQueued from
      // the lowered counts.
      Publish([](int32_t) { return -1; });
      return 0;
    case Wake::AllReaders: {
      const int32_t readers = waiting_readers_;
      waiting_readers_ = 0;
      Publish([readers](int32_t) { return readers; });
      return readers;
    }
    case Wake::Nobody:
      break;
  }
  return 0;
}

void TkxMultiReadExclusiveWrite_CounterLock::Release(Wake wake, int32_t readers) {
  if (wake == Wake::OneWriter) {
    writers_.release();
  } else if (wake == Wake::AllReaders) {
    readers_.release(readers);
  }
}

int32_t TkxMultiReadExclusiveWrite_CounterLock::State() {
  std::lock_guard<TkxCriticalSection> hold(lock_);
  return StateNow();
}

int32_t TkxMultiReadExclusiveWrite_CounterLock::WaitingReaders() {
  std::lock_guard<TkxCriticalSection> hold(lock_);
  return waiting_readers_;
}

int32_t TkxMultiReadExclusiveWrite_CounterLock::WaitingWriters() {
  std::lock_guard<TkxCriticalSection> hold(lock_);
  return waiting_writers_;
}

TkxReadWriteMaster::TkxReadWriteMaster(uint8_t mode) : mode_(mode) {
  Resize(1);
}

void TkxReadWriteMaster::Resize(int32_t n) {
  if (n < 1) n = 1;
  const auto count = static_cast<size_t>(n);
  if (count < locks_.size()) {
    locks_.resize(count);
    return;
  }
  locks_.reserve(count);
  while (locks_.size() < count) {
    locks_.push_back(std::make_unique<TkxMultiReadExclusiveWrite_CounterLock>(mode_));
  }
}

TkxMultiReadExclusiveWrite_CounterLock& TkxReadWriteMaster::LockFor(const void* object) {
  // The lock chosen depends on the current count, so a Resize can move an object to a different
  // lock.
  return *locks_[PointerHash(object, static_cast<uint32_t>(locks_.size()))];
}

}  // namespace velmora
