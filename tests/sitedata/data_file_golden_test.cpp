// The data files of a small site, byte for byte, in both forms. Set
// VELMORA_UPDATE_GOLDEN=1 to rewrite the golden files after a deliberate format change
// (and read the difference before committing it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ini_file.h"
#include "sitedata/data_file_set.h"
#include "tests/sitedata/data_file_sample.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// The golden files live in the source tree, so update mode rewrites the checked-in fixtures
// directly.
const std::filesystem::path kGoldenFolder = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fixtures/sitedata";

class DataFileGolden : public ::testing::TestWithParam<bool> {};

TEST_P(DataFileGolden, FilesMatchByteForByte) {
  const bool fast = GetParam();
  test::SampleSite site = test::MakeSmallSite();
  test::TempDir dir;
  DataFileOptions options;
  options.Fast = fast;
  // External output is included, so all five data files are written and compared.
  options.InternalOnly = false;
  ASSERT_TRUE(SaveWebsiteDataFiles(dir.path(), site.Box, site.Internal.get(), site.External.get(), options, nullptr));
  // Only the variable's presence is tested, so any value, even 0 or an empty one, turns update
  // mode on.
  const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
  for (const std::string_view name : {kDataSharedFileName, kInternalCoreFileName, kInternalExtendedFileName,
                                      kExternalCoreFileName, kExternalExtendedFileName}) {
    SCOPED_TRACE(name);
    // For example, the fast form's shared file is compared against "fast-" followed by the file
    // name.
    const std::string golden_name = std::string(fast ? "fast-" : "normal-") + std::string(name);
    // A file that was never written reads as "(missing)", so the test fails on the comparison
    // instead of aborting.
    const std::string written = ReadWholeFile(dir.path() / name).value_or("(missing)");
    if (update) {
      // In update mode the golden file is rewritten first, so the comparison below reads back what
      // was just written and passes.
      ASSERT_TRUE(WriteFileAtomically(kGoldenFolder / golden_name, written));
    }
    EXPECT_EQ(ReadWholeFile(kGoldenFolder / golden_name).value_or("(no golden file)"), written);
  }
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  // The five data files are the only expected entries, so any leftover temporary file, such as one
  // from an atomic write, raises the count.
  EXPECT_EQ(files, 5);
}

// The name generator labels the two instances Normal and Fast instead of numbering them.
INSTANTIATE_TEST_SUITE_P(BothForms, DataFileGolden, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Fast" : "Normal"; });

// The opposite direction: the golden files are copied in, loaded, and checked against the sample
// site's trees, where an empty difference string means the trees match.
TEST(DataFileGoldenLoad, GoldenFilesLoadIntoTheSameTrees) {
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast);
    test::SampleSite site = test::MakeSmallSite();
    test::TempDir dir;
    for (const std::string_view name : {kDataSharedFileName, kInternalCoreFileName, kInternalExtendedFileName,
                                        kExternalCoreFileName, kExternalExtendedFileName}) {
      std::filesystem::copy_file(kGoldenFolder / (std::string(fast ? "fast-" : "normal-") + std::string(name)),
                                 dir.path() / name);
    }
    DataFileOptions options;
    options.Fast = fast;
    options.InternalOnly = false;
    WebsiteData loaded = LoadWebsiteDataFiles(dir.path(), options, nullptr, nullptr);
    EXPECT_EQ(test::DescribeTreeDifference(*site.Internal, *loaded.Internal), "");
    EXPECT_EQ(test::DescribeTreeDifference(*site.External, *loaded.External), "");
    EXPECT_DOUBLE_EQ(loaded.Box->LastScanUpdate, site.Box.LastScanUpdate);
    EXPECT_DOUBLE_EQ(loaded.Box->ImportanceScaleFactor, site.Box.ImportanceScaleFactor);
  }
}

}  // namespace
}  // namespace velmora
