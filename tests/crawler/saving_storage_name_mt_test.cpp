/*
 * Calls one shared TkxSavedCopy from several threads at once. In the first test, four threads ask
 * for numbered names of the same 200 query addresses: two walk them forward and two backward.
 * Every thread must see the same name for an address, the names must all differ, and the copy's
 * names table must end with exactly one entry per address. In the second test, four threads each
 * save one page into each of 40 folders, meeting the same new folders at the same time. Afterwards
 * every file must hold exactly its own name, so no write was lost or mixed up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/crawler/saving_test_support.h"
#include "tests/support/temp_dir.h"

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
        // Even threads walk 0 to 199 and odd threads walk 199 to 0, so first requests for an
        // address come from both ends at once.
        const int a = (t % 2 == 0) ? i : kAddresses - 1 - i;
        seen[t][a] = fixture.Copy().StorageName("p.php?id=" + std::to_string(a), std::nullopt, false).FileName;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Thread 0 is the reference: any other thread seeing a different name for an address fails here.
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[t], seen[0]);
  EXPECT_EQ(std::set<std::string>(seen[0].begin(), seen[0].end()).size(), std::size_t{kAddresses});
  // 200 entries, one per address. Racing first requests must not add a second entry.
  EXPECT_EQ(fixture.Copy().Names().Count(), std::size_t{kAddresses});
}

// Workers meet new folders side by side and more folders than the copy keeps open: every
// file lands whole in its own folder.
TEST(StorageNameMtTest, ConcurrentSavesIntoSharedAndNewFoldersLoseNothing) {
  test::TempDir dir;
  const std::filesystem::path save = dir.path() / "copy";
  SavedCopyFixture fixture(SavingOptions(save.string() + "/"));
  constexpr int kThreads = 4;
  constexpr int kFolders = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int f = 0; f < kFolders; ++f) {
        // Each content is its own path, so a file holding another thread's text is caught by the
        // check below.
        const std::string name = "f" + std::to_string(f) + "/deep/p" + std::to_string(t) + ".html";
        EXPECT_TRUE(fixture.Copy().SaveContent(name, std::nullopt, name)) << name;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int f = 0; f < kFolders; ++f) {
    for (int t = 0; t < kThreads; ++t) {
      const std::string name = "f" + std::to_string(f) + "/deep/p" + std::to_string(t) + ".html";
      std::ifstream in(save / name, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name);
    }
  }
}

}  // namespace
}  // namespace velmora
