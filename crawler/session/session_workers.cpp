// The session's side of the workers: permission to queue work, worker creation and
// end, the two stacks and the per-thread cache items.

#include <unistd.h>

#include <mutex>
#include <new>
#include <variant>

#include "crawler/session/links_fetcher.h"
#include "crawler/workers/worker_thread.h"

namespace velmora {

namespace {

// The kernel's id of the calling thread, asked once per thread (it is looked up for
// every unit of work).
int32_t CurrentThreadId() {
  thread_local const auto id = static_cast<int32_t>(gettid());
  return id;
}

}  // namespace

// The limit is read under the limiter lock. AcquireWorker treats -1 as refusing every item, 0 as
// letting the calling thread do the work, and a higher value as the worker cap.
int32_t TkxWebSiteLinksFetcher::RunState() {
  std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
  return limiter_.Limit;
}

// Active is raised by AcquireWorker when it reserves a new worker. It is lowered by WorkerEnded or
// when creating that worker fails.
int32_t TkxWebSiteLinksFetcher::ActiveWorkers() {
  std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
  return limiter_.Active;
}

// Decides whether an item may be queued and whether a new worker must start for it; an empty
// permit means refused. The worker count is raised under the lock before the worker is created
// outside it, so concurrent callers cannot pass the limit.
TkxWebSiteLinksFetcher::WorkerPermit TkxWebSiteLinksFetcher::AcquireWorker(TkxThread_Worker* caller) {
  int32_t limit;
  bool create = false;
  {
    std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
    limit = limiter_.Limit;
    // A limit of -1 refuses every item, and the queueing caller then releases the item itself.
    if (limit == -1) return {};
    if (limit == 0) return {true, nullptr};  // the driver thread does the work
    // The place is reserved while the lock is held. With Limit 2 and Active 1, the first caller
    // raises Active to 2 and the next one takes the limit-reached path.
    if (limiter_.Active < limit) {
      ++limiter_.Active;
      create = true;
    }
  }
  if (create) {
    TkxThread_Worker* worker = nullptr;
    try {
      // The worker is only created here. The queueing caller starts it after pushing the item onto
      // its stack.
      worker = new TkxThread_Worker(this);
    } catch (const std::exception& error) {
      ReportException(this, error);
    }
    if (worker != nullptr) {
      std::lock_guard<TkxCriticalSection> hold(slots_.Lock);
      const auto n = static_cast<int32_t>(slots_.Slots.size());
      // The search starts after LastUsed and wraps around: with n 4 and LastUsed 2, slots 3, 0, 1
      // and 2 are tried. With no slots at all, the new worker is deleted.
      for (int32_t step = 1; step <= n; ++step) {
        const int32_t slot = (slots_.LastUsed + step) % n;
        if (slots_.Slots[slot] == nullptr) {
          slots_.Slots[slot] = worker;
          slots_.LastUsed = slot;
          return {true, worker};
        }
      }
    }
    // No worker after all: give the count back. The item is refused.
    delete worker;
    // A worker that could not be built or placed gives back its reservation, so Active counts only
    // workers that hold a slot.
    std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
    --limiter_.Active;
    return {};
  }
  // Limit reached: allowed while a worker is alive to take the item.
  {
    std::lock_guard<TkxCriticalSection> hold(slots_.Lock);
    const auto n = static_cast<int32_t>(slots_.Slots.size());
    for (int32_t step = 1; step <= n; ++step) {
      const int32_t slot = (slots_.LastUsed + step) % n;
      // Any live worker in the slots will take the item. Moving LastUsed makes the next search
      // start after it.
      if (slots_.Slots[slot] != nullptr) {
        slots_.LastUsed = slot;
        return {true, nullptr};
      }
    }
  }
  // With no live worker, the item is allowed only when a worker queues it, since that worker keeps
  // stepping. The driver thread is refused.
  return {caller != nullptr, nullptr};
}

void TkxWebSiteLinksFetcher::WorkerStarted(TkxThread_Worker* /*worker*/) {
  try {
    // Runs on the new worker's own thread, so the cache item is keyed by that thread's kernel id.
    // A failure is reported, not rethrown.
    cache_list_.Add(std::make_unique<TkxThreadCacheDataItem>(CurrentThreadId()));
  } catch (const std::exception& error) {
    ReportException(this, error);
  }
}

void TkxWebSiteLinksFetcher::WorkerEnded(TkxThread_Worker* worker) {
  // Must run on the ending worker's own thread, because its cache item is found by the current
  // thread id.
  cache_list_.Remove(CurrentThreadId());
  {
    std::lock_guard<TkxCriticalSection> hold(slots_.Lock);
    // Clearing the slot stops the limit-reached scan in AcquireWorker from counting this worker
    // and frees the slot for a new one.
    for (TkxThread*& slot : slots_.Slots) {
      if (slot == worker) slot = nullptr;
    }
  }
  // Last touch of the session by this worker: once the count is lowered the driver may
  // end the scan and free the session.
  std::lock_guard<TkxCriticalSection> hold(limiter_.Lock);
  --limiter_.Active;
  // Both signals are notified while the limiter lock is still held, waking idle workers and the
  // driver alike.
  signal_.Notify();
  driver_signal_.Notify();
}

// A popped item is counted in units_in_progress_ inside the same lock as its Pop. So an item being
// worked on is never missing from both the stack and the count.
bool TkxWebSiteLinksFetcher::NothingLeftToDo() {
  {
    std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
    if (!init_stack_.IsEmpty()) return false;
  }
  {
    std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
    if (!analyze_stack_.IsEmpty()) return false;
  }
  return units_in_progress_ == 0;
}

TkxThreadCacheDataItem* TkxWebSiteLinksFetcher::CacheItemOfCurrentThread() {
  // Threads registered by WorkerStarted get their own item. Every other caller shares
  // driver_cache_, which is created on first use.
  if (TkxThreadCacheDataItem* item = cache_list_.Find(CurrentThreadId())) return item;
  // The driver thread (no workers, or the init phase) has an item of its own.
  if (!driver_cache_) driver_cache_ = std::make_unique<TkxThreadCacheDataItem>(CurrentThreadId());
  return driver_cache_.get();
}

TkxUriInitLinkItem* TkxWebSiteLinksFetcher::TakeInitLinkItem(std::string address, bool update, TkxRelationKind kind,
                                                             TkxUriInfo* referrer) {
  // Items come from the init_items_ pool and must go back through
  // TkxUriInitLinkController::Release, as QueueInitLink and StepInitLink do.
  TkxUriInitLinkItem* item = init_items_->Take(address);
  item->Fill(std::move(address), update, kind, referrer);
  return item;
}

TkxAnalyzeLinkItem* TkxWebSiteLinksFetcher::TakeAnalyzeLinkItem(TkxUriInfo* record, TkxUriInfo* referrer) {
  // Items come from the analyze_items_ pool and are returned with ReleaseItem.
  TkxAnalyzeLinkItem* item = analyze_items_->AcquireItem(record);
  item->Record = record;
  item->Referrer = referrer;
  return item;
}

bool TkxWebSiteLinksFetcher::QueueInitLink(TkxUriInitLinkItem* item, TkxThread_Worker* worker) {
  const WorkerPermit permit = AcquireWorker(worker);
  // A refused item is released here, so the caller no longer owns it either way.
  if (!permit.Allowed) {
    TkxUriInitLinkController::Release(item);
    return false;
  }
  {
    std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
    init_stack_.Push(item);
  }
  // The worker is started only after the push, so its first step finds the item. NotifyOne wakes
  // one waiting worker.
  if (permit.NewWorker != nullptr) permit.NewWorker->Start();
  signal_.NotifyOne();
  return true;
}

void TkxWebSiteLinksFetcher::QueueInitLinks(std::unique_ptr<TkxPackedReferences> references, TkxThread_Worker* worker) {
  // The count is read before the pack is moved onto the stack. A refused pack is freed when the
  // unique_ptr goes out of scope.
  const std::size_t count = references->Count();
  const WorkerPermit permit = AcquireWorker(worker);
  if (!permit.Allowed) return;
  {
    std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
    init_stack_.Push(std::move(references));
  }
  if (permit.NewWorker != nullptr) permit.NewWorker->Start();
  // Each reference may start a worker of its own, as when queued one by one.
  for (std::size_t more = 1; more < count; ++more) {
    const WorkerPermit next = AcquireWorker(worker);
    if (next.NewWorker == nullptr) break;
    next.NewWorker->Start();
  }
  if (count > 1) {
    // A pack holding several references may keep several workers busy, so all waiters are woken.
    signal_.Notify();
  } else {
    signal_.NotifyOne();
  }
}

bool TkxWebSiteLinksFetcher::QueueAnalyzeLink(TkxAnalyzeLinkItem* item, TkxThread_Worker* worker) {
  // Follows QueueInitLink but uses the analyze stack and its pool.
  const WorkerPermit permit = AcquireWorker(worker);
  if (!permit.Allowed) {
    analyze_items_->ReleaseItem(item);
    return false;
  }
  {
    std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
    analyze_stack_.Push(item);
  }
  if (permit.NewWorker != nullptr) permit.NewWorker->Start();
  signal_.NotifyOne();
  return true;
}

// Pops one entry: either monostate (empty), a PageReference from a queued pack that becomes a
// pooled item here, or a ready item. It returns true once an entry was taken, even if handling it
// threw.
bool TkxWebSiteLinksFetcher::StepInitLink(TkxThread_Worker* worker) {
  TkxInitLinkStack::Top top;
  {
    std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
    top = init_stack_.Pop();
    if (!std::holds_alternative<std::monostate>(top)) ++units_in_progress_;
  }
  if (std::holds_alternative<std::monostate>(top)) return false;
  TkxUriInitLinkItem* item = nullptr;
  try {
    if (auto* reference = std::get_if<TkxInitLinkStack::PageReference>(&top)) {
      // Fill sets update to false for packed references. Repeats and Guess are copied after Fill.
      item = TakeInitLinkItem(std::move(reference->Address), false, reference->Kind, reference->Page);
      item->Repeats = reference->Repeats;
      item->Guess = reference->Guess;
    } else {
      item = std::get<TkxUriInitLinkItem*>(top);
    }
    InitLink(*item, worker);
  } catch (const std::exception& error) {
    // The error is reported against the worker, or against the session when the driver thread runs
    // the step.
    ReportException(worker != nullptr ? static_cast<const void*>(worker) : this, error);
  }
  // The item stays null when TakeInitLinkItem threw. The unit is uncounted in both cases.
  if (item != nullptr) TkxUriInitLinkController::Release(item);
  --units_in_progress_;
  return true;
}

bool TkxWebSiteLinksFetcher::StepAnalyzeLink(TkxThread_Worker* worker) {
  TkxAnalyzeLinkItem* item;
  {
    std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
    // The analyze stack holds untyped pointers, and only TkxAnalyzeLinkItem pointers are pushed
    // onto it.
    item = static_cast<TkxAnalyzeLinkItem*>(analyze_stack_.Pop());
    if (item != nullptr) ++units_in_progress_;
  }
  if (item == nullptr) return false;
  try {
    AnalyzeLink(*item, worker);
  } catch (const std::exception& error) {
    ReportException(worker != nullptr ? static_cast<const void*>(worker) : this, error);
  }
  analyze_items_->ReleaseItem(item);
  --units_in_progress_;
  return true;
}

bool TkxWebSiteLinksFetcher::AnalysisBacklogged() {
  // With one worker the order of the steps decides the order of the results; with more
  // it is theirs to decide anyway.
  if (settings_.MaxConnections < 2) return false;
  std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
  // With MaxConnections 4, analysis counts as backlogged once Top() reaches 4.
  return analyze_stack_.Top() + 1 > settings_.MaxConnections;
}

bool TkxWebSiteLinksFetcher::StepOnce(TkxThread_Worker* worker) {
  // Returns false only when both stacks are empty. The analyze stack goes first with
  // ConnectUseGetNoHead or a backlog; otherwise the init stack goes first.
  if (settings_.ConnectUseGetNoHead || AnalysisBacklogged()) return StepAnalyzeLink(worker) || StepInitLink(worker);
  return StepInitLink(worker) || StepAnalyzeLink(worker);
}

void TkxWebSiteLinksFetcher::ReleaseQueuedWork() {
  {
    std::lock_guard<TkxCriticalSection> hold(init_stack_lock_);
    // Pooled items are released. PageReference entries are simply dropped with the variant.
    for (TkxInitLinkStack::Top top = init_stack_.Pop(); !std::holds_alternative<std::monostate>(top);
         top = init_stack_.Pop()) {
      if (auto* item = std::get_if<TkxUriInitLinkItem*>(&top)) TkxUriInitLinkController::Release(*item);
    }
  }
  std::lock_guard<TkxCriticalSection> hold(analyze_stack_lock_);
  while (void* item = analyze_stack_.Pop()) analyze_items_->ReleaseItem(static_cast<TkxAnalyzeLinkItem*>(item));
}

}  // namespace velmora
