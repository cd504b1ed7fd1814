// Wake order of the read/write lock in its three modes, and the locks and keyed pool
// under real contention (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/counting_semaphore.h"
#include "foundation/data_controller.h"
#include "foundation/read_write_lock.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;

// One thread that takes the lock, stays inside until told to leave, then releases it.
struct Actor {
  bool writer = false;
  std::thread thread;
  std::atomic<bool> inside{false};
  TkxCountingSemaphore leave;
};

// Who is inside, by kind: which one of several waiting writers a semaphore wakes is
// not defined, only how many threads of each kind get in.
struct Inside {
  int readers = 0;
  int writers = 0;
  bool operator==(const Inside&) const = default;
};

void PrintTo(const Inside& inside, std::ostream* out) {
  *out << inside.readers << " readers, " << inside.writers << " writers";
}

struct Step {
  enum Kind { Read, Write, Leave, LeaveWriter, Expect } kind;
  std::string actor;   // Read, Write, Leave
  Inside inside = {};  // Expect: who holds the lock
  int32_t state = 0;
  int32_t waiting_readers = 0;
  int32_t waiting_writers = 0;
};

Step Read(std::string a) {
  return {Step::Read, std::move(a)};
}
Step Write(std::string a) {
  return {Step::Write, std::move(a)};
}
Step Leave(std::string a) {
  return {Step::Leave, std::move(a)};
}
// The writer inside leaves, whichever of the queued writers it was.
Step LeaveWriter() {
  return {Step::LeaveWriter, ""};
}
// The lock's state and queues, and how many readers / writers are inside.
Step Expect(int32_t state, int32_t waiting_readers, int32_t waiting_writers) {
  const Inside inside = state < 0 ? Inside{0, 1} : Inside{state, 0};
  return {Step::Expect, "", inside, state, waiting_readers, waiting_writers};
}

class LockScenario {
 public:
  explicit LockScenario(uint8_t mode) : lock_(mode) {}
  // After a failed step some actors may still hold or wait for the lock: let every
  // one of them leave before joining, so the holders wake the waiters.
  ~LockScenario() {
    for (auto& [name, actor] : actors_) {
      if (actor->thread.joinable()) actor->leave.release();
    }
    for (auto& [name, actor] : actors_) {
      if (actor->thread.joinable()) actor->thread.join();
    }
  }

  void Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& step = steps[i];
      switch (step.kind) {
        case Step::Read:
        case Step::Write:
          Begin(step.actor, step.kind == Step::Write);
          break;
        case Step::Leave:
          Dismiss(*actors_.at(step.actor));
          break;
        case Step::LeaveWriter:
          for (auto& [name, actor] : actors_) {
            if (actor->writer && actor->inside) {
              Dismiss(*actor);
              break;
            }
          }
          break;
        case Step::Expect:
          Check(step);
          if (::testing::Test::HasFailure()) return;
          break;
      }
    }
  }

 private:
  static void Dismiss(Actor& actor) {
    actor.leave.release();
    actor.thread.join();
  }

  void Begin(const std::string& name, bool write) {
    auto actor = std::make_unique<Actor>();
    Actor* a = actor.get();
    a->writer = write;
    actors_[name] = std::move(actor);
    a->thread = std::thread([this, a, write] {
      write ? lock_.BeginWrite() : lock_.BeginRead();
      a->inside = true;
      a->leave.acquire();
      a->inside = false;
      write ? lock_.EndWrite() : lock_.EndRead();
    });
  }

  Inside Holders() const {
    Inside holders;
    for (const auto& [name, actor] : actors_) {
      if (actor->inside) ++(actor->writer ? holders.writers : holders.readers);
    }
    return holders;
  }

  // The counters are updated before anyone is woken, so once they match, the holders
  // are settled apart from the woken threads still on their way in: poll for those.
  void Check(const Step& want) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (lock_.State() == want.state && lock_.WaitingReaders() == want.waiting_readers &&
          lock_.WaitingWriters() == want.waiting_writers && Holders() == want.inside) {
        return;
      }
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(lock_.State(), want.state);
    EXPECT_EQ(lock_.WaitingReaders(), want.waiting_readers);
    EXPECT_EQ(lock_.WaitingWriters(), want.waiting_writers);
    EXPECT_EQ(Holders(), want.inside);
  }

  TkxMultiReadExclusiveWrite_CounterLock lock_;
  std::map<std::string, std::unique_ptr<Actor>> actors_;
};

struct ModeCase {
  const char* name;
  uint8_t mode;
  std::vector<Step> steps;
};

// Readers never wait for a queued writer; the writer goes in after the last reader.
const std::vector<Step> kPrefersReaders = {
    Read("R1"),    Expect(1, 0, 0), Write("W1"), Expect(1, 0, 1),  Read("R2"), Expect(2, 0, 1),
    Leave("R1"),   Expect(1, 0, 1), Leave("R2"), Expect(-1, 0, 0), Read("R3"), Expect(-1, 1, 0),
    LeaveWriter(), Expect(1, 0, 0), Leave("R3"), Expect(0, 0, 0),
};

const std::vector<ModeCase> kModeCases = {
    {"mode0_readers_first", 0, kPrefersReaders},
    // A new reader waits behind a waiting writer; after a write the next waiting
    // writer goes before the waiting readers.
    {"mode1_writers_first",
     1,
     {Read("R1"), Expect(1, 0, 0), Write("W1"), Expect(1, 0, 1), Read("R2"), Expect(1, 1, 1), Write("W2"),
      Expect(1, 1, 2), Leave("R1"), Expect(-1, 1, 1), LeaveWriter(), Expect(-1, 1, 0), LeaveWriter(), Expect(1, 0, 0),
      Leave("R2"), Expect(0, 0, 0)}},
    // A new reader waits behind a waiting writer, but after each write all waiting
    // readers go in together before the next writer.
    {"mode2_readers_between_writes",
     2,
     {Read("R1"),       Expect(1, 0, 0), Write("W1"),     Expect(1, 0, 1), Read("R2"),       Read("R3"),
      Expect(1, 2, 1),  Write("W2"),     Expect(1, 2, 2), Leave("R1"),     Expect(-1, 2, 1), LeaveWriter(),
      Expect(2, 0, 1),  Read("R4"),      Expect(2, 1, 1), Leave("R2"),     Expect(1, 1, 1),  Leave("R3"),
      Expect(-1, 1, 0), LeaveWriter(),   Expect(1, 0, 0), Leave("R4"),     Expect(0, 0, 0)}},
    // An unknown mode would wake nobody and hang its waiters; it behaves as mode 0.
    {"unknown_mode_as_mode0", 9, kPrefersReaders},
};

class ReadWriteLockModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ReadWriteLockModeTest, WakesInTheModesOrder) {
  LockScenario scenario(GetParam().mode);
  scenario.Run(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadWriteLockModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Writers are alone and readers see whole writes, under every mode.
TEST(ReadWriteLockContention, WritersAreExclusive) {
  for (uint8_t mode : {0, 1, 2}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TkxMultiReadExclusiveWrite_CounterLock lock(mode);
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<bool> violated{false};
    int64_t a = 0;  // plain data: the lock alone must order it
    int64_t b = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 2000; ++i) {
          if ((i + t) % 5 == 0) {
            TkxWriteLock hold(lock);
            if (writers.fetch_add(1) != 0 || readers.load() != 0) violated = true;
            ++a;
            ++b;
            writers.fetch_sub(1);
          } else {
            TkxReadLock hold(lock);
            readers.fetch_add(1);
            if (writers.load() != 0 || a != b) violated = true;
            readers.fetch_sub(1);
          }
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(violated);
    EXPECT_EQ(a, 6 * 2000 / 5);
    EXPECT_EQ(lock.State(), 0);
  }
}

struct Counter {
  int64_t uses = 0;
  void Reset() { uses = 0; }
};

// Each thread binds keys of its own, so every binding must start from a reset payload
// even though entries move between threads through the shared buckets.
TEST(DataControllerContention, BindingsStartResetAndStayPrivate) {
  TkxThreadSafeDataController<Counter> pool(7);
  constexpr int kThreads = 4;
  constexpr int kKeysPerThread = 16;
  static char keys[kThreads][kKeysPerThread];
  std::atomic<bool> stale{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 500; ++round) {
        auto* entry = pool.Acquire(&keys[t][round % kKeysPerThread]);
        if (entry->Payload.uses != 0) stale = true;
        entry->Payload.uses += round + 1;
        pool.Release(entry);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace velmora
