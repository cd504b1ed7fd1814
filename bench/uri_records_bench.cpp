// Address records at site scale: a million records with realistic internal addresses
// in a sorted list (compare mode 1), then the tree by path. Reports resident bytes per
// record (the address text included), inserts per second and the tree build time
// (re-sorting the index into directory order, then ListToTree with ownership).
//
// Arguments: record count, arrival order (0: in key order, 1: shuffled). A sorted
// path index is one array, so a record arriving at a random position moves half the
// index; the shuffled runs show that cost at smaller counts.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

constexpr const char* kRoot = "https://shop.example.com/";  // 25 characters

int64_t ResidentBytes() {
  long pages_total = 0;
  long pages_resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages_total, &pages_resident) != 2) pages_resident = 0;
  std::fclose(f);
  return static_cast<int64_t>(pages_resident) * sysconf(_SC_PAGESIZE);
}

// Bytes the allocator has handed out and not got back: unlike the resident size this
// also tells the runs after the first apart, which reuse the memory the first freed.
int64_t HeapBytesInUse() {
  return static_cast<int64_t>(mallinfo2().uordblks);
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  return x ^ (x >> 16);
}

// The relative part of record i: three directory levels (100 records per leaf
// directory) and a product-like file name, padded with words so that the whole
// address is 60 to 100 characters. Key order equals index order.
void RelativePath(uint32_t i, std::string& out) {
  static const char* const kWords[] = {"brass", "table", "lamp", "shade", "linen", "oak",
                                       "desk",  "floor", "warm", "white", "led",   "vintage"};
  char head[64];
  std::snprintf(head, sizeof head, "lamps/s%03u/g%04u/p%07u", i / 10000, (i / 100) % 10000, i);
  out.assign(head);
  const std::size_t target = 60 + Mix(i) % 41 - std::char_traits<char>::length(kRoot) - 5;
  uint32_t h = Mix(i + 0x9e3779b9U);
  while (out.size() < target) {
    out += '-';
    out += kWords[h % 12];
    h = Mix(h);
  }
  out.resize(target);
  out += ".html";
}

void BM_UriRecordsBuild(benchmark::State& state) {
  const auto count = static_cast<uint32_t>(state.range(0));
  const bool shuffled = state.range(1) != 0;
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0U);
  if (shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(12345));
  std::string relative;
  relative.reserve(128);

  for (auto _ : state) {
    const int64_t rss_start = ResidentBytes();
    const int64_t heap_start = HeapBytesInUse();
    uint64_t address_chars = 0;
    auto list = std::make_unique<TkxUriList>();
    list->RootPath = kRoot;
    list->SetCompareMode(kUriCompareRelative);
    list->SetSorted(true);

    const auto t0 = std::chrono::steady_clock::now();
    for (const uint32_t i : order) {
      RelativePath(i, relative);
      TkxUriInfo* record = list->CreateRecord(false);
      record->SetPath(kRoot, relative);
      list->Add(record);
      address_chars += record->GetFullAddress().size();
    }
    const auto t1 = std::chrono::steady_clock::now();
    const int64_t rss_list = ResidentBytes();
    const int64_t heap_list = HeapBytesInUse();

    list->SetCompareMode(kUriCompareStructure);
    TkxUriTree tree;
    ListToTree(*list, tree, true, nullptr, true);
    const auto t2 = std::chrono::steady_clock::now();
    const int64_t rss_tree = ResidentBytes();
    benchmark::DoNotOptimize(tree.Root.ChildCount());

    const double insert_s = std::chrono::duration<double>(t1 - t0).count();
    state.counters["bytes_per_record"] = static_cast<double>(rss_list - rss_start) / count;
    state.counters["heap_bytes_per_record"] = static_cast<double>(heap_list - heap_start) / count;
    state.counters["bytes_per_record_with_tree"] = static_cast<double>(rss_tree - rss_start) / count;
    state.counters["avg_address_chars"] = static_cast<double>(address_chars) / count;
    state.counters["inserts_per_s"] = count / insert_s;
    state.counters["tree_build_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.counters["tree_placeholders"] = static_cast<double>(tree.IdCounter - count);
    // The tree owns the records and the placeholders; it frees them when it goes.
  }
}

BENCHMARK(BM_UriRecordsBuild)
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({200000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
