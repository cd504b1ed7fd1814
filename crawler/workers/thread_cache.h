#pragma once

// What each thread of a scan keeps for itself: its own fetchers (so connections are
// never shared between threads) and the stopwatches of its requests.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/read_write_lock.h"
#include "foundation/stopwatch.h"

namespace velmora {

class TkxWebPageContentFetcherSelector;

struct TkxThreadCacheDataItem {
  explicit TkxThreadCacheDataItem(int32_t thread_id);
  ~TkxThreadCacheDataItem();
  TkxThreadCacheDataItem(const TkxThreadCacheDataItem&) = delete;
  TkxThreadCacheDataItem& operator=(const TkxThreadCacheDataItem&) = delete;

  void ResetWatches() {
    RequestWatch.Reset();
    AttemptWatch.Reset();
  }

  int32_t ThreadId;
  std::unique_ptr<TkxWebPageContentFetcherSelector> Selector;
  TkxStopwatch RequestWatch;  // the whole request with its retries
  TkxStopwatch AttemptWatch;  // the current attempt
};

// The cache items of a session, sorted by thread identity, guarded by Lock. An item is
// used only by its own thread; the list is locked only to add, find and remove items.
class TkxThreadCacheDataList {
 public:
  void SetCapacity(int32_t n) { items_.reserve(static_cast<size_t>(n < 0 ? 0 : n)); }
  // Adds (or replaces) the item of its thread, under the write lock.
  void Add(std::unique_ptr<TkxThreadCacheDataItem> item);
  // The item of a thread, under the read lock; nullptr when it has none.
  TkxThreadCacheDataItem* Find(int32_t thread_id);
  // Removes and frees the item of a thread, under the write lock.
  void Remove(int32_t thread_id);
  int32_t Count();

 private:
  size_t LowerBound(int32_t thread_id) const;

  TkxMultiReadExclusiveWrite_CounterLock lock_;
  std::vector<std::unique_ptr<TkxThreadCacheDataItem>> items_;
};

}  // namespace velmora
