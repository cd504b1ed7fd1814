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

void TkxMultiReadExclusiveWrite_CounterLock::BeginRead() {
  for (bool spun = false;; spun = true) {
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      if (!(StateNow() == -1 || (mode_ != 0 && waiting_writers_ > 0))) {
        SetState(StateNow() + 1);
        return;
      }
      if (spun) {
        ++waiting_readers_;
        break;
      }
    }
    SpinWhile([this] { return StateNow() == -1; });
  }
  // Whoever releases us has already counted us into the state.
  readers_.acquire();
}

void TkxMultiReadExclusiveWrite_CounterLock::BeginWrite() {
  for (bool spun = false;; spun = true) {
    {
      std::lock_guard<TkxCriticalSection> hold(lock_);
      if (StateNow() == 0) {
        SetState(-1);
        return;
      }
      if (spun) {
        ++waiting_writers_;
        break;
      }
    }
    SpinWhile([this] { return StateNow() != 0; });
  }
  writers_.acquire();
}

void TkxMultiReadExclusiveWrite_CounterLock::EndRead() {
  Wake wake = Wake::Nobody;
  int32_t readers = 0;
  {
    std::lock_guard<TkxCriticalSection> hold(lock_);
    SetState(StateNow() - 1);
    if (StateNow() == 0) {
      wake = ChooseAfterRead();
      readers = Apply(wake);
    }
  }
  Release(wake, readers);
}

void TkxMultiReadExclusiveWrite_CounterLock::EndWrite() {
  Wake wake;
  int32_t readers;
  {
    std::lock_guard<TkxCriticalSection> hold(lock_);
    SetState(0);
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
  if (mode_ == 1 && waiting_writers_ > 0) return Wake::OneWriter;
  if (waiting_readers_ > 0) return Wake::AllReaders;
  return waiting_writers_ > 0 ? Wake::OneWriter : Wake::Nobody;
}

int32_t TkxMultiReadExclusiveWrite_CounterLock::Apply(Wake wake) {
  switch (wake) {
    case Wake::OneWriter:
      SetState(-1);
      --waiting_writers_;
      return 0;
    case Wake::AllReaders: {
      const int32_t readers = waiting_readers_;
      SetState(readers);
      waiting_readers_ = 0;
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
  return *locks_[PointerHash(object, static_cast<uint32_t>(locks_.size()))];
}

}  // namespace velmora
