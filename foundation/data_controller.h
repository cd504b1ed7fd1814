#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/bucket_hash.h"
#include "foundation/critical_section.h"

namespace velmora {

// A keyed, bucketed, thread-safe pool of work data. Each bucket is a chain of entries
// behind a lock of its own; the bucket of a key is the pointer hash of the key.
// Acquire binds a free entry to a key (or returns the entry already bound to it);
// Release frees the entry, and its payload stays for the next key of that bucket.
// Between the two calls the payload belongs to the acquiring thread alone.
//
// TPayload is default-constructible (that is how a payload is created); it is reset
// before every new binding by its Reset() member when it has one, else by assigning
// a value-initialised TPayload; its destructor frees it.
//
// Rebuild and Clear only while no entry is bound.
template <class TPayload>
class TkxThreadSafeDataController {
 public:
  struct Entry {
    TPayload Payload{};
    const void* Key = nullptr;  // nullptr: the entry is free
    TkxCriticalSection* Lock = nullptr;
    Entry* Next = nullptr;
  };

  explicit TkxThreadSafeDataController(int32_t bucket_count) { Rebuild(bucket_count); }
  TkxThreadSafeDataController(const TkxThreadSafeDataController&) = delete;
  TkxThreadSafeDataController& operator=(const TkxThreadSafeDataController&) = delete;
  ~TkxThreadSafeDataController() { Clear(); }

  // n buckets (at least 1), each with its lock and one free entry made in advance.
  void Rebuild(int32_t n) {
    Clear();
    const auto count = static_cast<size_t>(n < 1 ? 1 : n);
    locks_.reserve(count);
    heads_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      locks_.push_back(std::make_unique<TkxCriticalSection>());
      heads_.push_back(NewEntry(locks_.back().get(), nullptr));
    }
  }

  // key must not be nullptr.
  Entry* Acquire(const void* key) {
    const uint32_t bucket = PointerHash(key, static_cast<uint32_t>(heads_.size()));
    std::lock_guard<TkxCriticalSection> hold(*locks_[bucket]);
    Entry* free_entry = nullptr;
    for (Entry* entry = heads_[bucket]; entry != nullptr; entry = entry->Next) {
      if (entry->Key == key) return entry;
      if (entry->Key == nullptr && free_entry == nullptr) free_entry = entry;
    }
    if (free_entry == nullptr) {
      free_entry = NewEntry(locks_[bucket].get(), heads_[bucket]);
      heads_[bucket] = free_entry;
    } else {
      ResetPayload(free_entry->Payload);
    }
    free_entry->Key = key;
    return free_entry;
  }

  void Release(Entry* entry) {
    std::lock_guard<TkxCriticalSection> hold(*entry->Lock);
    entry->Key = nullptr;
  }

  // Frees every entry, payload and lock.
  void Clear() {
    for (Entry* head : heads_) {
      while (head != nullptr) {
        Entry* next = head->Next;
        delete head;
        head = next;
      }
    }
    heads_.clear();
    locks_.clear();
  }

  int32_t BucketCount() const { return static_cast<int32_t>(heads_.size()); }

 private:
  static void ResetPayload(TPayload& payload) {
    if constexpr (requires { payload.Reset(); }) {
      payload.Reset();
    } else {
      payload = TPayload{};
    }
  }

  static Entry* NewEntry(TkxCriticalSection* lock, Entry* next) {
    auto* entry = new Entry;
    ResetPayload(entry->Payload);
    entry->Lock = lock;
    entry->Next = next;
    return entry;
  }

  std::vector<Entry*> heads_;
  std::vector<std::unique_ptr<TkxCriticalSection>> locks_;
};

}  // namespace velmora
