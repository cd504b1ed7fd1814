// The read/write lock, the striped lock set and the keyed pool under contention from
// 1, 2 and 8 threads. Compare rows with each other; absolute times are machine noise.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "foundation/bucket_hash.h"
#include "foundation/data_controller.h"
#include "foundation/read_write_lock.h"

namespace velmora {
namespace {

constexpr int kMaxThreads = 8;
constexpr int kKeysPerThread = 64;

TkxMultiReadExclusiveWrite_CounterLock g_lock(0);
int64_t g_shared = 0;

void BM_ReadWriteLock_ReadOnly(benchmark::State& state) {
  for (auto _ : state) {
    TkxReadLock hold(g_lock);
    benchmark::DoNotOptimize(g_shared);
  }
}

// One write in eight reads, like record updates among record reads.
void BM_ReadWriteLock_OneWriteInEight(benchmark::State& state) {
  uint32_t i = 0;
  for (auto _ : state) {
    if ((++i & 7) == 0) {
      TkxWriteLock hold(g_lock);
      ++g_shared;
    } else {
      TkxReadLock hold(g_lock);
      benchmark::DoNotOptimize(g_shared);
    }
  }
}

// Writes to records spread over the striped set sized for 8 connections (16 x 8).
void BM_ReadWriteMaster_StripedWrites(benchmark::State& state) {
  static TkxReadWriteMaster master(0);
  static int64_t records[kMaxThreads][kKeysPerThread];
  if (state.thread_index() == 0) master.Resize(static_cast<int32_t>(SmallestPrimeNotBelow(16 * 8)));
  int64_t* mine = records[state.thread_index()];
  uint32_t i = 0;
  for (auto _ : state) {
    int64_t& record = mine[++i % kKeysPerThread];
    TkxWriteLock hold(master.LockFor(&record));
    ++record;
  }
}

struct ScanData {
  int32_t links = 0;
  int32_t sources = 0;
  void Reset() { links = sources = 0; }
};

// Acquire, touch and release a key of the calling thread's own in a pool of `buckets`.
void AcquireRelease(benchmark::State& state, TkxThreadSafeDataController<ScanData>& pool) {
  static char keys[kMaxThreads][kKeysPerThread];
  char* mine = keys[state.thread_index()];
  uint32_t i = 0;
  for (auto _ : state) {
    auto* entry = pool.Acquire(&mine[++i % kKeysPerThread]);
    ++entry->Payload.links;
    pool.Release(entry);
  }
}

// Sized as the scan data pool for 8 connections: smallest prime not below 32 x 8.
void BM_DataController_PrimeBuckets(benchmark::State& state) {
  static TkxThreadSafeDataController<ScanData> pool(static_cast<int32_t>(SmallestPrimeNotBelow(32 * 8)));
  AcquireRelease(state, pool);
}

// Every thread in one bucket: the cost that bucketing avoids.
void BM_DataController_OneBucket(benchmark::State& state) {
  static TkxThreadSafeDataController<ScanData> pool(1);
  AcquireRelease(state, pool);
}

#define VELMORA_CONTENDED(bench) BENCHMARK(bench)->Threads(1)->Threads(2)->Threads(kMaxThreads)->UseRealTime()

VELMORA_CONTENDED(BM_ReadWriteLock_ReadOnly);
VELMORA_CONTENDED(BM_ReadWriteLock_OneWriteInEight);
VELMORA_CONTENDED(BM_ReadWriteMaster_StripedWrites);
VELMORA_CONTENDED(BM_DataController_PrimeBuckets);
VELMORA_CONTENDED(BM_DataController_OneBucket);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
