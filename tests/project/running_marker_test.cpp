/*
 * Tests the running marker, a file of fixed name in a folder that only one marker object can own
 * at a time. A symbolic link at that name is refused instead of followed.
 */
#include "project/running_marker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(RunningMarkerTest, OnlyOneHolderAtATime) {
  test::TempDir dir;
  auto first = std::make_unique<TkxRunningMarker>(dir.path().string());
  EXPECT_TRUE(first->Owned());
  EXPECT_TRUE(std::filesystem::exists(dir.path() / std::string(TkxRunningMarker::kName)));
  {
    TkxRunningMarker second(dir.path().string());
    EXPECT_FALSE(second.Owned());
  }
  // The second copy closing its handle must not release the first one's marker.
  EXPECT_FALSE(TkxRunningMarker(dir.path().string()).Owned());
  // Destroying the first owner frees the marker, so a new object in the same folder owns it.
  first.reset();
  EXPECT_TRUE(TkxRunningMarker(dir.path().string()).Owned());
}

TEST(RunningMarkerTest, DoesNotFollowASymbolicLink) {
  test::TempDir dir;
  std::filesystem::path target = dir.Write("target", "keep");
  std::filesystem::create_symlink(target, dir.path() / std::string(TkxRunningMarker::kName));
  // Ownership is refused and the link's target keeps its content, so the marker neither follows
  // the link nor writes through it.
  EXPECT_FALSE(TkxRunningMarker(dir.path().string()).Owned());
  EXPECT_EQ(dir.Read("target"), "keep");
}

}  // namespace
}  // namespace velmora
