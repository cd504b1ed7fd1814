#include "project/project_scan_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(ProjectScanLockTest, OneHolderAtATimePerProject) {
  test::TempDir dir;
  const std::string shop = (dir.path() / "shop.ini").string();
  const std::string other = (dir.path() / "other.ini").string();
  TProjectScanLock first;
  TProjectScanLock second;
  ASSERT_TRUE(first.Acquire(shop));
  EXPECT_FALSE(second.Acquire(shop));
  EXPECT_TRUE(second.Acquire(other));
  first.Release();
  EXPECT_TRUE(second.Acquire(shop));  // lets go of "other" and takes "shop"
  EXPECT_TRUE(first.Acquire(other));
  EXPECT_TRUE(first.Acquire(""));  // a project without a file
}

}  // namespace
}  // namespace velmora
