#include "crawler/workers/worker_thread.h"

#include <chrono>

#include "crawler/workers/work_signal.h"
#include "crawler/workers/worker_host.h"

namespace velmora {

TkxThread_Worker::TkxThread_Worker(TkxWorkerHost* host) : host_(host) {
  RunVirtual = true;
  FreeOnTerminate = true;
  SetPriority(TkxThreadPriority::Lower);
  const TkxExceptionEvent& report = host->WorkerExceptionReport();
  if (report) {
    OnException = [report](TkxThread* sender, const std::exception& error) { report(sender, error); };
  }
}

TkxThread_Worker::~TkxThread_Worker() {
  // A worker that never ran (its creation was refused) has nothing to give back.
  if (started_work_) host_->WorkerEnded(this);
}

void TkxThread_Worker::ExecuteWork() {
  started_work_ = true;
  host_->WorkerStarted(this);
  // The idle rule counts time, not polls: a queue call or a stop wakes the worker
  // early, yet it still ends only after about two seconds without work — or at once when
  // the whole scan has nothing left (the last worker ending wakes the others, and the
  // driver starts a new worker should work arrive after all).
  using Clock = std::chrono::steady_clock;
  const auto idle_limit = std::chrono::milliseconds(kIdlePollMs * kIdlePolls);
  bool idle = false;
  Clock::time_point idle_since;
  TkxWorkSignal& signal = host_->Signal();
  for (;;) {
    if (host_->StopRequested()) break;
    const uint64_t seen = signal.Generation();
    if (host_->StepOnce(this)) {
      idle = false;
      continue;
    }
    if (host_->NothingLeftToDo()) break;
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
