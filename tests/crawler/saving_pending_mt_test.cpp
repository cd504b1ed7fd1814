// The conversions left for the end of a scan, shared out between threads.

#include <gtest/gtest.h>

#include <string>

#include "crawler/options/crawl_state.h"
#include "foundation/code_tables.h"
#include "sitedata/uri_list.h"
#include "tests/crawler/saving_test_support.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

TEST(ConvertPendingFilesTest, EveryWaitingFileIsConvertedOnceWhateverTheThreads) {
  // 60 pages, with every third one marked as already converted: pages 0, 3, 6 and so on, 20 in
  // all.
  constexpr int kPages = 60;
  // The same work is done on one thread and on four. Each pass has its own folder, fixture and
  // list.
  for (int threads : {1, 4}) {
    test::TempDir dir;
    test::SavedCopyFixture fixture(test::SavingOptions(dir.path().string() + "/"));
    TkxUriList list;
    list.OwnsRecords = true;
    for (int i = 0; i < kPages; ++i) {
      const std::string relative = "p" + std::to_string(i) + ".html";
      TkxUriInfo* record = list.CreateRecord(false);
      record->SetPath("http://example.com/", relative);
      record->CharsetCode = CharsetCode("utf-8");
      // Each page links a picture on another host. With i % 7 there are seven distinct pictures,
      // so several pages share a target.
      const std::string page = "<head></head><img src=\"http://other.org/i" + std::to_string(i % 7) + ".png\">";
      // Each page is saved before conversion, so any rewriting below comes from
      // `ConvertPendingFiles` alone.
      ASSERT_TRUE(fixture.Copy().SaveContent(relative, std::nullopt, page));
      // Every third page was converted during the scan and must be left alone.
      record->CrawlState = kCrawlStateContentSaved | (i % 3 == 0 ? kCrawlStateLinksConverted : 0);
      list.Add(record);
    }
    fixture.Copy().ConvertPendingFiles(list, threads);
    for (int i = 0; i < kPages; ++i) {
      const std::string saved = dir.Read("p" + std::to_string(i) + ".html");
      const bool converted = saved.find("src=\"http/other.org/i") != std::string::npos;
      EXPECT_EQ(converted, i % 3 != 0) << "page " << i << " with " << threads << " threads: " << saved;
      // After the call every record carries the converted flag, including those that had it
      // before.
      EXPECT_TRUE(list.Record(i)->CrawlState & kCrawlStateLinksConverted) << i;
    }
  }
}

}  // namespace
}  // namespace velmora
