#pragma once

// The keyed pools of a scan. Each has a prime number of buckets with one lock per
// bucket. Analysis items, init-link items and links-map entries are reused; the scan
// data of pages is freed with each completed page.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crawler/workers/work_items.h"
#include "crawler/workers/work_signal.h"
#include "foundation/bucket_hash.h"
#include "foundation/critical_section.h"
#include "foundation/data_controller.h"

namespace velmora {

// Scan data per referring page, keyed by the page's record. An entry is made when a page
// is first acquired and freed when it is released (its page completed), so the table
// holds only the pages in progress and its cost per page stays the same however large
// the site. Each bucket is a hash map behind a lock of its own that grows with it.
class TkxUriScanDataController {
 public:
  struct Entry {
    TkxUriScanData Payload{};
    const void* Key = nullptr;
  };

  explicit TkxUriScanDataController(int32_t bucket_count) { Rebuild(bucket_count); }
  TkxUriScanDataController(const TkxUriScanDataController&) = delete;
  TkxUriScanDataController& operator=(const TkxUriScanDataController&) = delete;

  // Frees every entry; only while no entry is held.
  void Rebuild(int32_t bucket_count);
  // The entry bound to `key` (not nullptr), made with a value-initialised payload when
  // there is none. The payload is guarded by the caller (the page's record lock).
  Entry* Acquire(const void* key);
  // Frees the entry: it and its payload must not be used afterwards.
  void Release(Entry* entry);
  // Entries held now, over every bucket.
  int32_t Count();

 private:
  struct Bucket {
    TkxCriticalSection Lock;
    std::unordered_map<const void*, std::unique_ptr<Entry>> Entries;
  };
  Bucket& BucketOf(const void* key) { return *buckets_[PointerHash(key, static_cast<uint32_t>(buckets_.size()))]; }

  std::vector<std::unique_ptr<Bucket>> buckets_;
};

// Analysis items, keyed by the record to analyse.
class TkxAnalyzeLinkController : public TkxThreadSafeDataController<TkxAnalyzeLinkItem> {
 public:
  using TkxThreadSafeDataController<TkxAnalyzeLinkItem>::TkxThreadSafeDataController;
  // Binds an entry to the record and returns its item, pointing back at the entry.
  TkxAnalyzeLinkItem* AcquireItem(const TkxUriInfo* record);
  // Gives back the item's content storage at once and frees its entry.
  void ReleaseItem(TkxAnalyzeLinkItem* item) {
    item->Reset();
    Release(static_cast<Entry*>(item->Entry));
  }
};

// Chains of pooled items behind one lock per bucket, the bucket chosen by the string
// hash of a text. Items are created on demand and freed with the chains.
template <class TItem>
class TkxStringBucketChains {
 public:
  explicit TkxStringBucketChains(int32_t bucket_count) { Rebuild(bucket_count); }
  TkxStringBucketChains(const TkxStringBucketChains&) = delete;
  TkxStringBucketChains& operator=(const TkxStringBucketChains&) = delete;
  ~TkxStringBucketChains() { Clear(); }

  // Only while no item is in use.
  void Rebuild(int32_t bucket_count) {
    Clear();
    const auto count = static_cast<size_t>(bucket_count < 1 ? 1 : bucket_count);
    heads_.assign(count, nullptr);
    locks_.reserve(count);
    for (size_t i = 0; i < count; ++i) locks_.push_back(std::make_unique<TkxCriticalSection>());
  }
  int32_t BucketCount() const { return static_cast<int32_t>(heads_.size()); }

 protected:
  uint32_t BucketOf(std::string_view text) const { return StringHash(text, static_cast<uint32_t>(heads_.size())); }
  // A new item at the head of a bucket's chain; call under that bucket's lock.
  TItem* AddItem(uint32_t bucket) {
    auto* item = new TItem;
    item->Lock = locks_[bucket].get();
    item->Next = heads_[bucket];
    heads_[bucket] = item;
    return item;
  }

  std::vector<TItem*> heads_;
  std::vector<std::unique_ptr<TkxCriticalSection>> locks_;

 private:
  void Clear() {
    for (TItem* head : heads_) {
      while (head != nullptr) {
        TItem* next = head->Next;
        delete head;
        head = next;
      }
    }
    heads_.clear();
    locks_.clear();
  }
};

// Init-link items, spread over the buckets by the string hash of their address. Items
// of one bucket serve any text: the text only spreads the load.
class TkxUriInitLinkController : public TkxStringBucketChains<TkxUriInitLinkItem> {
 public:
  explicit TkxUriInitLinkController(int32_t bucket_count) : TkxStringBucketChains(bucket_count) {
    free_heads_.assign(heads_.size(), nullptr);
  }
  // Only while no item is in use.
  void Rebuild(int32_t bucket_count) {
    TkxStringBucketChains::Rebuild(bucket_count);
    free_heads_.assign(heads_.size(), nullptr);
  }

  // An item marked in use (its fields are the caller's to fill).
  TkxUriInitLinkItem* Take(std::string_view address);
  // Clears the item's in-use flag under its bucket lock.
  static void Release(TkxUriInitLinkItem* item);
  // Items currently in use (a diagnostic walk over every bucket).
  int32_t InUseCount();

 private:
  // Per bucket, the items not in use: a page can queue tens of thousands of links, and a
  // take must not walk past all of them.
  std::vector<TkxUriInitLinkItem*> free_heads_;
};

// One entry of the links map.
struct TkxLinksMapBufferItem {
  std::string Key;       // empty: free
  int32_t RefCount = 0;  // workers holding the entry
  TkxUriInfo* Result = nullptr;
  bool Ready = false;
  TkxCriticalSection* Lock = nullptr;
  TkxLinksMapBufferItem* Next = nullptr;
};

// Addresses being processed right now, keyed by the key of their clean data: the
// first worker to enter a key processes the address, later ones wait for its record.
class TkxLinksMapBufferController : public TkxStringBucketChains<TkxLinksMapBufferItem> {
 public:
  TkxLinksMapBufferController(int32_t bucket_count, TkxWorkSignal& signal)
      : TkxStringBucketChains(bucket_count), signal_(signal) {}

  struct Ticket {
    TkxLinksMapBufferItem* Item = nullptr;
    bool Processing = false;  // this caller processes the address and must Publish
  };
  Ticket Enter(std::string_view key);
  // For a caller that found the key already entered: waits (in 250 ms steps, ended
  // early by a publication) until the processing worker publishes, then returns its
  // record (nullptr when the address was dropped) and leaves the entry.
  TkxUriInfo* WaitFor(TkxLinksMapBufferItem* item);
  // By the processing worker: hands the record (or nullptr) to the waiting workers and
  // leaves the entry; the entry becomes free when nobody waits.
  void Publish(TkxLinksMapBufferItem* item, TkxUriInfo* result);

 private:
  TkxWorkSignal& signal_;
};

}  // namespace velmora
