#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "foundation/read_write_lock.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_relation_record.h"
#include "tests/sitedata/uri_relation_symmetry.h"

namespace velmora {
namespace {

// The last quarter of the records stand for external addresses.
bool IsExternal(std::size_t index) {
  return index >= 18;
}

// Workers record relations among shared records concurrently, each record guarded by
// its stripe of a lock array (fewer stripes than records, so stripes are shared).
TEST(UriRelationsConcurrent, ParallelRecordingKeepsBothSidesInStep) {
  uint32_t counter = 0;
  std::vector<std::unique_ptr<TkxUriInfo>> owned;
  std::vector<TkxUriInfo*> records;
  for (int i = 0; i < 24; ++i) {
    owned.push_back(std::make_unique<TkxUriInfo>(&counter, true));
    records.push_back(owned.back().get());
  }
  TkxReadWriteMaster locks;
  locks.Resize(7);
  constexpr int kThreads = 4;
  constexpr int kRounds = 400;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        TkxUriInfo* from = records[(i * 5 + t) % records.size()];
        const std::size_t target = (i * 11 + t * 3) % records.size();
        TkxUriInfo* to = records[target];
        const auto kind = i % 3 == 0 ? UriReferenceKind::Source : UriReferenceKind::Link;
        const auto cls = IsExternal(target) ? UriTargetClass::External : UriTargetClass::Internal;
        RecordUriRelation(from, to, kind, cls, true, &locks);
      }
    });
  }
  for (auto& th : threads) th.join();

  uint32_t linked = 0;
  uint32_t sourced = 0;
  for (TkxUriInfo* r : records) {
    linked += r->LinkedTotal;
    sourced += r->SourcedTotal;
  }
  EXPECT_EQ(linked + sourced, static_cast<uint32_t>(kThreads * kRounds));
  test::ExpectSymmetric(records);

  // Clearing concurrently (distinct records per thread) keeps the rest symmetric.
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = t; i < records.size(); i += 2 * kThreads) {
        ClearReferences(records[i], IsExternal(i), &locks);
      }
    });
  }
  for (auto& th : threads) th.join();
  test::ExpectSymmetric(records);
}

}  // namespace
}  // namespace velmora
