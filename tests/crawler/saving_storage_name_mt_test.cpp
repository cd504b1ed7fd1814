#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/crawler/saving_test_support.h"

namespace velmora {
namespace {

using test::SavedCopyFixture;
using test::SavingOptions;

TEST(StorageNameMtTest, ConcurrentCallsGiveOneNumberPerAddress) {
  SavedCopyFixture fixture(SavingOptions());
  constexpr int kAddresses = 200;
  std::vector<std::vector<std::string>> seen(4, std::vector<std::string>(kAddresses));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kAddresses; ++i) {
        const int a = (t % 2 == 0) ? i : kAddresses - 1 - i;
        seen[t][a] = fixture.Copy().StorageName("p.php?id=" + std::to_string(a), std::nullopt, false).FileName;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(fixture.Copy().Names().Counter(), kAddresses);
}

}  // namespace
}  // namespace velmora
