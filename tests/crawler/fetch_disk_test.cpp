/*
 * Checks the fetcher that answers file URLs from the local disk like a web request: a file gives
 * its bytes, length, local modification time and a tag, a folder gives no content but extra
 * addresses, and addresses that are not local file URLs answer 404. A folder lists every entry
 * when settings are set, else only existing index pages. Tests share one fetcher and one temporary
 * folder and call Reset between requests, and Reset is itself checked to clear each result and
 * shrink large streams.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "crawler/fetch/disk_fetcher.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/options/crawl_options.h"
#include "sitedata/response_code.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

class DiskFetcherTest : public ::testing::Test {
 protected:
  // The file URL of a path below the temporary folder (whose own name needs no escapes).
  std::string Url(const std::string& relative) const { return "file://" + dir_.path().string() + "/" + relative; }

  // GetResponseCode gives an index; ResponseIndexToCode turns it into the status number the tests
  // compare.
  int Code() { return ResponseIndexToCode(fetcher_.GetResponseCode()); }

  test::TempDir dir_;
  TkxDiskFetcher fetcher_;
};

TEST_F(DiskFetcherTest, FileAnswersWithItsBytesLengthAndTime) {
  dir_.Write("site/page.html", "<p>hello</p>");
  const std::string& content = fetcher_.GetContent(Url("site/page.html"));
  EXPECT_EQ(Code(), 200);
  EXPECT_EQ(content, "<p>hello</p>");
  // 12 is the byte count of <p>hello</p>.
  EXPECT_EQ(fetcher_.GetContentLength(), 12);
  EXPECT_TRUE(fetcher_.ExtraAddresses().empty());
  // Just written: its local date-time is now, within a minute.
  struct tm local {};
  const time_t now = time(nullptr);
  localtime_r(&now, &local);
  // Unix seconds plus the local offset, divided by 86400 seconds a day and moved by 25569 days
  // onto the day scale GetLastModified reports; the tolerance below is one minute in days.
  const double now_local = (static_cast<double>(now) + local.tm_gmtoff) / 86400.0 + 25569.0;
  EXPECT_NEAR(fetcher_.GetLastModified(), now_local, 60.0 / 86400.0);

  fetcher_.Reset();
  // Probe gives status and time without reading the file, so the content stream stays empty.
  fetcher_.Probe(Url("site/page.html"));
  EXPECT_EQ(Code(), 200);
  EXPECT_GT(fetcher_.GetLastModified(), 1.0);
  EXPECT_TRUE(fetcher_.ContentStream().empty());
}

TEST_F(DiskFetcherTest, MissingFileIs200InAnExistingFolderElse404) {
  dir_.Write("site/page.html", "x");
  struct Case {
    std::string address;
    int code;
  };
  // A missing file in an existing folder answers 200 with no content; a missing folder, another
  // host, UNC and drive-letter paths, a drive-letter file URL, a relative path and a name with an
  // encoded zero byte all answer 404, with no content and no time.
  const std::vector<Case> cases = {
      {Url("site/missing.html"), 200},
      {Url("nofolder/missing.html"), 404},
      {"file://otherhost" + dir_.path().string() + "/site/page.html", 404},
      {"\\\\server\\share\\page.html", 404},
      {"c:\\site\\page.html", 404},
      {"file:///C:/site/page.html", 404},
      {"site/page.html", 404},
      {Url("site/page%00.html"), 404},
  };
  for (const Case& c : cases) {
    fetcher_.Reset();
    const std::string& content = fetcher_.GetContent(c.address);
    EXPECT_EQ(Code(), c.code) << c.address;
    EXPECT_TRUE(content.empty()) << c.address;
    EXPECT_EQ(fetcher_.GetLastModified(), 0) << c.address;
  }
}

TEST_F(DiskFetcherTest, PercentEncodedNamesAreDecoded) {
  dir_.Write("my folder/caf\xC3\xA9 #1.html", "menu");
  EXPECT_EQ(fetcher_.GetContent(Url("my%20folder/caf%C3%A9%20%231.html")), "menu");
  EXPECT_EQ(Code(), 200);
  // A query or fragment is not part of the file's name.
  fetcher_.Reset();
  // %23 decodes into the name's #, while the literal # starts a fragment.
  EXPECT_EQ(fetcher_.GetContent(Url("my%20folder/caf%C3%A9%20%231.html?x=1#top")), "menu");
}

TEST_F(DiskFetcherTest, FolderWithSettingsListsEveryEntryAsFileUrls) {
  dir_.Write("site/b page.html", "");
  dir_.Write("site/a.css", "");
  dir_.Write("site/sub/inner.html", "");
  dir_.Write("site/caf\xE9.txt", "latin-1 name");  // not valid UTF-8
  TkxWebSiteLinksFetcher_Options settings = test::MinimalCrawlSettings();
  fetcher_.SetSettings(&settings);
  // With or without the trailing slash the folder lists alike: in name order, spaces as %20,
  // subfolders ending in /, and a name that is not valid UTF-8 escaped byte by byte as %E9.
  for (const std::string& folder : {Url("site/"), Url("site")}) {
    fetcher_.Reset();
    const std::string& content = fetcher_.GetContent(folder);
    EXPECT_EQ(Code(), 200);
    EXPECT_TRUE(content.empty());
    EXPECT_THAT(fetcher_.ExtraAddresses(),
                ElementsAre(Url("site/a.css"), Url("site/b%20page.html"), Url("site/caf%E9.txt"), Url("site/sub/")))
        << folder;
  }
  // Every listed address leads back to its entry.
  fetcher_.Reset();
  EXPECT_EQ(fetcher_.GetContent(Url("site/caf%E9.txt")), "latin-1 name");
  fetcher_.Reset();
  // Listing the subfolder gives its own file as a file URL in the same way.
  fetcher_.GetContent(Url("site/sub/"));
  EXPECT_THAT(fetcher_.ExtraAddresses(), ElementsAre(Url("site/sub/inner.html")));
}

TEST_F(DiskFetcherTest, FolderWithoutSettingsListsExistingIndexPagesInOrder) {
  dir_.Write("site/other.html", "");
  dir_.Write("site/index.php", "");
  dir_.Write("site/home.htm", "");
  dir_.Write("site/index.html/deep.html", "");  // a folder, not an index page
  // Without settings only index pages that exist as files are listed, home.htm before index.php;
  // other.html and the folder named index.html are left out.
  fetcher_.GetContent(Url("site/"));
  EXPECT_THAT(fetcher_.ExtraAddresses(), ElementsAre(Url("site/home.htm"), Url("site/index.php")));
}

TEST_F(DiskFetcherTest, TextIsDecodedWithTheFilesExtension) {
  const std::string raw = "\xEF\xBB\xBF<meta charset=iso-8859-1>caf\xC3\xA9";
  dir_.Write("site/page.html", raw);
  const std::string text = fetcher_.GetTextString(Url("site/page.html"));
  // The UTF-8 mark is dropped and beats the Latin-1 meta, so the UTF-8 bytes stay as they are and
  // the charset kind is 2, the value the content-text test names kUtf8.
  EXPECT_EQ(text, "<meta charset=iso-8859-1>caf\xC3\xA9");
  EXPECT_EQ(fetcher_.CharsetKind(), 2);
  EXPECT_EQ(fetcher_.ContentStream(), raw);  // the raw bytes stay as they were
}

// The tag a copy was made with: the same file answers 304 without being read; a file whose
// size or time moved since answers 200 with its bytes, whatever its content.
TEST_F(DiskFetcherTest, OwnTagAsIfNoneMatchAnswers304UnlessSizeOrTimeMoved) {
  namespace fs = std::filesystem;
  const fs::path file = dir_.Write("site/page.html", "<p>one</p>");
  fetcher_.GetContent(Url("site/page.html"));
  // The tag comes from the response headers of a plain read.
  const std::string tag = HeaderValueOf(fetcher_.GetResponseHeaders(), "ETag");
  ASSERT_FALSE(tag.empty());
  const fs::file_time_type written = fs::last_write_time(file);

  struct Case {
    const char* what;
    std::string bytes;
    std::chrono::seconds moved;
    int code;
  };
  const std::vector<Case> cases = {
      // Same size and time: not read, so even new bytes go unseen, as intended.
      {"same size and time", "<p>two</p>", std::chrono::seconds(0), 304},
      {"same size, new time", "<p>two</p>", std::chrono::seconds(3), 200},
      {"new size, same time", "<p>three</p>", std::chrono::seconds(0), 200},
  };
  for (const Case& c : cases) {
    dir_.Write("site/page.html", c.bytes);
    // Setting the time back after each rewrite, plus the case's shift, lets size and time change
    // apart.
    fs::last_write_time(file, written + c.moved);
    fetcher_.Reset();
    // The tag goes in as the second validator, the one compared like If-None-Match; the first is
    // left empty.
    fetcher_.SetValidators({}, tag);
    const std::string& content = fetcher_.GetContent(Url("site/page.html"));
    EXPECT_EQ(Code(), c.code) << c.what;
    EXPECT_EQ(content, c.code == 200 ? c.bytes : "") << c.what;
  }
  // Without validators the file is always read.
  fetcher_.Reset();
  EXPECT_EQ(fetcher_.GetContent(Url("site/page.html")), "<p>three</p>");
}

TEST_F(DiskFetcherTest, ResetForgetsTheRequestAndGivesBackBigStreams) {
  // Three times the kept capacity, so the stream is large enough that Reset has to shrink it.
  const std::size_t big = 3 * TkxWebPageContentFetcher::kKeptStreamCapacity;
  dir_.Write("big.bin", std::string(big, 'x'));
  dir_.Write("site/index.html", "");
  fetcher_.GetText(Url("big.bin"));
  ASSERT_EQ(fetcher_.ContentStream().size(), big);
  EXPECT_EQ(fetcher_.ContentStream().capacity(), big) << "the stream is sized to the file";
  fetcher_.Reset();
  EXPECT_TRUE(fetcher_.ContentStream().empty());
  EXPECT_TRUE(fetcher_.TextStream().empty());
  EXPECT_LE(fetcher_.ContentStream().capacity(), TkxWebPageContentFetcher::kKeptStreamCapacity);
  EXPECT_EQ(fetcher_.GetResponseCode(), kResponseIndexNoRequest);
  EXPECT_EQ(fetcher_.GetContentLength(), 0);
  EXPECT_EQ(fetcher_.GetLastModified(), 0);
  // After Reset the header kinds read 1 and the charset kind 0, as when nothing was announced.
  EXPECT_EQ(fetcher_.GetHeaderKinds(), 1);
  EXPECT_EQ(fetcher_.CharsetKind(), 0);
  EXPECT_TRUE(fetcher_.Address().empty());

  // A folder request fills ExtraAddresses, since index.html exists, so Reset can be seen emptying
  // them.
  fetcher_.GetContent(Url("site/"));
  ASSERT_FALSE(fetcher_.ExtraAddresses().empty());
  fetcher_.Reset();
  EXPECT_TRUE(fetcher_.ExtraAddresses().empty());
}

}  // namespace
}  // namespace velmora
