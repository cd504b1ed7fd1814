#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "crawler/saving/spill_file.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Texts put from several threads at once come back whole, whatever order they are taken
// in: freeing the space of one (a hole punched into its range, which shares file system
// blocks with its neighbours) must leave every other text intact.
TEST(SpillFileTest, TextsComeBackWholeWhenTheirNeighboursAreTaken) {
  test::TempDir dir;
  TkxSpillFile spill;
  ASSERT_TRUE(spill.Open(dir.path().string()));
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  const auto text = [](int t, int i) {
    // Sizes that straddle blocks, and an empty text.
    return std::string(static_cast<std::size_t>((t * kEach + i) * 997 % 9001), static_cast<char>('a' + (i + t) % 26));
  };
  std::vector<std::vector<TkxSpillFile::Piece>> pieces(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::optional<TkxSpillFile::Piece> piece = spill.Put(text(t, i));
        if (piece) pieces[t].push_back(*piece);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Every other text first, then the rest.
  for (int pass = 0; pass < 2; ++pass) {
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(pieces[t].size(), static_cast<std::size_t>(kEach));
      for (int i = pass; i < kEach; i += 2) EXPECT_EQ(spill.Take(pieces[t][i]), text(t, i)) << t << " " << i;
    }
  }
  // The file has no name: nothing is left in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(SpillFileTest, AFolderThatDoesNotExistIsRefused) {
  test::TempDir dir;
  TkxSpillFile spill;
  EXPECT_FALSE(spill.Open((dir.path() / "missing").string()));
  EXPECT_FALSE(spill.IsOpen());
}

}  // namespace
}  // namespace velmora
