/*
 * Checks how StorageName turns a crawled address, with or without a response's content type, into
 * a folder and a file name inside the copy. Folders come out with "\\", other hosts get a folder
 * for the scheme and one for the host and port, and names that cannot be kept get a "KX_" number,
 * which `Renumbered` shows as "KX_0" for the comparison. Further tests cover that numbers depend
 * on the address alone, that a name a response gave is remembered for later links, how
 * TkxStorageNameTable::Claim settles collisions, several settings that change names, and
 * ContentTypeOfHeaders reading a Content-Type from raw headers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "crawler/saving/content_type_extension.h"
#include "crawler/saving/storage_name.h"
#include "foundation/code_tables.h"
#include "tests/crawler/saving_test_support.h"

namespace velmora {
namespace {

using test::Renumbered;
using test::SavedCopyFixture;
using test::SavingOptions;

// One expected mapping, from an address and content type to a folder and a file name.
struct NameCase {
  const char* address;
  const char* content_type;  // "" when the response is not known
  const char* folder;
  const char* name;  // "KX_0" stands for the numbered name of the address
};

// Calls the free StorageName with the copy's settings, scope and names table, passing the content
// type as a string rather than as a content kind code.
TkxStorageName NameOf(SavedCopyFixture& fixture, std::string_view address, std::string_view content_type) {
  TkxSavedCopy& copy = fixture.Copy();
  return StorageName(address, content_type, false, copy.Settings(), copy.Scope(), copy.Names());
}

TEST(StorageNameTest, MapsAddressesToFoldersAndNames) {
  const NameCase cases[] = {
      {"dir/page.html", "", "dir\\", "page.html"},
      {"dir/page.html", "text/html", "dir\\", "page.html"},
      {"dir/page.php", "text/html; charset=utf-8", "dir\\", "page.php.html"},
      {"dir/page.PHP", "", "dir\\", "page.PHP.html"},
      {"dir/", "", "dir\\", "index.html"},
      {"", "", "", "index.html"},
      {"a//b///c.css", "", "a\\b\\", "KX_0.css"},  // collapsed separators alter the name
      {"dir/a b%20c.html", "", "dir\\", "a b c.html"},
      {"dir/a&b.html", "", "dir\\", "KX_0.html"},
      {"d<i>r/x.png", "", "dir\\", "KX_0.png"},  // forbidden characters alter the folder
      {"dir/page.php?id=3", "text/html", "dir\\", "KX_0.html"},
      {"dir/?sort=up", "", "dir\\", "KX_0.html"},
      {"movie.swf?v=2", "", "", "KX_0.swf"},
      // Without a response a versioned file keeps its extension, a page gets ".html".
      {"lib/app.JS?v=2", "", "lib\\", "KX_0.JS"},
      {"img/banner.png?v=9", "", "img\\", "KX_0.png"},
      {"fonts/icons.woff2?h=1a2b", "", "fonts\\", "KX_0.woff2"},
      {"dir/view.jsp?id=3", "", "dir\\", "KX_0.html"},
      {"dir/view.jsp", "text/html", "dir\\", "view.jsp.html"},  // a page, even where it is not analysed
      // The response's type decides where the name's own extension does not fit it.
      {"css2?family=Inter:wght@400", "text/css; charset=utf-8", "", "KX_0.css"},
      {"_static/theme.css?2022.1", "text/css", "_static\\", "KX_0.css"},
      {"style.css", "TEXT/CSS", "", "style.css"},
      {"fonts/face", "font/woff2", "fonts\\", "face.woff2"},
      {"fonts/face.ttf", "application/font-woff", "fonts\\", "face.ttf"},  // fonts are told by their bytes
      {"icons/logo", "image/svg+xml", "icons\\", "logo.svg"},
      {"icons/logo.php", "image/svg+xml", "icons\\", "logo.php.svg"},
      {"img/logo", "image/gif", "img\\", "logo.gif"},
      {"img/logo.GIF", "image/gif", "img\\", "logo.GIF"},
      {"img/logo.png", "image/webp", "img\\", "logo.png"},  // so are raster images
      {"photo.jpeg", "image/jpeg", "", "photo.jpeg"},
      {"thumb.php?id=4", "image/webp", "", "KX_0.webp"},
      {"lib/module", "text/javascript", "lib\\", "module.js"},
      {"lib/mod.mjs", "application/javascript", "lib\\", "mod.mjs"},
      {"api/items", "application/json", "api\\", "items.json"},
      {"api/", "application/json", "api\\", "index.json"},
      {"app.js.map", "application/json", "", "app.js.map"},
      {"media/clip", "video/mp4", "media\\", "clip.mp4"},
      {"doc/report.pdf", "application/pdf", "doc\\", "report.pdf"},
      {"feed", "application/rss+xml", "", "feed.xml"},
      {"sitemap.xml", "application/xml", "", "sitemap.xml"},
      {"readme", "text/plain", "", "readme.txt"},
      {"data.csv", "text/plain", "", "data.csv"},
      {"dump.php", "text/plain", "", "dump.php.txt"},
      {"get/file.bin", "application/octet-stream", "get\\", "file.bin"},
      // Other hosts: a folder for the scheme, one for the host and its port.
      {"http://other.org/img/x.png", "", "http\\other.org\\img\\", "x.png"},
      {"http://other.org", "", "http\\other.org\\", "index.html"},
      {"https://CDN.Example.net:443/lib/app.js", "", "https\\cdn.example.net\\lib\\", "app.js"},
      {"http://127.0.0.2:18760/css/site.css", "", "http\\127.0.0.2_18760\\css\\", "site.css"},
      {"http://user@other.org:8080/a.css", "", "http\\other.org_8080\\", "a.css"},
      {"http://[::1]:8443/a.css", "", "http\\[--1]_8443\\", "a.css"},
      {"https://fonts.example.com/css2?family=Inter", "text/css", "https\\fonts.example.com\\", "KX_0.css"},
      {"http://other.org//x.css", "", "http\\other.org\\", "KX_0.css"},
  };
  for (const NameCase& c : cases) {
    // A new fixture for each case, so a name one case claims or remembers cannot change the result
    // of the next.
    SavedCopyFixture fixture(SavingOptions());
    const TkxStorageName name = NameOf(fixture, c.address, c.content_type);
    EXPECT_EQ(name.Folder, c.folder) << c.address;
    // `Renumbered` turns any "KX_<n>" into "KX_0", so a case states only that the name is
    // numbered, not which number it gets.
    EXPECT_EQ(Renumbered(name.FileName), c.name) << c.address << " gave " << name.FileName;
  }
}

TEST(StorageNameTest, ARecordsContentKindNamesLikeItsContentType) {
  SavedCopyFixture fixture(SavingOptions());
  EXPECT_EQ(fixture.Copy().StorageName("img/logo", ContentKindCode("image/gif"), false).Path(), "img\\logo.gif");
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.php", ContentKindCode("text/html"), false).Path(),
            "dir\\page.php.html");
}

// Distinct origins never share a folder, whatever underscores their hosts hold.
TEST(StorageNameTest, HostFoldersKeepEveryOriginApart) {
  // "a:8080" and "a_8080" would both give "a_8080" under the host-and-port rule shown above. The
  // test requires that these, and each other pair, still land in different folders.
  const char* origins[] = {"http://a/",    "http://a:8080/", "http://a_8080/",  "http://a_8080:8080/",
                           "https://a/",   "https://a:80/",  "https://a_80/",   "http://a_80:443/",
                           "http://a_80/", "http://[::1]/",  "http://[::1]:8/", "http://a.b/"};
  std::set<std::string> folders;
  for (const char* origin : origins) {
    SavedCopyFixture fixture(SavingOptions());
    const std::string folder = NameOf(fixture, std::string(origin) + "x.css", "").Folder;
    EXPECT_TRUE(folders.insert(folder).second) << origin << " shares " << folder;
  }
  // All 12 origins gave distinct folders.
  EXPECT_EQ(folders.size(), std::size(origins));
}

TEST(StorageNameTest, NumberedNamesDependOnTheAddressOnly) {
  const std::vector<std::string> addresses = {"dir/page.php?id=3", "dir/page.php?id=4", "dir/?sort=up", "a&b.html",
                                              "x.css?v=1"};
  // Two separate copies, so the order in which names are asked for is the only thing that differs.
  SavedCopyFixture forward(SavingOptions());
  SavedCopyFixture backward(SavingOptions());
  std::vector<std::string> first, second(addresses.size());
  for (const std::string& address : addresses) first.push_back(forward.Copy().StorageName(address, {}, false).Path());
  // Fills `second` from the last address to the first, keeping each result at its address's index.
  for (std::size_t i = addresses.size(); i-- > 0;) {
    second[i] = backward.Copy().StorageName(addresses[i], {}, false).Path();
  }
  // The same site copied twice, its files met in another order, gets the same names.
  EXPECT_EQ(first, second);
  // The five addresses got five distinct paths.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), addresses.size());
  for (const std::string& path : first) EXPECT_TRUE(std::regex_search(path, std::regex(R"(KX_[0-9]+\.)"))) << path;

  TkxSavedCopy& copy = forward.Copy();
  // Paths are not case-sensitive by default, so "DIR/page.php?ID=3" finds the name already given
  // to "dir/page.php?id=3".
  EXPECT_EQ(copy.StorageName("DIR/page.php?ID=3", std::nullopt, false).Path(), first[0]);
  // Once given, a name stays, whatever a later caller knows of the content.
  EXPECT_EQ(copy.StorageName("dir/page.php?id=4", ContentKindCode("image/png"), false).Path(), first[1]);

  TkxWebSiteLinksFetcher_Options sensitive = SavingOptions();
  // With case-sensitive paths "a.php?x" and "A.php?x" are different addresses. The numbered prefix
  // comes from `SaveFilesDefaultName` in place of "KX_".
  sensitive.CaseSensitivePaths = true;
  sensitive.SaveFilesDefaultName = "page_";
  SavedCopyFixture case_fixture(sensitive);
  const std::string lower = case_fixture.Copy().StorageName("a.php?x", std::nullopt, false).FileName;
  const std::string upper = case_fixture.Copy().StorageName("A.php?x", std::nullopt, false).FileName;
  EXPECT_NE(lower, upper);
  EXPECT_TRUE(std::regex_match(lower, std::regex(R"(page_[0-9]+\.html)"))) << lower;
}

// The name a response gave is the one a link, which knows no response, finds later; it
// differs from the name of the address alone by its extension only.
TEST(StorageNameTest, AResponsesNameIsRememberedForItsLinks) {
  SavedCopyFixture fixture(SavingOptions());
  TkxSavedCopy& copy = fixture.Copy();
  // The content types of responses for three addresses are recorded before any link asks for a
  // name.
  copy.NameForResponse("css2?family=Inter", "text/css");
  copy.NameForResponse("fonts/face", "font/woff2");
  copy.NameForResponse("plain.html", "text/html");
  const std::string style = copy.StorageName("css2?family=Inter", std::nullopt, false).Path();
  EXPECT_EQ(copy.StorageName("fonts/face", std::nullopt, false).Path(), "fonts\\face.woff2");
  // The style sheet and the font get entries. "plain.html" with text/html gives the same name as
  // its address alone, so it gets none.
  EXPECT_EQ(copy.Names().Count(), 2u) << "a name of the address alone is not held";

  SavedCopyFixture unanswered(SavingOptions());
  // With no recorded response, the query address is named as a page and ends in ".html".
  const std::string as_page = unanswered.Copy().StorageName("css2?family=Inter", std::nullopt, false).Path();
  ASSERT_TRUE(as_page.ends_with(".html")) << as_page;
  // Dropping ".html" (5 characters) and adding ".css" must give the remembered name: the number is
  // the same and only the extension differs.
  EXPECT_EQ(style, as_page.substr(0, as_page.size() - 5) + ".css");
}

TEST(StorageNameTest, ANameAnotherAddressHoldsIsNotGivenTwice) {
  // A separate copy gives the numbered name that "p.php?id=1" gets, for use in the table below.
  SavedCopyFixture probe(SavingOptions());
  const std::string numbered = probe.Copy().StorageName("p.php?id=1", std::nullopt, false).Path();

  TkxStorageNameTable table;
  // The first key to ask for a name gets it as asked.
  EXPECT_EQ(table.Claim("first", "dir\\face.woff2", "dir\\", "KX_", ".woff2"), "dir\\face.woff2");
  // A second key asking for the same name gets a numbered one in the same folder, with the given
  // prefix and extension.
  const std::string second = table.Claim("second", "dir\\face.woff2", "dir\\", "KX_", ".woff2");
  EXPECT_TRUE(std::regex_match(second, std::regex(R"(dir\\KX_[0-9]+\.woff2)"))) << second;
  // A hash number another key took first is counted on.
  EXPECT_EQ(table.Claim("other", numbered, "", "KX_", ".html"), numbered);
  // The number "p.php?id=1" would take is already held by "other", so it gets a different one.
  const std::string moved = table.Claim("p.php?id=1", "", "", "KX_", ".html");
  EXPECT_NE(moved, numbered);
  EXPECT_TRUE(std::regex_match(moved, std::regex(R"(KX_[0-9]+\.html)"))) << moved;
  // Asking again with the same key returns the name it holds, not a new one.
  EXPECT_EQ(table.Claim("p.php?id=1", "", "", "KX_", ".html"), moved);
}

TEST(StorageNameTest, QueryCutOutKeepsTheFileName) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  // Cutting the query from internal links removes "?x" before naming, so the address names a plain
  // file.
  options.CutoutLinksPageGetParamsPartInternal = true;
  SavedCopyFixture fixture(options);
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.html?x", std::nullopt, false).Path(), "dir\\page.html");
  // A fragment is not a query: the cut-out keeps it, so the name is still numbered.
  EXPECT_EQ(Renumbered(fixture.Copy().StorageName("dir/page.html#top", std::nullopt, false).Path()), "dir\\KX_0.html");
}

TEST(StorageNameTest, WithoutPageExtensionSettingNamesStayAsWritten) {
  TkxWebSiteLinksFetcher_Options options = SavingOptions();
  // An empty setting turns off the ".html" added to pages.
  options.SaveFilesLinkExtConversionHtml.clear();
  SavedCopyFixture fixture(options);
  EXPECT_EQ(fixture.Copy().StorageName("dir/page.php", ContentKindCode("text/html"), false).FileName, "page.php");
  // A style sheet still needs its extension to be read from disk.
  EXPECT_EQ(NameOf(fixture, "style.php", "text/css").FileName, "style.php.css");
}

TEST(StorageNameTest, DirectoryFlagGivesOnlyTheFolder) {
  SavedCopyFixture fixture(SavingOptions());
  // A trailing "/" with or without a query gives the folder only when the directory flag is set.
  for (const char* address : {"a/b/", "a/b/?x=1"}) {
    const TkxStorageName name = fixture.Copy().StorageName(address, std::nullopt, true);
    EXPECT_EQ(name.Folder, "a\\b\\") << address;
    EXPECT_EQ(name.FileName, "") << address;
  }
  // Folder lookups add no names to the table.
  EXPECT_EQ(fixture.Copy().Names().Count(), 0u);
}

TEST(StorageNameTest, LongNamesAreNumberedInTheirFolder) {
  SavedCopyFixture fixture(SavingOptions());
  // Both names below share this 200-character folder.
  const std::string folder(200, 'f');
  const std::string short_name = folder + "/" + std::string(50, 'n') + ".css";
  const std::string long_name = folder + "/" + std::string(60, 'n') + ".css";
  // A 50-character name plus ".css" is kept under this folder and a 60-character one is numbered,
  // so the limit falls between the two.
  EXPECT_EQ(fixture.Copy().StorageName(short_name, std::nullopt, false).FileName, std::string(50, 'n') + ".css");
  const TkxStorageName numbered = fixture.Copy().StorageName(long_name, std::nullopt, false);
  EXPECT_EQ(numbered.Folder, folder + "\\");
  EXPECT_EQ(Renumbered(numbered.FileName), "KX_0.css");
}

TEST(ContentTypeExtensionTest, ReadsTheContentTypeOfRawHeaders) {
  const struct {
    const char* headers;
    const char* type;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/css; charset=utf-8\r\nX: y\r\n\r\n", "text/css; charset=utf-8"},
      {"HTTP/2 200\r\ncontent-type:font/woff2\r\n", "font/woff2"},
      {"HTTP/1.1 200 OK\r\nX-Content-Type: a/b\r\n\r\n", ""},
      {"", ""},
  };
  // The header name is matched in any case, with or without a space after the colon. The value
  // runs to the line end, "X-Content-Type" is not taken for it, and empty headers give an empty
  // type.
  for (const auto& c : cases) EXPECT_EQ(ContentTypeOfHeaders(c.headers), c.type) << c.headers;
}

}  // namespace
}  // namespace velmora
