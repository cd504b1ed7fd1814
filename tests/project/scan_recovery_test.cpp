#include "project/scan_recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "sitedata/uri_container_box.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t kScanEnded = 1'700'000'000;

void SetModified(const fs::path& path, std::time_t when) {
  const utimbuf times{when, when};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

TEST(ScanRecoveryFiles, OnlyCompleteCopiesNotOutdatedBySavingAreOffered) {
  test::TempDir dir;
  const std::string root = (dir.path() / "recovery").string() + "/";
  WebsiteData data;
  data.Box->ImportanceScaleFactor = 3.5;
  const std::string saved_later = dir.Write("saved-later.ini", "[Misc]\n").string();
  const std::string unsaved = dir.Write("unsaved.ini", "[Misc]\n").string();
  SetModified(saved_later, kScanEnded + 60);
  SetModified(unsaved, kScanEnded - 60);

  ASSERT_TRUE(WriteScanRecovery(root, saved_later, kScanEnded + 10, data, DataFileOptions{}));
  ASSERT_TRUE(WriteScanRecovery(root, unsaved, kScanEnded, data, DataFileOptions{}));
  ASSERT_TRUE(WriteScanRecovery(root, "", kScanEnded - 10, data, DataFileOptions{}));
  // A copy cut short before its marker: its data files alone are never offered, even
  // though it is the newest.
  ASSERT_TRUE(WriteScanRecovery(root, "/cut/short.ini", kScanEnded + 30, data, DataFileOptions{}));
  fs::remove(ScanRecoveryFolder(root, "/cut/short.ini") + "recovery.ini");

  std::optional<TScanRecovery> found = FindScanRecovery(root);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->ProjectPath, unsaved);
  EXPECT_EQ(found->ScanEnded, kScanEnded);
  EXPECT_EQ(found->Folder, ScanRecoveryFolder(root, unsaved));
  EXPECT_EQ(LoadScanRecovery(*found, DataFileOptions{}, nullptr).Box->ImportanceScaleFactor, 3.5);
  // The project saved after its scan ended loses its copy on the way.
  EXPECT_FALSE(fs::exists(ScanRecoveryFolder(root, saved_later)));

  // Each project has its own folder; the new project's copy comes next once the first goes.
  EXPECT_NE(ScanRecoveryFolder(root, unsaved), ScanRecoveryFolder(root, ""));
  RemoveScanRecovery(found->Folder);
  found = FindScanRecovery(root);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->ProjectPath, "");
  RemoveScanRecovery(found->Folder);
  EXPECT_FALSE(FindScanRecovery(root).has_value());
  EXPECT_FALSE(FindScanRecovery((dir.path() / "missing").string() + "/").has_value());
}

}  // namespace
}  // namespace velmora
