/*
 * Implements the pools. Scan data sits in buckets of hash maps, each behind its own lock.
 * Init-link items come from per-bucket free lists and return to the list they came from. Links-map
 * entries are reference-counted: the first worker to enter a key processes it, and later ones wait
 * on the shared signal until it publishes.
 */
#include "crawler/workers/work_controllers.h"

#include <chrono>
#include <mutex>

namespace velmora {

// --- scan data ---

void TkxUriScanDataController::Rebuild(int32_t bucket_count) {
  buckets_.clear();
  // At least one bucket, so BucketOf always has one to pick.
  const auto count = static_cast<size_t>(bucket_count < 1 ? 1 : bucket_count);
  for (size_t i = 0; i < count; ++i) buckets_.push_back(std::make_unique<Bucket>());
}

TkxUriScanDataController::Entry* TkxUriScanDataController::Acquire(const void* key) {
  Bucket& bucket = BucketOf(key);
  std::lock_guard<TkxCriticalSection> hold(bucket.Lock);
  // operator[] adds an empty pointer for a new key; a second Acquire of the same key returns the
  // same entry.
  std::unique_ptr<Entry>& entry = bucket.Entries[key];
  if (!entry) {
    entry = std::make_unique<Entry>();
    entry->Key = key;
  }
  return entry.get();
}

void TkxUriScanDataController::Release(Entry* entry) {
  Bucket& bucket = BucketOf(entry->Key);
  std::lock_guard<TkxCriticalSection> hold(bucket.Lock);
  bucket.Entries.erase(entry->Key);
}

int32_t TkxUriScanDataController::Count() {
  size_t count = 0;
  // Buckets are locked one after another, so the total is not taken at a single moment.
  for (const std::unique_ptr<Bucket>& bucket : buckets_) {
    std::lock_guard<TkxCriticalSection> hold(bucket->Lock);
    count += bucket->Entries.size();
  }
  return static_cast<int32_t>(count);
}

// --- analysis items ---

TkxAnalyzeLinkItem* TkxAnalyzeLinkController::AcquireItem(const TkxUriInfo* record) {
  Entry* entry = Acquire(record);
  entry->Payload.Entry = entry;
  return &entry->Payload;
}

// --- init-link pool ---

TkxUriInitLinkItem* TkxUriInitLinkController::Take(std::string_view address) {
  const uint32_t bucket = BucketOf(address);
  std::lock_guard<TkxCriticalSection> hold(*locks_[bucket]);
  // The free list is popped first. When it is empty, a new item is bound to this bucket's list,
  // and its FreeHead lets Release put it back without the address.
  TkxUriInitLinkItem* item = free_heads_[bucket];
  if (item != nullptr) {
    free_heads_[bucket] = item->NextFree;
  } else {
    item = AddItem(bucket);
    item->FreeHead = &free_heads_[bucket];
  }
  item->InUse = true;
  return item;
}

void TkxUriInitLinkController::Release(TkxUriInitLinkItem* item) {
  // This is the bucket lock Take held, since AddItem set Lock from the same bucket as FreeHead.
  std::lock_guard<TkxCriticalSection> hold(*item->Lock);
  item->InUse = false;
  item->NextFree = *item->FreeHead;
  *item->FreeHead = item;
}

int32_t TkxUriInitLinkController::InUseCount() {
  int32_t count = 0;
  for (size_t bucket = 0; bucket < heads_.size(); ++bucket) {
    std::lock_guard<TkxCriticalSection> hold(*locks_[bucket]);
    for (TkxUriInitLinkItem* item = heads_[bucket]; item != nullptr; item = item->Next) {
      if (item->InUse) ++count;
    }
  }
  return count;
}

// --- links map ---

TkxLinksMapBufferController::Ticket TkxLinksMapBufferController::Enter(std::string_view key) {
  const uint32_t bucket = BucketOf(key);
  std::lock_guard<TkxCriticalSection> hold(*locks_[bucket]);
  TkxLinksMapBufferItem* free_item = nullptr;
  // One pass finds a live entry with the key and remembers the first item with no holders, for
  // reuse.
  for (TkxLinksMapBufferItem* item = heads_[bucket]; item != nullptr; item = item->Next) {
    if (item->RefCount > 0) {
      if (item->Key == key) {
        ++item->RefCount;
        // Not processing: this caller must WaitFor.
        return {item, false};
      }
    } else if (free_item == nullptr) {
      free_item = item;
    }
  }
  if (free_item == nullptr) free_item = AddItem(bucket);
  free_item->Key.assign(key);
  free_item->Ready = false;
  free_item->Result = nullptr;
  free_item->RefCount = 1;
  return {free_item, true};
}

TkxUriInfo* TkxLinksMapBufferController::WaitFor(TkxLinksMapBufferItem* item) {
  for (;;) {
    // The generation is read before Ready is checked, so a Publish in between changes it and the
    // wait returns at once.
    const uint64_t seen = signal_.Generation();
    {
      std::lock_guard<TkxCriticalSection> hold(*item->Lock);
      if (item->Ready) {
        TkxUriInfo* result = item->Result;
        // The last holder to leave clears the entry, so Enter can reuse it.
        if (--item->RefCount == 0) {
          item->Key.clear();
          item->Ready = false;
          item->Result = nullptr;
        }
        return result;
      }
    }
    signal_.WaitFor(seen, std::chrono::milliseconds(250));
  }
}

void TkxLinksMapBufferController::Publish(TkxLinksMapBufferItem* item, TkxUriInfo* result) {
  bool waiters = false;
  {
    std::lock_guard<TkxCriticalSection> hold(*item->Lock);
    // Below 2 only the publisher holds the entry, so no result is kept. With 3, two waiters
    // remain: the result is stored, the count drops to 2, and the second WaitFor frees the entry.
    if (item->RefCount < 2) {
      item->Key.clear();
      item->Ready = false;
      item->Result = nullptr;
    } else {
      item->Result = result;
      item->Ready = true;
      waiters = true;
    }
    --item->RefCount;
  }
  // This wakes every waiter on the signal, outside the item lock; each waiter rechecks its own
  // item.
  if (waiters) signal_.Notify();
}

}  // namespace velmora
