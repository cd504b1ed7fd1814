// Bucket hashes, the striped lock set, the keyed pool and the stopwatch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "foundation/bucket_hash.h"
#include "foundation/data_controller.h"
#include "foundation/read_write_lock.h"
#include "foundation/stopwatch.h"

namespace velmora {
namespace {

// Turns a number into an address only so it can be hashed.
const void* Address(uint64_t value) {
  return reinterpret_cast<const void*>(value);
}

// Fixed input and output pairs pin the pointer hash. With a bucket count of 1 or 0 the result is
// 0, and for a count of n every other result is below n.
TEST(PointerHash, FixedValues) {
  const struct {
    uint64_t pointer;
    uint32_t n;
    uint32_t expected;
  } cases[] = {
      {0x12345678, 0xFFFFFFFF, 0x0826561A},  // bytes (c0, b1, c2, c3)
      {0x12345678, 17, 5},
      {0xDEADBEEF, 1009, 181},
      {0x0000000112345679, 97, 5},  // the halves fold to 0x12345678
      {0xDEADBEEF, 1, 0},
      {0xDEADBEEF, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pointer);
    EXPECT_EQ(PointerHash(Address(c.pointer), c.n), c.expected);
  }
  // A pointer whose low half is zero yields its high half, 0xAABBCCDD, as its identity.
  EXPECT_EQ(PointerIdentity(Address(0xAABBCCDD00000000)), 0xAABBCCDDu);
}

// Fixed values pin the string hash for whole words, for two and three leftover bytes, and for the
// empty text, which gives 0.
TEST(StringHash, FixedValues) {
  const struct {
    std::string text;
    uint32_t n;
    uint32_t expected;
  } cases[] = {
      {"abcd", 0xFFFFFFFF, 0x64636261},   // one little-endian word
      {"abcde", 0xFFFFFFFF, 0x01636261},  // "e" in the top byte, xor the word
      {"ab", 0xFFFFFFFF, 0x62610000},     // last byte highest
      {"abc", 0xFFFFFFFF, 0x63626100},
      {"http://example.com/", 1009, 857},
      {"", 7, 0},
      {"x", 0, 0},  // a count below 1 counts as 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringHash(c.text, c.n), c.expected);
  }
}

// A prime n is returned unchanged (2 and 3), any other n gives the next prime (4 gives 5, 1000
// gives 1009), and 0 and 1 both give 2.
TEST(SmallestPrimeNotBelow, BucketCounts) {
  const struct {
    uint32_t n;
    uint32_t expected;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 5}, {16, 17}, {32, 37}, {128, 131}, {1000, 1009}};
  for (const auto& c : cases) EXPECT_EQ(SmallestPrimeNotBelow(c.n), c.expected) << c.n;
}

// A master built with mode 2 starts with one lock. Resize clamps 0 and -3 to one lock, and every
// lock, kept or new, reports mode 2.
TEST(TkxReadWriteMaster, ResizeKeepsAtLeastOneLockInTheMastersMode) {
  TkxReadWriteMaster master(2);
  EXPECT_EQ(master.Count(), 1);
  const struct {
    int32_t n;
    int32_t expected;
  } steps[] = {{5, 5}, {0, 1}, {-3, 1}, {17, 17}, {3, 3}};
  for (const auto& step : steps) {
    master.Resize(step.n);
    ASSERT_EQ(master.Count(), step.expected) << step.n;
    for (int32_t i = 0; i < master.Count(); ++i) EXPECT_EQ(master.Lock(i).Mode(), 2);
  }
  // Shrinking keeps the locks at the front.
  master.Resize(17);
  // The address of the front lock is taken before shrinking from 17 to 2, so the check shows the
  // front locks are not reallocated.
  TkxMultiReadExclusiveWrite_CounterLock* first = &master.Lock(0);
  master.Resize(2);
  EXPECT_EQ(&master.Lock(0), first);
}

// LockFor returns the lock at PointerHash(object, Count()). With a single lock, every object maps
// to lock 0.
TEST(TkxReadWriteMaster, LockForUsesThePointerHash) {
  TkxReadWriteMaster master(0);
  master.Resize(17);
  int objects[8];
  for (const int& object : objects) {
    EXPECT_EQ(&master.LockFor(&object), &master.Lock(PointerHash(&object, 17)));
  }
  master.Resize(1);
  EXPECT_EQ(&master.LockFor(&objects[3]), &master.Lock(0));
}

// resets counts Reset calls, so the test can tell that a reused entry was reset exactly once.
struct Tracked {
  int value = 0;
  int resets = 0;
  void Reset() {
    value = 0;
    ++resets;
  }
};

// Finds n keys (addresses inside `pool`) that fall into one bucket of `buckets`.
std::vector<const void*> KeysInOneBucket(const char* pool, size_t size, uint32_t buckets, size_t n) {
  // Scans successive addresses and keeps those that hash to the same bucket as the first byte. It
  // can return fewer than n, which is why the caller asserts the size.
  std::vector<const void*> keys;
  const uint32_t target = PointerHash(pool, buckets);
  for (size_t i = 0; i < size && keys.size() < n; ++i) {
    if (PointerHash(pool + i, buckets) == target) keys.push_back(pool + i);
  }
  return keys;
}

// All three keys share one bucket, so they share one lock and one chain. Release clears Key, and
// the next Acquire of any key in that bucket takes the freed entry.
TEST(TkxThreadSafeDataController, AcquireBindsReusesAndResets) {
  static char key_pool[4096];
  TkxThreadSafeDataController<Tracked> pool(7);
  const auto keys = KeysInOneBucket(key_pool, sizeof key_pool, 7, 3);
  ASSERT_EQ(keys.size(), 3u);

  auto* first = pool.Acquire(keys[0]);  // the entry made in advance
  EXPECT_EQ(first->Key, keys[0]);
  first->Payload.value = 11;
  EXPECT_EQ(pool.Acquire(keys[0]), first) << "a bound key returns its entry unchanged";
  EXPECT_EQ(first->Payload.value, 11);

  auto* second = pool.Acquire(keys[1]);  // the bucket has no free entry: a new one
  EXPECT_NE(second, first);
  EXPECT_EQ(second->Lock, first->Lock);
  EXPECT_EQ(second->Next, first) << "new entries go to the head of the chain";
  second->Payload.value = 22;

  pool.Release(first);
  EXPECT_EQ(first->Key, nullptr);
  const int resets_before = first->Payload.resets;
  auto* reused = pool.Acquire(keys[2]);  // any key of the bucket takes the freed entry
  EXPECT_EQ(reused, first);
  EXPECT_EQ(reused->Key, keys[2]);
  EXPECT_EQ(reused->Payload.value, 0);
  EXPECT_EQ(reused->Payload.resets, resets_before + 1);
  EXPECT_EQ(second->Payload.value, 22) << "other bindings are untouched";
}

// std::string has no Reset, so a reused entry's payload is replaced by an empty, value-initialised
// string.
TEST(TkxThreadSafeDataController, PayloadWithoutResetIsValueInitialised) {
  static char key;
  TkxThreadSafeDataController<std::string> pool(3);
  auto* entry = pool.Acquire(&key);
  entry->Payload = "left over";
  pool.Release(entry);
  EXPECT_EQ(pool.Acquire(&key)->Payload, "");
}

// A bucket count of 0 becomes one bucket, so the two keys share a lock. Rebuild then sets exactly
// 37 buckets.
TEST(TkxThreadSafeDataController, RebuildKeepsAtLeastOneBucket) {
  static char a, b;
  TkxThreadSafeDataController<Tracked> pool(0);
  EXPECT_EQ(pool.BucketCount(), 1);
  auto* entry_a = pool.Acquire(&a);
  auto* entry_b = pool.Acquire(&b);
  EXPECT_EQ(entry_a->Lock, entry_b->Lock);
  pool.Rebuild(37);
  EXPECT_EQ(pool.BucketCount(), 37);
}

// Elapsed is 0 before any Start, and Reset after a Start brings it back to 0.
TEST(TkxStopwatch, NeverStartedIsZero) {
  TkxStopwatch watch;
  EXPECT_EQ(watch.Elapsed(), 0);
  watch.Start();
  watch.Reset();
  EXPECT_EQ(watch.Elapsed(), 0);
}

// A 60 ms sleep must show at least 55 ms of wall time, allowing for timer slack, but under 30 ms
// of thread time. LastElapsed returns the value of the last Elapsed call.
TEST(TkxStopwatch, WallClockCountsSleepThreadTimeDoesNot) {
  TkxStopwatch wall;
  TkxStopwatch cpu;
  wall.Start(false);
  cpu.Start(true);
  EXPECT_TRUE(cpu.UsesThreadTime());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const int64_t slept = wall.Elapsed();
  EXPECT_GE(slept, 55);
  EXPECT_EQ(wall.LastElapsed(), slept);
  EXPECT_LT(cpu.Elapsed(), 30);
  // Busy work shows up in thread time.
  volatile uint64_t sink = 0;
  // Busy work runs until 5 ms of thread time has passed. The 10 s wall limit ends the loop if
  // thread time never advances. The volatile sink keeps the work from being removed.
  while (cpu.Elapsed() < 5 && wall.Elapsed() < 10000) {
    for (int i = 0; i < 100000; ++i) sink = sink + static_cast<uint64_t>(i);
  }
  EXPECT_GE(cpu.LastElapsed(), 5);
}

}  // namespace
}  // namespace velmora
