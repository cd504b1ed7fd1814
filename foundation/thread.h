#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "foundation/critical_section.h"

namespace velmora {

enum class TkxThreadPriority : uint8_t {
  Normal,
  Lower,  // one nice step below the process (nice + 1)
};

// The program's thread base. A thread is created suspended and runs once Start is
// called. Its body runs, in this order of preference: OnExecute, WorkProcedure, or the
// subclass's ExecuteWork when RunVirtual is set. A std::exception thrown by the body is
// stored (CaughtException) and passed to OnException; it never ends the process.
//
// With FreeOnTerminate the object deletes itself once the body and OnTerminate have
// run; Start holds the start lock while it launches such a thread and the body takes
// that lock once before it ends, so the object cannot vanish under a running Start.
//
// Set the fields before Start; the thread reads them without a lock. A subclass whose
// ExecuteWork touches its own members calls WaitFor in its destructor (or its owner does
// before deleting it), because the base destructor runs after those members are gone.
class TkxThread {
 public:
  using NotifyEvent = std::function<void(TkxThread* sender)>;
  using ExceptionEvent = std::function<void(TkxThread* sender, const std::exception& error)>;
  // Runs a task on the main thread and returns when it has run.
  using Synchronizer = std::function<void(const std::function<void()>& task)>;

  TkxThread();
  TkxThread(const TkxThread&) = delete;
  TkxThread& operator=(const TkxThread&) = delete;
  // Asks the thread to stop (Terminate) and waits for it, unless it frees itself.
  virtual ~TkxThread();

  void Start();
  void Terminate() { terminated_.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return terminated_.load(std::memory_order_relaxed); }
  // Waits until the body has ended. Not for threads that free themselves.
  void WaitFor();
  // Sleeps the calling thread.
  static void Wait(uint32_t ms);

  // The kernel's id of the running thread; 0 before it runs.
  int32_t ThreadId() const { return thread_id_.load(std::memory_order_acquire); }
  // Applied when the thread starts; call before Start.
  void SetPriority(TkxThreadPriority priority) { priority_ = priority; }
  TkxCriticalSection& StartLock() { return start_lock_; }
  std::exception_ptr CaughtException() const { return caught_exception_; }

  // Installs how SynchronizeException and SynchronizedTerminate reach the main thread.
  // Without one, the task runs on the calling thread. Set at start-up only.
  static void SetMainThreadSynchronizer(Synchronizer synchronizer);
  static void Synchronize(const std::function<void()>& task);

  bool FreeOnTerminate = false;
  // Report a caught exception through Synchronize instead of on this thread.
  bool SynchronizeException = false;
  // Run OnTerminate through Synchronize instead of on this thread.
  bool SynchronizedTerminate = false;
  bool RunVirtual = false;
  NotifyEvent OnTerminate;
  ExceptionEvent OnException;
  NotifyEvent OnExecute;
  NotifyEvent WorkProcedure;
  int32_t Reserved1 = 0;  // kept for subclasses
  int32_t Reserved2 = -1;

 protected:
  // The thread body (see the class comment).
  virtual void Execute();
  // Calls OnException with the caught exception when both are set.
  virtual void ReportException();
  // The work of a subclass, run when RunVirtual is set.
  virtual void ExecuteWork() {}
  // Runs OnTerminate after the body, directly or through Synchronize.
  virtual void DoTerminate();

 private:
  void Run();

  TkxCriticalSection start_lock_;
  std::exception_ptr caught_exception_;
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  std::atomic<int32_t> thread_id_{0};
  TkxThreadPriority priority_ = TkxThreadPriority::Normal;
  bool started_ = false;
  bool frees_itself_ = false;  // FreeOnTerminate as it was at Start
};

}  // namespace velmora
