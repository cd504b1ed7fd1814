/*
 * Keeps each thread's cache item in a vector sorted by thread id and found by binary search. Add
 * and Remove hold the write lock, while Find and Count hold the read lock.
 */
#include "crawler/workers/thread_cache.h"

#include <algorithm>
#include <utility>

#include "crawler/fetch/fetcher_selector.h"

namespace velmora {

TkxThreadCacheDataItem::TkxThreadCacheDataItem(int32_t thread_id)
    : ThreadId(thread_id), Selector(std::make_unique<TkxWebPageContentFetcherSelector>()) {}

TkxThreadCacheDataItem::~TkxThreadCacheDataItem() = default;

size_t TkxThreadCacheDataList::LowerBound(int32_t thread_id) const {
  // Gives the first index whose id is not less than thread_id; with ids 3, 7 and 9, id 7 gives 1
  // and id 8 gives 2, the insertion point.
  return static_cast<size_t>(std::lower_bound(items_.begin(), items_.end(), thread_id,
                                              [](const auto& item, int32_t id) { return item->ThreadId < id; }) -
                             items_.begin());
}

void TkxThreadCacheDataList::Add(std::unique_ptr<TkxThreadCacheDataItem> item) {
  TkxWriteLock hold(lock_);
  const size_t at = LowerBound(item->ThreadId);
  if (at < items_.size() && items_[at]->ThreadId == item->ThreadId) {
    // Assigning over the old pointer frees the old item of that thread here, still under the write
    // lock.
    items_[at] = std::move(item);
  } else {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  }
}

TkxThreadCacheDataItem* TkxThreadCacheDataList::Find(int32_t thread_id) {
  TkxReadLock hold(lock_);
  const size_t at = LowerBound(thread_id);
  // The pointer is no longer guarded once the lock drops; it stays valid until Remove or a
  // replacing Add for that thread.
  if (at < items_.size() && items_[at]->ThreadId == thread_id) return items_[at].get();
  return nullptr;
}

void TkxThreadCacheDataList::Remove(int32_t thread_id) {
  // Declared outside the locked block, so the item's destructor runs only after the write lock is
  // released, when the function returns.
  std::unique_ptr<TkxThreadCacheDataItem> removed;
  {
    TkxWriteLock hold(lock_);
    const size_t at = LowerBound(thread_id);
    if (at < items_.size() && items_[at]->ThreadId == thread_id) {
      removed = std::move(items_[at]);
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  // Freed outside the lock: closing connections may take a moment.
}

int32_t TkxThreadCacheDataList::Count() {
  TkxReadLock hold(lock_);
  return static_cast<int32_t>(items_.size());
}

}  // namespace velmora
