#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "crawler/saving/storage_name.h"
#include "foundation/code_tables.h"
#include "tests/crawler/saving_test_support.h"

namespace velmora {
namespace {

using test::SavedCopyFixture;
using test::SavingOptions;

struct NameCase {
  const char* address;
  std::optional<uint8_t> content_kind;
  const char* folder;
  const char* name;
};

uint8_t Kind(const char* mime) {
  return ContentKindCode(mime);
}

TEST(StorageNameTest, MapsAddressesToFoldersAndNames) {
  const NameCase cases[] = {
      {"dir/page.html", std::nullopt, "dir\\", "page.html"},
      {"dir/page.html", Kind("text/html"), "dir\\", "page.html"},
      {"dir/page.php", Kind("text/html"), "dir\\", "page.php.html"},
      {"dir/page.PHP", std::nullopt, "dir\\", "page.PHP.html"},
      {"dir/", std::nullopt, "dir\\", "index.html"},
      {"", std::nullopt, "", "index.html"},
      {"a//b///c.css", std::nullopt, "a\\b\\", "KX_0.css"},  // collapsed separators alter the name
      {"dir/a b%20c.html", std::nullopt, "dir\\", "a b c.html"},
      {"dir/a&b.html", std::nullopt, "dir\\", "KX_0.html"},
      {"dir/page.php?id=3", Kind("text/html"), "dir\\", "KX_0.html"},
      {"dir/?sort=up", std::nullopt, "dir\\", "KX_0.html"},
      {"img/logo", Kind("image/gif"), "img\\", "KX_0.gif"},
      {"img/logo.GIF", Kind("image/gif"), "img\\", "logo.GIF"},
      {"img/logo.png", Kind("image/gif"), "img\\", "KX_0.gif"},
      {"doc/report.pdf", Kind("application/pdf"), "doc\\", "report.pdf"},
      {"photo.jpeg", Kind("image/jpeg"), "", "KX_0.jpg"},
      {"movie.swf?v=2", std::nullopt, "", "KX_0.swf"},
      {"_static/theme.css?2022.1", Kind("text/css"), "_static\\", "KX_0.css"},  // typed by extension on disk
      {"lib/app.JS?v=2", std::nullopt, "lib\\", "KX_0.JS"},
      {"img/banner.png?v=9", std::nullopt, "img\\", "KX_0.png"},
      {"fonts/icons.woff2?h=1a2b", std::nullopt, "fonts\\", "KX_0.woff2"},
      {"api/data.json?page=2", std::nullopt, "api\\", "KX_0.json"},
      {"dir/view.jsp?id=3", std::nullopt, "dir\\", "KX_0.html"},  // a page, even where it is not analysed
      {"dir/page.php?id=3", std::nullopt, "dir\\", "KX_0.html"},
      {"style.css", Kind("text/css"), "", "style.css"},
      {"lib/app.js", std::nullopt, "lib\\", "app.js"},
      {"notes.txt", Kind("text/plain"), "", "notes.txt"},
      {"dir/page", Kind("text/html"), "dir\\", "page.html"},
      {"pic.png", Kind("image/png"), "", "pic.png"},
      {"d<i>r/x.png", std::nullopt, "dir\\", "KX_0.png"},  // forbidden characters alter the folder
      {"http://other.org/img/x.png", std::nullopt, "http\\other.org\\img\\", "KX_0.png"},
  };
  for (const NameCase& c : cases) {
    SavedCopyFixture fixture(SavingOptions());
    TkxStorageName name = fixture.Copy().StorageName(c.address, c.content_kind, false);
    EXPECT_EQ(name.Folder, c.folder) << c.address;
    EXPECT_EQ(name.FileName, c.name) << c.address;
  }
}

TEST(StorageNameTest, NumberedNamesAreStablePerAddressAndShareLetterCase) {
  SavedCopyFixture fixture(SavingOptions());
  TkxSavedCopy& copy = fixture.Copy();
  EXPECT_EQ(copy.StorageName("dir/page.php?id=3", std::nullopt, false).FileName, "KX_0.html");
  EXPECT_EQ(copy.StorageName("dir/page.php?id=4", std::nullopt, false).FileName, "KX_1.html");
  EXPECT_EQ(copy.StorageName("dir/page.php?id=3", std::nullopt, false).FileName, "KX_0.html");
  EXPECT_EQ(copy.StorageName("DIR/page.php?ID=3", std::nullopt, false).Path(), "dir\\KX_0.html");
  // A record's content kind no longer matters once the name is numbered.
  EXPECT_EQ(copy.StorageName("dir/page.php?id=4", Kind("image/png"), false).FileName, "KX_1.html");

  TkxWebSiteLinksFetcher_Options sensitive = SavingOptions();
  sensitive.CaseSensitivePaths = true;
  sensitive.SaveFilesDefaultName = "page_";
  SavedCopyFixture case_fixture(sensitive);
  EXPECT_EQ(case_fixture.Copy().StorageName("a.php?x", std::nullopt, false).FileName, "page_0.html");
  EXPECT_EQ(case_fixture.Copy().StorageName("A.php?x", std::nullopt, false).FileName, "page_1.html");
}

TEST(StorageNameTest, QueryCutOutKeepsTheFileName) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.CutoutLinksPageGetParamsPartInternal = true;
  SavedCopyFixture fixture(options);
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.html?x", std::nullopt, false).Path(), "dir\\page.html");
  // A fragment is not a query: the cut-out keeps it, so the name is still numbered.
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.html#top", std::nullopt, false).Path(), "dir\\KX_0.html");
}

TEST(StorageNameTest, WithoutPageExtensionSettingNamesStayAsWritten) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  options.SaveFilesLinkExtConversionHtml.clear();
  SavedCopyFixture fixture(options);
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.php", Kind("text/html"), false).FileName, "page.php");
}

TEST(StorageNameTest, DirectoryFlagGivesOnlyTheFolder) {
  SavedCopyFixture fixture(SavingOptions());
  const TkxStorageName name = fixture.Copy().StorageName("a/b/", std::nullopt, true);
  EXPECT_EQ(name.Folder, "a\\b\\");
  EXPECT_EQ(name.FileName, "");
}

TEST(StorageNameTest, LongNamesAreNumberedInTheirFolder) {
  SavedCopyFixture fixture(SavingOptions());
  const std::string folder(200, 'f');
  const std::string short_name = folder + "/" + std::string(50, 'n') + ".css";
  const std::string long_name = folder + "/" + std::string(60, 'n') + ".css";
  EXPECT_EQ(fixture.Copy().StorageName(short_name, std::nullopt, false).FileName, std::string(50, 'n') + ".css");
  const TkxStorageName numbered = fixture.Copy().StorageName(long_name, std::nullopt, false);
  EXPECT_EQ(numbered.Folder, folder + "\\");
  EXPECT_EQ(numbered.FileName, "KX_0.css");
}

}  // namespace
}  // namespace velmora
