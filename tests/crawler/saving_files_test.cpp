#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "crawler/options/crawl_state.h"
#include "crawler/saving/save_step.h"
#include "crawler/saving/saved_file_io.h"
#include "crawler/workers/work_items.h"
#include "foundation/code_tables.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_list.h"
#include "tests/crawler/saving_test_support.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using test::SavedCopyFixture;
using test::SavingOptions;
using test::TempDir;

// Every file below `root`, as paths relative to it ("a/b.html"), symbolic links included.
std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_directory() || it->is_symlink()) files.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class SavingFilesTest : public ::testing::Test {
 protected:
  SavingFilesTest() : save_(dir_.path() / "copy"), fixture_(SavingOptions(save_.string() + "/")) {}

  TempDir dir_;
  fs::path save_;
  SavedCopyFixture fixture_;
};

TEST_F(SavingFilesTest, SavesUnderTheStorageNameAndReplacesOlderCopies) {
  TkxSavedCopy& copy = fixture_.Copy();
  ASSERT_TRUE(copy.SaveContent("dir/sub/page.php", ContentKindCode("text/html"), "a longer first copy"));
  ASSERT_TRUE(copy.SaveContent("dir/sub/page.php", ContentKindCode("text/html"), "second"));
  ASSERT_TRUE(copy.SaveContent("", std::nullopt, "root"));
  ASSERT_TRUE(copy.SaveContent("img/logo", ContentKindCode("image/gif"), std::string("GIF\0x", 5)));
  EXPECT_EQ(dir_.Read("copy/dir/sub/page.php.html"), "second");
  EXPECT_EQ(dir_.Read("copy/index.html"), "root");
  EXPECT_EQ(dir_.Read("copy/img/logo.gif"), std::string("GIF\0x", 5));
  // No temporary file is left behind.
  EXPECT_EQ(FilesBelow(save_), (std::vector<std::string>{"dir/sub/page.php.html", "img/logo.gif", "index.html"}));
}

// A rescan rewrites a copy people may be reading: equal bytes leave the file alone,
// other bytes replace it whole (a new file renamed into place, never one truncated and
// written again).
TEST_F(SavingFilesTest, EqualBytesLeaveTheFileAloneAndOthersReplaceItWhole) {
  TkxSavedCopy& copy = fixture_.Copy();
  ASSERT_TRUE(copy.SaveContent("page.html", std::nullopt, "first"));
  const fs::path file = save_ / "page.html";
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
  const fs::file_time_type old_time = fs::last_write_time(file);

  ASSERT_TRUE(copy.SaveContent("page.html", std::nullopt, "first"));
  EXPECT_EQ(fs::last_write_time(file), old_time);

  ASSERT_TRUE(copy.SaveContent("page.html", std::nullopt, "fresh"));
  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(dir_.Read("copy/page.html"), "fresh");
  EXPECT_EQ(FilesBelow(save_), std::vector<std::string>{"page.html"});
}

TEST_F(SavingFilesTest, DeletesTheSavedFileOfARecord) {
  ASSERT_TRUE(fixture_.Copy().SaveContent("a/b.html", std::nullopt, "x"));
  TkxUriInfo record;
  record.SetPath("http://example.com/", "a/b.html");
  EXPECT_TRUE(fixture_.Copy().DeleteSavedFile(record));
  EXPECT_FALSE(fs::exists(save_ / "a/b.html"));
  EXPECT_FALSE(fixture_.Copy().DeleteSavedFile(record));
}

TEST_F(SavingFilesTest, HostileAddressesNeverWriteOutsideTheSaveFolder) {
  const std::string long_segment(300, 'x');
  const std::vector<std::string> addresses = {
      "../evil.html",
      "../../evil.html",
      "a/../../evil.html",
      "%2e%2e/%2e%2e/evil.html",
      "..%2f..%2fevil.html",
      "/etc/evil.html",
      "//evil.html",
      "dir\\..\\..\\evil.html",
      "C:\\evil.html",
      "\\\\server\\share\\evil.html",
      "./../evil.html",
      long_segment + "/" + long_segment + ".html",
      std::string(5000, 'y') + ".html",
      "re<s>er:ved|na*me?.html",
      "a/\"quoted\".html",
      std::string("nul\0byte.html", 13),
      "..",
      ".",
  };
  for (const std::string& address : addresses) fixture_.Copy().SaveContent(address, std::nullopt, "evil");
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_EQ(entry.path().filename().string(), "copy") << "written outside: " << entry.path();
  }
  for (const std::string& file : FilesBelow(save_)) {
    EXPECT_EQ(file.find(".."), std::string::npos) << file;
  }
}

TEST_F(SavingFilesTest, PlantedSymbolicLinksAreNotFollowed) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  dir_.Write("outside/target.html", "keep");
  fs::create_directories(save_);
  fs::create_directory_symlink(outside, save_ / "linked");
  fs::create_symlink(outside / "target.html", save_ / "page.html");

  TkxSavedCopy& copy = fixture_.Copy();
  EXPECT_FALSE(copy.SaveContent("linked/new.html", std::nullopt, "evil"));
  EXPECT_FALSE(copy.SaveContent("linked/target.html", std::nullopt, "evil"));
  EXPECT_FALSE(fs::exists(outside / "new.html"));
  EXPECT_EQ(dir_.Read("outside/target.html"), "keep");
  // A link in the place of the file itself is replaced, its target left alone.
  EXPECT_TRUE(copy.SaveContent("page.html", std::nullopt, "mine"));
  EXPECT_FALSE(fs::is_symlink(save_ / "page.html"));
  EXPECT_EQ(dir_.Read("copy/page.html"), "mine");
  EXPECT_EQ(dir_.Read("outside/target.html"), "keep");
  // Nor is a file that has another name outside, or a special file, written through.
  fs::create_hard_link(outside / "target.html", save_ / "hard.html");
  ASSERT_EQ(::mkfifo((save_ / "fifo.html").c_str(), 0600), 0);
  EXPECT_TRUE(copy.SaveContent("hard.html", std::nullopt, "mine"));
  EXPECT_TRUE(copy.SaveContent("fifo.html", std::nullopt, "mine"));
  EXPECT_EQ(dir_.Read("copy/hard.html"), "mine");
  EXPECT_EQ(dir_.Read("copy/fifo.html"), "mine");
  EXPECT_EQ(dir_.Read("outside/target.html"), "keep");
  // Reading and removing through the planted folder link fail too.
  TkxSaveFolder folder(save_.string());
  EXPECT_FALSE(folder.Read("linked\\", "target.html").has_value());
  EXPECT_FALSE(folder.Remove("linked\\", "target.html"));
  EXPECT_TRUE(fs::exists(outside / "target.html"));
}

TEST_F(SavingFilesTest, AFolderRemovedDuringTheScanIsMadeAgainButNeverFollowedAsALink) {
  const fs::path outside = dir_.path() / "outside";
  fs::create_directories(outside);
  TkxSavedCopy& copy = fixture_.Copy();
  ASSERT_TRUE(copy.SaveContent("sub/a.html", std::nullopt, "a"));
  fs::remove_all(save_ / "sub");
  EXPECT_TRUE(copy.SaveContent("sub/b.html", std::nullopt, "b"));
  EXPECT_EQ(dir_.Read("copy/sub/b.html"), "b");
  // Replaced by a link to elsewhere, it is refused.
  fs::remove_all(save_ / "sub");
  fs::create_directory_symlink(outside, save_ / "sub");
  EXPECT_FALSE(copy.SaveContent("sub/c.html", std::nullopt, "c"));
  EXPECT_FALSE(copy.SaveContentForConversion("sub/d.html", std::nullopt, "d"));
  EXPECT_TRUE(fs::is_empty(outside));
}

// The save step of a crawl: state bits follow what was written.
struct SaveStepCase {
  const char* relative;
  const char* mime;
  bool external;
  CrawlStateWord extra_state;
  bool saved;
  CrawlStateWord expected;  // of the saving bits 0x40 | 0x80
};

TEST_F(SavingFilesTest, SaveStepMarksRecordsByWhatWasWritten) {
  fs::create_directories(save_);
  fs::create_directory_symlink(dir_.path(), save_ / "trap");
  const SaveStepCase cases[] = {
      {"page.html", "text/html", false, 0, true, kCrawlStateContentSaved},
      {"style.css", "text/css", false, 0, true, kCrawlStateContentSaved},
      {"img/a.png", "image/png", false, kCrawlStateNotAnalysed, true,
       kCrawlStateContentSaved | kCrawlStateLinksConverted},
      {"trap/x.html", "text/html", false, 0, false, 0},
      {"pdf/doc.pdf", "application/pdf", true, kCrawlStateNotAnalysed, true,
       kCrawlStateContentSaved | kCrawlStateLinksConverted},
  };
  for (const SaveStepCase& c : cases) {
    TkxUriInfo record;
    record.SetPath("http://example.com/", c.relative);
    record.MimeCode = ContentKindCode(c.mime);
    record.CrawlState = kCrawlStateSizeConfirmed | c.extra_state;
    TkxAnalyzeLinkItem item;
    item.Record = &record;
    item.External = c.external;
    item.Content = "<p>content</p>";
    item.HasContent = true;
    SaveAnalyzedContent(fixture_.Copy(), item);
    EXPECT_EQ(record.CrawlState & (kCrawlStateContentSaved | kCrawlStateLinksConverted), c.expected) << c.relative;
    // A page whose links are converted reaches the disk with its conversion.
    fixture_.Copy().ConvertSavedFile(record);
    EXPECT_EQ(TkxSaveFolder(save_.string()).Exists("", c.relative) || fs::exists(save_ / c.relative), c.saved)
        << c.relative;
  }
  // Without content downloaded nothing is written.
  TkxUriInfo record;
  record.SetPath("http://example.com/", "none.html");
  TkxAnalyzeLinkItem item;
  item.Record = &record;
  item.Content = "x";
  item.HasContent = true;
  SaveAnalyzedContent(fixture_.Copy(), item);
  EXPECT_FALSE(fs::exists(save_ / "none.html"));
  EXPECT_EQ(record.CrawlState & kCrawlStateContentSaved, 0u);
}

// Past the memory budget, pages waiting for their conversion wait in a temporary file
// rather than in the copy: each reaches the disk once, with the text of its latest save,
// and those still waiting when the copy ends are written as they came.
TEST_F(SavingFilesTest, PagesPastTheMemoryBudgetReachTheCopyOnceWithTheirLatestText) {
  const std::string filler(1 << 20, 'x');
  const auto text = [&filler](int page) { return std::to_string(page) + filler; };
  {
    SavedCopyFixture fixture(SavingOptions(save_.string() + "/"));
    for (int page = 0; page < 5; ++page) {
      const std::string name = "p" + std::to_string(page) + ".html";
      ASSERT_TRUE(fixture.Copy().SaveContentForConversion(name, std::nullopt, "old" + filler));
      ASSERT_TRUE(fixture.Copy().SaveContentForConversion(name, std::nullopt, text(page)));
    }
    EXPECT_EQ(FilesBelow(save_), std::vector<std::string>{});
    TkxUriInfo record;
    record.SetPath("http://example.com/", "p4.html");
    // Parked out of memory, a page still waits outside the copy.
    fixture.Copy().ParkHeldContent(record);
    EXPECT_EQ(FilesBelow(save_), std::vector<std::string>{});
  }
  EXPECT_EQ(FilesBelow(save_), (std::vector<std::string>{"p0.html", "p1.html", "p2.html", "p3.html", "p4.html"}));
  for (int page = 0; page < 5; ++page) EXPECT_EQ(dir_.Read("copy/p" + std::to_string(page) + ".html"), text(page));
}

TEST_F(SavingFilesTest, Utf16PagesAreSavedAsUtf8) {
  TkxUriInfo record;
  record.SetPath("http://example.com/", "u.html");
  record.MimeCode = ContentKindCode("text/html");
  record.CharsetCode = CharsetCode("utf-16");
  record.CrawlState = kCrawlStateSizeConfirmed;
  TkxAnalyzeLinkItem item;
  item.Record = &record;
  item.Content = std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10);
  item.HasContent = true;
  SaveAnalyzedContent(fixture_.Copy(), item);
  // A page is held for its conversion, which writes it as UTF-8.
  fixture_.Copy().ConvertSavedFile(record);
  EXPECT_EQ(dir_.Read("copy/u.html"), "<p>\xC3\xA9");
}

TEST_F(SavingFilesTest, RedirectingFoldersGetAPageRedirectedStub) {
  fixture_.Redirect("http://example.com/old/", "http://example.com/new/page.html");
  fixture_.Redirect("http://example.com/gone.html", "http://example.com/new/page.html");
  TkxUriList list;
  list.OwnsRecords = true;
  for (const char* relative : {"old/", "gone.html"}) {
    TkxUriInfo* record = list.CreateRecord(false);
    record->SetPath("http://example.com/", relative);
    record->ResponseCode = ResponseCodeToIndex(301);
    list.Add(record);
  }
  fixture_.Copy().WriteRedirectPages(list);
  EXPECT_EQ(dir_.Read("copy/old/index.html"),
            "<html><head><title>Page Redirected</title><meta http-equiv=\"refresh\" content=\"10;url=../new/"
            "page.html\"></head><body><h1>Page Redirected</h1><div>To this <a href=\"../new/page.html\">"
            "location</a>.</div></body></html>");
  // Only folders get a stub; a redirecting file is reached through its links.
  EXPECT_FALSE(fs::exists(save_ / "gone.html"));
}

}  // namespace
}  // namespace velmora
