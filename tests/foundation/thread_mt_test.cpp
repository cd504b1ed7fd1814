// The thread base: what the body runs, how exceptions and termination are reported,
// priority, and the start-lock rule of threads that free themselves.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "foundation/thread.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

template <class Predicate>
bool WaitUntil(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Records its work and its destruction.
class ProbeThread : public TkxThread {
 public:
  ProbeThread(std::atomic<bool>* worked, std::atomic<bool>* destroyed) : worked_(worked), destroyed_(destroyed) {}
  ~ProbeThread() override {
    WaitFor();
    if (destroyed_ != nullptr) *destroyed_ = true;
  }

 protected:
  void ExecuteWork() override { *worked_ = true; }

 private:
  std::atomic<bool>* worked_;
  std::atomic<bool>* destroyed_;
};

TEST(TkxThreadStartLock, SelfFreeingThreadOutlivesStart) {
  std::atomic<bool> worked{false};
  std::atomic<bool> destroyed{false};
  auto* thread = new ProbeThread(&worked, &destroyed);
  thread->RunVirtual = true;
  thread->FreeOnTerminate = true;
  // Holding the start lock stands for a Start that has not returned yet: the work
  // finishes, but the object must not be freed while the lock is held.
  TkxCriticalSection& start_lock = thread->StartLock();
  start_lock.Enter();
  thread->Start();
  ASSERT_TRUE(WaitUntil([&] { return worked.load(); }));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(destroyed);
  start_lock.Leave();  // `thread` may be gone from here on
  EXPECT_TRUE(WaitUntil([&] { return destroyed.load(); }));
}

TEST(TkxThreadStartLock, ManySelfFreeingThreadsEndCleanly) {
  std::atomic<int> terminated{0};
  for (int i = 0; i < 40; ++i) {
    auto* thread = new TkxThread;
    thread->FreeOnTerminate = true;
    thread->OnExecute = [](TkxThread*) {};
    thread->OnTerminate = [&terminated](TkxThread*) { ++terminated; };
    thread->Start();
  }
  EXPECT_TRUE(WaitUntil([&] { return terminated.load() == 40; }));
  std::this_thread::sleep_for(20ms);  // let the last ones finish deleting themselves
}

struct DispatchCase {
  const char* name;
  bool on_execute;
  bool procedure;
  bool run_virtual;
  const char* expected;  // which one ran, "" for none
};

TEST(TkxThreadExecute, RunsTheFirstAssignedWork) {
  const DispatchCase cases[] = {
      {"all", true, true, true, "event"},
      {"procedure and virtual", false, true, true, "procedure"},
      {"virtual only", false, false, true, "virtual"},
      {"nothing", false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ran;
    std::atomic<bool> worked{false};
    {
      ProbeThread thread(&worked, nullptr);
      if (c.on_execute) thread.OnExecute = [&](TkxThread*) { ran += "event"; };
      if (c.procedure) thread.WorkProcedure = [&](TkxThread*) { ran += "procedure"; };
      thread.RunVirtual = c.run_virtual;
      thread.Start();
    }  // joins
    if (worked) ran += "virtual";
    EXPECT_EQ(ran, c.expected);
  }
}

TEST(TkxThreadExecute, StdExceptionIsStoredAndReportedOnTheThread) {
  std::string message;
  int32_t reported_on = 0;
  TkxThread thread;
  thread.OnExecute = [](TkxThread*) { throw std::runtime_error("boom"); };
  thread.OnException = [&](TkxThread* sender, const std::exception& error) {
    message = error.what();
    reported_on = static_cast<int32_t>(gettid());
    EXPECT_EQ(sender, &thread);
  };
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(message, "boom");
  EXPECT_EQ(reported_on, thread.ThreadId());
  EXPECT_NE(reported_on, static_cast<int32_t>(gettid()));
  EXPECT_TRUE(thread.CaughtException());
}

TEST(TkxThreadExecute, OtherExceptionsEndTheThreadQuietly) {
  bool reported = false;
  bool terminated = false;
  TkxThread thread;
  thread.OnExecute = [](TkxThread*) { throw 42; };
  thread.OnException = [&](TkxThread*, const std::exception&) { reported = true; };
  thread.OnTerminate = [&](TkxThread*) { terminated = true; };
  thread.Start();
  thread.WaitFor();
  EXPECT_FALSE(reported);
  EXPECT_FALSE(thread.CaughtException());
  EXPECT_TRUE(terminated);
}

// Reports go through the installed synchronizer exactly when their flag asks for it.
TEST(TkxThreadExecute, SynchronizedReportsUseTheSynchronizer) {
  for (bool synchronized : {false, true}) {
    SCOPED_TRACE(synchronized);
    int synchronized_calls = 0;
    TkxThread::SetMainThreadSynchronizer([&](const std::function<void()>& task) {
      ++synchronized_calls;
      task();
    });
    int exceptions = 0;
    int terminations = 0;
    {
      TkxThread thread;
      thread.SynchronizeException = synchronized;
      thread.SynchronizedTerminate = synchronized;
      thread.OnExecute = [](TkxThread*) { throw std::logic_error("x"); };
      thread.OnException = [&](TkxThread*, const std::exception&) { ++exceptions; };
      thread.OnTerminate = [&](TkxThread*) { ++terminations; };
      thread.Start();
    }
    TkxThread::SetMainThreadSynchronizer(nullptr);
    EXPECT_EQ(exceptions, 1);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(synchronized_calls, synchronized ? 2 : 0);
  }
}

TEST(TkxThreadPriority, LowerIsOneNiceStepBelowTheProcess) {
  errno = 0;
  const int process_nice = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  int thread_nice = -100;
  TkxThread thread;
  thread.SetPriority(TkxThreadPriority::Lower);
  thread.OnExecute = [&](TkxThread*) { thread_nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(thread_nice, std::min(process_nice + 1, 19));
}

TEST(TkxThreadLifecycle, DestroyAsksTheBodyToStopAndWaits) {
  std::atomic<bool> running{false};
  std::atomic<bool> saw_terminate{false};
  {
    TkxThread thread;
    thread.OnExecute = [&](TkxThread* self) {
      running = true;
      while (!self->Terminated()) std::this_thread::sleep_for(1ms);
      saw_terminate = true;
    };
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return running.load(); }));
  }
  EXPECT_TRUE(saw_terminate);
}

}  // namespace
}  // namespace velmora
