// File URLs address local folders: the same functions must treat them as local,
// absolute addresses whose root is "file://" + host + "/".

#include <string>

#include "sitedata/uri_address.h"
#include "tests/sitedata/uri_address_code_page.h"

namespace velmora {
namespace {

using test::Windows1252Test;

TEST(UriFileUrl, KindTests) {
  for (const char* address : {"file:///srv/www/", "FILE:///srv/www/index.html", " file://server/share/"}) {
    EXPECT_TRUE(PathIsLocal(address)) << address;
    EXPECT_TRUE(UriIsAbsolute(address)) << address;
    EXPECT_FALSE(UriIsWebAddress(address)) << address;
    EXPECT_FALSE(UriIsFtp(address)) << address;
    EXPECT_FALSE(UriIsSiteRoot(address)) << address;
  }
  EXPECT_TRUE(UriIsSiteRoot("file:///"));
  EXPECT_TRUE(UriIsLocalhost("file://localhost/srv/"));
  // An empty host does not count as localhost.
  EXPECT_FALSE(UriIsLocalhost("file:///srv/"));
  EXPECT_FALSE(UriHasSubdomain("file://a.b.c/"));
  EXPECT_FALSE(UriStartsWithWww("file://www.x/"));
}

TEST(UriFileUrl, RootIsSchemeHostAndSlash) {
  EXPECT_EQ(UriGetRoot("file:///srv/www/site/index.html", true, true, false), "file:///");
  EXPECT_EQ(UriGetRoot("file://server/share/x", true, true, false), "file://server/");
  EXPECT_EQ(UriGetRoot("file://server", true, false, true), "file://server/");
  // Without slash_if_path, an empty-host root is only the scheme and "//", keeping the case as
  // written.
  EXPECT_EQ(UriGetRoot("FILE:///x", true, false, false), "FILE://");
  const UriRootSplitResult split = UriSplitRoot("file:///srv/www/a.html", true, true);
  EXPECT_EQ(split.root, "file:///");
  EXPECT_EQ(split.remainder, "srv/www/a.html");
  // Only the scheme and host are lowercased.
  EXPECT_EQ(UriLowerCaseRoot("FILE://Server/Dir/A.HTML"), "file://server/Dir/A.HTML");
}

TEST(UriFileUrl, NamesDirectoriesAndExtensions) {
  EXPECT_EQ(UriGetDirectoryPart("file:///srv/www/a.html"), "file:///srv/www/");
  EXPECT_EQ(UriGetFileNamePart("file:///srv/www/a.html"), "a.html");
  // A last segment without a dot counts as a folder and stays in the directory part.
  EXPECT_EQ(UriGetDirectoryPart("file:///srv/www/dir"), "file:///srv/www/dir");
  EXPECT_EQ(UriGetFileName("file:///srv/a.html?x"), "a.html");
  EXPECT_EQ(UriGetFileName("file:///"), "");
  EXPECT_EQ(UriGetFolder("file:///srv/a.html", '/'), "file:///srv/");
  EXPECT_EQ(UriGetExtension("file:///srv/a.css"), ".css");
  // A dot in a folder name gives no extension.
  EXPECT_EQ(UriGetExtension("file:///srv/dir.d/file"), "");
  // The mask keeps the extension's case.
  EXPECT_EQ(UriGetExtensionMask("file:///srv/pic.PNG"), "*.PNG");
}

TEST_F(Windows1252Test, FileUrlPathsAreEncodedLikeWebPaths) {
  EXPECT_EQ(UriEncodePath("file:///srv/my site/\xFC.html", 1), "file:///srv/my%20site/%C3%BC.html");
  EXPECT_EQ(UriPercentDecode("file:///srv/my%20site/%C3%BC.html"), "file:///srv/my site/\xFC.html");
  EXPECT_EQ(UriResolveDotSegments("/srv/www/../a/./b.html"), "/srv/a/b.html");
}

TEST(UriFileUrl, NoPorts) {
  // No port is read from a file URL, and insertion returns false without changing the text.
  EXPECT_EQ(UriGetPort("file://host:80/x"), -1);
  std::string address = "file:///srv/";
  EXPECT_FALSE(UriInsertPort(address, 80));
  EXPECT_EQ(address, "file:///srv/");
}

}  // namespace
}  // namespace velmora
