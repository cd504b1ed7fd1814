/*
 * Wraps std::thread. Start launches Run on a new thread, and Run records the kernel thread id,
 * optionally lowers the thread's nice value, calls Execute, runs DoTerminate and, for a
 * self-freeing thread, deletes the object. Start and Run share the start lock, so a self-freeing
 * object is not deleted while Start is still assigning and detaching thread_. Synchronize sends
 * tasks through one process-wide synchronizer, or runs them inline when none is installed.
 */
#include "foundation/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <utility>

namespace velmora {

namespace {

TkxThread::Synchronizer& MainThreadSynchronizer() {
  static TkxThread::Synchronizer synchronizer;
  return synchronizer;
}

}  // namespace

TkxThread::TkxThread() = default;

TkxThread::~TkxThread() {
  Terminate();
  if (thread_.joinable()) {
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();  // deleted from its own body: nobody is left to wait
    } else {
      thread_.join();
    }
  }
}

void TkxThread::Start() {
  // A second Start does nothing. frees_itself_ records FreeOnTerminate at this moment, so changing
  // the field later does not change what Run does.
  if (started_) return;
  started_ = true;
  frees_itself_ = FreeOnTerminate;
  if (frees_itself_) {
    // The body takes this lock before it deletes the object, so the object outlives
    // this call even when the work returns at once.
    std::lock_guard<TkxCriticalSection> hold(start_lock_);
    thread_ = std::thread(&TkxThread::Run, this);
    thread_.detach();
  } else {
    thread_ = std::thread(&TkxThread::Run, this);
  }
}

void TkxThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TkxThread::Wait(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TkxThread::SetMainThreadSynchronizer(Synchronizer synchronizer) {
  MainThreadSynchronizer() = std::move(synchronizer);
}

void TkxThread::Synchronize(const std::function<void()>& task) {
  const Synchronizer& synchronizer = MainThreadSynchronizer();
  if (synchronizer) {
    synchronizer(task);
  } else {
    task();
  }
}

void TkxThread::Run() {
  const auto tid = static_cast<int32_t>(gettid());
  thread_id_.store(tid, std::memory_order_release);
  if (priority_ == TkxThreadPriority::Lower) {
    // getpriority can return -1 as a valid value, so errno is cleared first to tell an error
    // apart.
    errno = 0;
    const int process_nice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(tid), process_nice + 1);
  }
  try {
    Execute();
  } catch (...) {
    // Anything but a std::exception: the thread ends quietly, as a thread body must
    // never take the process down.
  }
  if (frees_itself_) {
    // Blocks until Start has released the lock, which means it has finished with thread_.
    start_lock_.Enter();
    start_lock_.Leave();
  }
  DoTerminate();
  if (frees_itself_) delete this;
}

void TkxThread::Execute() {
  try {
    if (OnExecute) {
      OnExecute(this);
    } else if (WorkProcedure) {
      WorkProcedure(this);
    } else if (RunVirtual) {
      ExecuteWork();
    }
  } catch (const std::exception&) {
    caught_exception_ = std::current_exception();
    if (SynchronizeException) {
      Synchronize([this] { ReportException(); });
    } else {
      ReportException();
    }
  }
}

void TkxThread::ReportException() {
  if (!OnException || !caught_exception_) return;
  try {
    std::rethrow_exception(caught_exception_);
  } catch (const std::exception& error) {
    OnException(this, error);
  }
}

void TkxThread::DoTerminate() {
  if (!OnTerminate) return;
  if (SynchronizedTerminate) {
    Synchronize([this] { OnTerminate(this); });
  } else {
    OnTerminate(this);
  }
}

}  // namespace velmora
