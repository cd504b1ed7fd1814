// The end-of-scan steps over the lists.

#include <gtest/gtest.h>

#include "crawler/fetch/failure_codes.h"
#include "crawler/session/links_fetcher.h"
#include "session_test_support.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// The tree has index files at the root and in sub/. Both runs flag sub/index.html as a folder
// index file and leave other.html at 200. With DirIndexFileNamesIsDup set, each index file gets
// the deduced-redirect code and points at its folder record, which counts one incoming redirect.
TEST(SessionFinish, IndexFileAnsweringLikeItsFolderBecomesARedirectToIt) {
  test::TempDir dir;
  dir.Write("index.html", "home");
  dir.Write("sub/index.html", "sub home");
  dir.Write("sub/other.html", "other");
  for (const bool is_dup : {false, true}) {
    TkxWebSiteLinksFetcher session;
    // Zero connections is one of the modes the multi-threaded test shows listing the same records
    // as 1 or 8.
    TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 0);
    options.DirIndexFileNames = {"index.html"};
    options.DirIndexFileNamesIsDup = is_dup;
    session.SetOptions(options);
    session.StartFetch(false);
    TkxUriListInternal_Path& index = session.InternalList().PathIndex;
    const TkxUriInfo* sub = index.FindRecord("sub/");
    const TkxUriInfo* sub_index = index.FindRecord("sub/index.html");
    const TkxUriInfo* other = index.FindRecord("sub/other.html");
    // Asserting all three records first stops the test before any null pointer is dereferenced.
    ASSERT_TRUE(sub && sub_index && other);
    EXPECT_TRUE(sub_index->CrawlState & kCrawlStateDirIndexFile);
    EXPECT_FALSE(other->CrawlState & kCrawlStateDirIndexFile);
    EXPECT_EQ(other->ResponseCode, ResponseCodeToIndex(200));
    if (is_dup) {
      EXPECT_EQ(sub_index->ResponseCode, ResponseCodeToIndex(kRedirectIndexFileDirRoot));
      EXPECT_EQ(sub->RedirectedTotal, 1u);
      ASSERT_TRUE(sub_index->Extension != nullptr);
      EXPECT_EQ(sub_index->Extension->RedirectedTo, sub);
      // The root index.html is redirected too, so the rule holds at the root as well as in
      // sub-folders.
      EXPECT_EQ(index.FindRecord("index.html")->ResponseCode, ResponseCodeToIndex(kRedirectIndexFileDirRoot));
    } else {
      EXPECT_EQ(sub_index->ResponseCode, ResponseCodeToIndex(200));
      EXPECT_EQ(sub->RedirectedTotal, 0u);
    }
  }
}

// Only .html files are listed, so notes.txt falls outside the listing filter. With
// ApplyFiltersWebmasterOutput, the end-of-scan step removes it from the list. Otherwise it stays,
// marked kCrawlStateNotOutput, while page.html stays in both runs.
TEST(SessionFinish, WebmasterOutputFiltersDropExcludedRecords) {
  test::TempDir dir;
  dir.Write("page.html", "p");
  dir.Write("notes.txt", "n");
  for (const bool apply : {false, true}) {
    TkxWebSiteLinksFetcher session;
    TkxWebSiteLinksFetcher_Options options = test::DiskCrawlOptions(dir.path().string(), 0);
    options.ListPathExts = {".html"};
    options.ApplyFiltersWebmasterOutput = apply;
    session.SetOptions(options);
    session.StartFetch(false);
    const TkxUriInfo* notes = session.InternalList().PathIndex.FindRecord("notes.txt");
    EXPECT_NE(session.InternalList().PathIndex.FindRecord("page.html"), nullptr);
    if (apply) {
      EXPECT_EQ(notes, nullptr);
    } else {
      ASSERT_NE(notes, nullptr);
      EXPECT_TRUE(notes->CrawlState & kCrawlStateNotOutput);
    }
  }
}

}  // namespace
}  // namespace velmora
