// Saving generated sites and loading them again gives equal trees, field by field.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "foundation/text_mode.h"
#include "sitedata/data_file_set.h"
#include "tests/sitedata/data_file_sample.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// One run: the fast-mode flag and the seed for the generated site.
struct RoundTripCase {
  bool fast;
  uint32_t seed;
};

class DataFileRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Saves all four data files for a 400-page generated site, checks that each is valid UTF-8 text,
// then loads them with the same options and compares both trees field by field.
TEST_P(DataFileRoundTrip, LoadedTreesEqualTheSavedOnes) {
  const RoundTripCase c = GetParam();
  test::SampleSite site = test::MakeGeneratedSite(400, c.seed);
  test::TempDir dir;
  DataFileOptions options;
  options.Fast = c.fast;
  options.InternalOnly = false;
  ASSERT_TRUE(SaveWebsiteDataFiles(dir.path(), site.Box, site.Internal.get(), site.External.get(), options, nullptr));
  for (const std::string_view name :
       {kInternalCoreFileName, kInternalExtendedFileName, kExternalCoreFileName, kExternalExtendedFileName}) {
    EXPECT_TRUE(IsValidUtf8(dir.Read(std::string(name)))) << name;
  }
  WebsiteData loaded = LoadWebsiteDataFiles(dir.path(), options, nullptr, nullptr);
  EXPECT_EQ(test::DescribeTreeDifference(*site.Internal, *loaded.Internal), "");
  EXPECT_EQ(test::DescribeTreeDifference(*site.External, *loaded.External), "");
  // The loader gives the two trees fixed names.
  EXPECT_EQ(loaded.Internal->Name, "links-hotarea");
  EXPECT_EQ(loaded.External->Name, "links-external");
}

// Two seeds, each run in normal and fast mode.
INSTANTIATE_TEST_SUITE_P(Seeds, DataFileRoundTrip,
                         ::testing::Values(RoundTripCase{false, 1}, RoundTripCase{true, 1}, RoundTripCase{false, 7},
                                           RoundTripCase{true, 7}));

// With analysis data off and InternalOnly at its default, only the shared file and the internal
// core file are written. Loading then leaves the external tree empty.
TEST(DataFileOptionsTest, InternalOnlyAndWithoutAnalysisDataLeaveFilesOut) {
  test::SampleSite site = test::MakeSmallSite();
  test::TempDir dir;
  DataFileOptions options;
  options.WithAnalysisData = false;  // InternalOnly stays on
  ASSERT_TRUE(SaveWebsiteDataFiles(dir.path(), site.Box, site.Internal.get(), site.External.get(), options, nullptr));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kDataSharedFileName));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / kInternalCoreFileName));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kInternalExtendedFileName));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / kExternalCoreFileName));
  WebsiteData loaded = LoadWebsiteDataFiles(dir.path(), options, nullptr, nullptr);
  EXPECT_EQ(loaded.External->Root.ChildCount(), 0);
  // Texts and values come back; relation lists do not.
  const TkxUriInfo* home = loaded.Internal->Root.Record;
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->GetTitle(), "Tom & Jerry <b>");
  // A stored total comes back even though the relation list it counts was not saved.
  EXPECT_EQ(home->LinksTotal, 3);
  EXPECT_FALSE(home->Extension->LinksTo);
}

// Saves the small site into `folder`, expecting the save to fail at the first file.
void ExpectSaveFailsIn(const std::filesystem::path& folder) {
  test::SampleSite site = test::MakeSmallSite();
  std::vector<std::filesystem::path> failed;
  EXPECT_FALSE(SaveWebsiteDataFiles(folder, site.Box, site.Internal.get(), site.External.get(), DataFileOptions{},
                                    nullptr, &failed))
      << folder;
  ASSERT_FALSE(failed.empty()) << folder;
  EXPECT_EQ(failed.front(), folder / "data-shared.xml");
}

// Covers two unwritable targets: a folder below a regular file, and a folder that does not exist
// and is not created by the save.
TEST(DataFileOptionsTest, UnwritableFolderIsReported) {
  test::TempDir dir;
  // A folder below a regular file cannot be written even by root.
  dir.Write("plain-file", "x");
  ExpectSaveFailsIn(dir.path() / "plain-file" / "data");
  ExpectSaveFailsIn(dir.path() / "missing");
}

// The folder keeps only read and search rights for its owner, so creating a file in it fails.
TEST(DataFileOptionsTest, ReadOnlyFolderIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder regardless of its permissions";
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "read-only";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ExpectSaveFailsIn(folder);
  // Write rights are restored so the temporary folder can be removed. The emptiness check shows
  // the failed save left no partial or temporary file behind.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace velmora
