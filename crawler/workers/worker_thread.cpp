#include "crawler/workers/worker_thread.h"

#include <chrono>

#include "crawler/session/links_fetcher.h"

namespace velmora {

TkxThread_Worker::TkxThread_Worker(TkxWebSiteLinksFetcher* session) : session_(session) {
  RunVirtual = true;
  FreeOnTerminate = true;
  SetPriority(TkxThreadPriority::Lower);
  const TkxExceptionEvent& report = session->Settings().OnException;
  if (report) {
    OnException = [report](TkxThread* sender, const std::exception& error) { report(sender, error); };
  }
}

TkxThread_Worker::~TkxThread_Worker() {
  // A worker that never ran (its creation was refused) has nothing to give back.
  if (started_work_) session_->WorkerEnded(this);
}

void TkxThread_Worker::ExecuteWork() {
  started_work_ = true;
  session_->WorkerStarted(this);
  // The idle rule counts time, not polls: a queue call or a stop wakes the worker
  // early, yet it still ends only after about two seconds without work — or at once when
  // the whole scan has nothing left (the last worker ending wakes the others, and the
  // driver starts a new worker should work arrive after all).
  using Clock = std::chrono::steady_clock;
  const auto idle_limit = std::chrono::milliseconds(kIdlePollMs * kIdlePolls);
  bool idle = false;
  Clock::time_point idle_since;
  TkxWorkSignal& signal = session_->Signal();
  for (;;) {
    if (session_->RunState() == -1) break;
    const uint64_t seen = signal.Generation();
    if (session_->StepOnce(this)) {
      idle = false;
      continue;
    }
    if (session_->NothingLeftToDo()) break;
    const Clock::time_point now = Clock::now();
    if (!idle) {
      idle = true;
      idle_since = now;
    } else if (now - idle_since >= idle_limit) {
      break;
    }
    signal.WaitFor(seen, std::chrono::milliseconds(kIdlePollMs));
  }
}

}  // namespace velmora
