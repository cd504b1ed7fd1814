#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/counting_semaphore.h"
#include "foundation/critical_section.h"
#include "foundation/thread_annotations.h"

namespace velmora {

// Many readers or one writer, built from an internal lock and two counting semaphores.
// A thread that finds the lock taken spins a moment before it waits on a semaphore.
// Not re-entrant: a reader must not ask to write, a writer must not ask again. Every
// Begin needs its End.
//
// Mode 0 prefers readers: readers never wait for queued writers.
// Mode 1 prefers writers: a new reader waits while writers wait; after a write the
//   next waiting writer goes before the waiting readers.
// Mode 2 stops new readers while a writer waits, but after each write lets all the
//   waiting readers in before the next writer.
class CAPABILITY("read/write lock") TkxMultiReadExclusiveWrite_CounterLock {
 public:
  // A mode above 2 counts as 0: it would name no thread to wake and leave waiters
  // blocked for ever.
  explicit TkxMultiReadExclusiveWrite_CounterLock(uint8_t mode = 0) : mode_(mode > 2 ? 0 : mode) {}
  TkxMultiReadExclusiveWrite_CounterLock(const TkxMultiReadExclusiveWrite_CounterLock&) = delete;
  TkxMultiReadExclusiveWrite_CounterLock& operator=(const TkxMultiReadExclusiveWrite_CounterLock&) = delete;

  void BeginRead() ACQUIRE_SHARED();
  void EndRead() RELEASE_SHARED();
  void BeginWrite() ACQUIRE();
  void EndWrite() RELEASE();

  uint8_t Mode() const { return mode_; }
  // Snapshots of the counters, for diagnostics and tests: State is the number of
  // readers inside, -1 while a writer is inside, 0 when free.
  int32_t State();
  int32_t WaitingReaders();
  int32_t WaitingWriters();

 private:
  enum class Wake { Nobody, OneWriter, AllReaders };
  Wake ChooseAfterRead() const;
  Wake ChooseAfterWrite() const;
  // Applies the choice to the counters under the lock; returns the readers to release.
  int32_t Apply(Wake wake);
  void Release(Wake wake, int32_t readers);

  TkxCriticalSection lock_;
  const uint8_t mode_;
  TkxCountingSemaphore readers_;
  TkxCountingSemaphore writers_;
  // The state in the low 32 bits, and kQueued while a thread waits on a semaphore. A lock
  // nobody waits for is taken and left with one compare-and-swap of this word, without
  // lock_; once kQueued is set, those swaps fail and every change goes through lock_, so
  // a thread that queued is always seen by the one that must wake it.
  static constexpr uint64_t kQueued = uint64_t{1} << 32;
  std::atomic<uint64_t> word_ = 0;
  static int32_t StateOf(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word)); }
  static uint64_t WordOf(int32_t state, bool queued) { return static_cast<uint32_t>(state) | (queued ? kQueued : 0); }
  int32_t StateNow() const { return StateOf(word_.load(std::memory_order_relaxed)); }
  // The one swap of the fast path: from a word without kQueued whose state `admits`, to
  // that state plus `delta`.
  template <class Admits>
  bool TrySwap(Admits admits, int32_t delta);
  // Under lock_: the state becomes change(state), kQueued follows the waiting counts.
  template <class Change>
  void Publish(Change change);
  // Under lock_: enters at once when the state `admits` (adding `delta`); otherwise, when
  // `queue` is set, marks the word queued, still seen blocked, and counts the caller in
  // `waiting`. Returns whether the caller entered.
  template <class Admits>
  bool EnterOrQueue(Admits admits, int32_t delta, bool queue, int32_t& waiting);
  int32_t waiting_readers_ = 0;
  int32_t waiting_writers_ = 0;
};

// Scoped holders for the lock above: shared for reading, exclusive for writing.
class SCOPED_CAPABILITY TkxReadLock {
 public:
  explicit TkxReadLock(TkxMultiReadExclusiveWrite_CounterLock& lock) ACQUIRE_SHARED(lock) : lock_(lock) {
    lock_.BeginRead();
  }
  ~TkxReadLock() RELEASE_GENERIC() { lock_.EndRead(); }
  TkxReadLock(const TkxReadLock&) = delete;
  TkxReadLock& operator=(const TkxReadLock&) = delete;

 private:
  TkxMultiReadExclusiveWrite_CounterLock& lock_;
};

class SCOPED_CAPABILITY TkxWriteLock {
 public:
  explicit TkxWriteLock(TkxMultiReadExclusiveWrite_CounterLock& lock) ACQUIRE(lock) : lock_(lock) {
    lock_.BeginWrite();
  }
  ~TkxWriteLock() RELEASE() { lock_.EndWrite(); }
  TkxWriteLock(const TkxWriteLock&) = delete;
  TkxWriteLock& operator=(const TkxWriteLock&) = delete;

 private:
  TkxMultiReadExclusiveWrite_CounterLock& lock_;
};

// A striped set of read/write locks: an object's lock is chosen by the pointer hash of
// its address, so objects that hash alike share (and serialise on) one lock. A holder
// never takes two locks of the same master at once. Resize only while no lock is held.
class TkxReadWriteMaster {
 public:
  explicit TkxReadWriteMaster(uint8_t mode = 0);

  // n below 1 counts as 1; new locks get the master's mode.
  void Resize(int32_t n);
  int32_t Count() const { return static_cast<int32_t>(locks_.size()); }
  TkxMultiReadExclusiveWrite_CounterLock& LockFor(const void* object);
  TkxMultiReadExclusiveWrite_CounterLock& Lock(int32_t index) { return *locks_[index]; }

 private:
  std::vector<std::unique_ptr<TkxMultiReadExclusiveWrite_CounterLock>> locks_;
  uint8_t mode_;
};

}  // namespace velmora
