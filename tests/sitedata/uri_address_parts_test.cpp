/*
 * Checks how addresses are cut into parts: the root of scheme and authority with or without a
 * trailing slash, the rest after it, lowercasing of the root, directory and file-name parts, query
 * stripping, folders, extensions, ports, trailing slashes and dot segments. Each test is a table
 * of inputs and expected outputs. The three root flags decide whether an address without a scheme
 * still has a root and when a slash is appended after it.
 */
#include <string>
#include <vector>

#include "sitedata/uri_address.h"
#include "tests/sitedata/uri_address_code_page.h"

namespace velmora {
namespace {

using test::Windows1252Test;

// With scheme_only false, an address without a scheme uses its first segment as the root.
// slash_if_path appends the slash when a path follows, and slash_if_no_path appends it when
// nothing or only a query or fragment follows.
struct RootCase {
  std::string address;
  bool scheme_only;
  bool slash_if_path;
  bool slash_if_no_path;
  std::string expected;
};

TEST(UriRoot, GetRootCopiesSchemeAndAuthorityAsWritten) {
  // The authority is copied as written, with user information, port and case kept. A root without
  // a scheme keeps its leading slash, and "page.html" with slash_if_no_path becomes "page.html/".
  const std::vector<RootCase> cases = {
      {"HTTP://Host:8080/x?y", false, true, false, "HTTP://Host:8080/"},
      {"HTTP://Host:8080/x?y", false, false, true, "HTTP://Host:8080"},
      {"http://host?q", false, false, true, "http://host/"},
      {"http://host?q", false, true, false, "http://host"},
      {"http://host", false, false, true, "http://host/"},
      {"https://user:pw@host:443/", false, false, false, "https://user:pw@host:443"},
      {"ftp://files.example.org/pub", true, true, false, "ftp://files.example.org/"},
      // The authority ends at "?" or "#" too, even when a "/" follows in the query.
      {"http://host?u=/a", false, true, true, "http://host/"},
      {"https://host#frag/x", false, false, false, "https://host"},
      {"dir/page.html", true, true, true, ""},
      {"dir/page.html", false, true, false, "dir/"},
      {"dir/page.html", false, false, false, "dir"},
      {"/dir/page.html", false, false, false, "/dir"},
      {"/dir/page.html", false, true, true, "/dir/"},
      {"/dir", false, true, false, "/dir"},
      {"/dir", false, false, true, "/dir/"},
      {"page.html", false, false, true, "page.html/"},
      {"mailto:a@b.c", true, false, false, ""},
      {"", false, true, true, ""},
  };
  for (const RootCase& c : cases)
    EXPECT_EQ(UriGetRoot(c.address, c.scheme_only, c.slash_if_path, c.slash_if_no_path), c.expected)
        << c.address << " " << c.scheme_only << c.slash_if_path << c.slash_if_no_path;
}

TEST(UriRoot, SplitRootReturnsTheRestAfterTheRoot) {
  struct Case {
    std::string address;
    bool scheme_only;
    bool slash_if_path;
    std::string root;
    std::string remainder;
  };
  // The remainder starts after the slash only when slash_if_path moves it into the root. With a
  // query and no path, the root ends at the host and "?q" is the rest.
  const std::vector<Case> cases = {
      {"http://host/dir/x", true, true, "http://host/", "dir/x"},
      {"http://host/dir/x", true, false, "http://host", "/dir/x"},
      {"http://host", true, true, "http://host", ""},
      {"http://host?q", true, true, "http://host", "?q"},
      {"dir/x", true, true, "", "dir/x"},
      {"dir/x", false, true, "dir/", "x"},
  };
  for (const Case& c : cases) {
    const UriRootSplitResult split = UriSplitRoot(c.address, c.scheme_only, c.slash_if_path);
    EXPECT_EQ(split.root, c.root) << c.address;
    EXPECT_EQ(split.remainder, c.remainder) << c.address;
  }
}

TEST_F(Windows1252Test, LowerCaseRootLeavesPathQueryAndFragment) {
  // Query and fragment keep their case. The non-ASCII host byte is lowercased by the windows-1252
  // code page set up for this test.
  EXPECT_EQ(UriLowerCaseRoot("HTTP://WWW.Example.COM/Path/File.HTML"), "http://www.example.com/Path/File.HTML");
  EXPECT_EQ(UriLowerCaseRoot("HTTP://H\xD6ST?Q=\xC4#F"), "http://h\xF6st?Q=\xC4#F");
  EXPECT_EQ(UriLowerCaseRoot("Dir/File.HTML"), "Dir/File.HTML");  // no scheme, no root
  EXPECT_EQ(UriLowerCaseRoot(""), "");
}

TEST(UriDirectory, IsDirectoryLikeIgnoresQueryFragmentAndAt) {
  struct Case {
    std::string text;
    bool require_slash;
    bool expected;
    std::size_t last_slash;
  };
  // last_slash is one past the last "/" before any "?", "#" or "@"; for "/dir/sub" the slash at
  // index 4 gives 5. Without require_slash, a last segment without a dot is a directory. With it,
  // only a text ending in "/" before the query is.
  const std::vector<Case> cases = {
      {"/dir/sub", false, true, 5},   {"/dir/file.html", false, false, 5},
      {"/dir.old/", false, true, 9},  {"/dir?x=a.b", false, true, 1},
      {"file.html", false, false, 0}, {"dir", false, true, 0},
      {"/dir/sub", true, false, 5},   {"/dir/", true, true, 5},
      {"/dir/?x=1", true, true, 5},   {"/a/b@c.d", false, true, 3},
      {"/a/b#c.d/e", false, true, 3}, {"", true, false, 0},
  };
  for (const Case& c : cases) {
    std::size_t last_slash = 99;
    EXPECT_EQ(UriIsDirectoryLike(c.text, c.require_slash, &last_slash), c.expected) << c.text;
    EXPECT_EQ(last_slash, c.last_slash) << c.text;
  }
  // Cutting keeps the text up to the last slash unless the text already counts as a directory.
  EXPECT_EQ(UriCutToDirectory("/dir/file.html", false), "/dir/");
  EXPECT_EQ(UriCutToDirectory("/dir/sub", false), "/dir/sub");
  EXPECT_EQ(UriCutToDirectory("/dir/sub", true), "/dir/");
  EXPECT_EQ(UriCutToDirectory("file.html", false), "");
}

TEST(UriDirectory, DirectoryAndFileNamePartsSplitAfterTheHostOrShare) {
  struct Case {
    std::string address;
    std::string directory;
    std::string file_name;
  };
  // The directory part ends after the last slash, ignoring slashes in a query. When no separator
  // follows the host or share, the whole address is the directory and the last name is the file
  // name. A bare host has an empty directory part.
  const std::vector<Case> cases = {
      {"http://host/dir", "http://host/dir", "dir"},
      {"http://host/dir/page.html", "http://host/dir/", "page.html"},
      {"http://host/page.html", "http://host/", "page.html"},
      {"http://host/", "http://host/", ""},
      {"http://host", "", "http://host"},
      {"HTTPS://Host/A/B.htm?x=/y.z", "HTTPS://Host/A/", "B.htm?x=/y.z"},
      {"ftp://host/pub/file.zip", "ftp://host/pub/", "file.zip"},
      {"c:\\dir\\file.txt", "c:\\dir\\", "file.txt"},
      {"C:\\file.txt", "C:\\", "file.txt"},
      {"\\\\server\\share\\x.html", "\\\\server\\share\\", "x.html"},
      {"\\\\server\\share", "\\\\server\\share", "share"},
      {"dir/sub/page.html", "dir/sub/", "page.html"},
      {"page.html", "", "page.html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UriGetDirectoryPart(c.address), c.directory) << c.address;
    EXPECT_EQ(UriGetFileNamePart(c.address), c.file_name) << c.address;
  }
}

TEST(UriNames, StripQueryAndFolder) {
  EXPECT_EQ(UriStripQuery("  http://h/a.html?x#y  "), "http://h/a.html");
  EXPECT_EQ(UriStripQuery("p#f?x"), "p");
  EXPECT_EQ(UriStripQuery("mailto:a@b.c"), "mailto:a");

  struct Case {
    std::string address;
    char separator;
    std::string expected;
  };
  // A dotless last segment gets a separator appended, of the kind the address already uses. The
  // separator argument matters only when the address has none, and a bare file name gives "".
  const std::vector<Case> cases = {
      {"http://h/dir/page.html?x", '/', "http://h/dir/"},
      {"http://h/dir", '/', "http://h/dir/"},
      {" dir/ ", '\\', "dir/"},
      {"c:\\dir\\file.txt", '/', "c:\\dir\\"},
      {"c:\\dir\\sub", '/', "c:\\dir\\sub\\"},  // the kind of separator the address uses
      {"name", '\\', "name\\"},
      {"file.txt", '/', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UriGetFolder(c.address, c.separator), c.expected) << c.address;
}

TEST(UriNames, FileNameAndExtensions) {
  // A host alone has no file name, with or without a scheme, and a drive letter without a
  // backslash is cut off too.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"http://www.host.com", ""},
      {"www.host.com", ""},
      {"http://host/dir/page.html?x", "page.html"},
      {"HTTP://host/a.b/page.tar.gz#f", "page.tar.gz"},
      {"page.html", "page.html"},
      {"c:\\dir\\f.txt", "f.txt"},
      {"c:f.txt", "f.txt"},
      {"http://host/dir/", ""},
  };
  for (const auto& [address, expected] : names) EXPECT_EQ(UriGetFileName(address), expected) << address;
  // Only the part after the last dot of the file name counts, so "page.tar.gz" gives ".gz".
  EXPECT_EQ(UriGetFileExt("http://host/a.b/page.tar.gz"), ".gz");
  EXPECT_EQ(UriGetFileExt("http://host/a.b/page"), "");

  // Only the path's last segment can give an extension. Dots in the host, in folder names, after
  // "@" or in the query do not count.
  const std::vector<std::pair<std::string, std::string>> extensions = {
      {"http://host/page.HTML?x=1.2", ".HTML"},
      {"http://host", ""},
      {"http://host.example.com/", ""},
      {"http://host/dir.d/page", ""},
      {"http://host/a.php@x.y", ".php"},
      {"http://host?x=/a.b", ""},  // a "/" in the query is no path
      {"ftp://host/file.zip", ".zip"},
      {"dir/page.php?id=1", ".php"},
      {"page.php?id=1.5", ".php"},
      {"a.b/c", ""},
      {"c:\\dir\\file.txt", ".txt"},
      {"c:\\dir.d\\file", ""},
      {"\\\\srv\\share\\x.htm", ".htm"},
  };
  for (const auto& [address, expected] : extensions) EXPECT_EQ(UriGetExtension(address), expected) << address;
  EXPECT_EQ(UriGetExtensionMask("http://host/x.gif"), "*.gif");
  // Without an extension the mask is "/".
  EXPECT_EQ(UriGetExtensionMask("http://host/x"), "/");
}

TEST(UriPorts, PortOnlyBeforeTheFirstSlash) {
  // A port is read only for http and https, and only when a "/" follows the authority. Empty,
  // non-numeric, negative or too-large ports give -1.
  const std::vector<std::pair<std::string, int>> cases = {
      {"http://host:8080", -1}, {"http://host:8080/", 8080},      {"https://h:443/x", 443}, {"http://host/", -1},
      {"http://host:abc/", -1}, {"http://host/a:80/", -1},        {"ftp://host:21/", -1},   {"http://host?x=a:1/", -1},
      {"http://host:/", -1},    {"http://host:99999999999/", -1}, {"http://host:-1/", -1},
  };
  for (const auto& [address, port] : cases) EXPECT_EQ(UriGetPort(address), port) << address;
  // The text keeps the digits as written, leading zero included.
  EXPECT_EQ(UriGetPortText("http://host:08080/"), "08080");
  EXPECT_EQ(UriGetPortText("http://host:8080"), "");
  EXPECT_EQ(UriGetPortText("http://host:/"), "");
}

TEST(UriPorts, InsertPortOnlyWhereNoneIsWritten) {
  // A port is inserted only into an http or https address that has a "/" after the host and no
  // port written. The result tells whether the text changed.
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {"http://host/x", true, "http://host:81/x"},     {"HTTPS://host/", true, "HTTPS://host:81/"},
      {"http://host:80/x", false, "http://host:80/x"}, {"http://host", false, "http://host"},
      {"http://host?x=/", false, "http://host?x=/"},   {"ftp://host/", false, "ftp://host/"},
  };
  for (const auto& [address, inserted, expected] : cases) {
    std::string text = address;
    EXPECT_EQ(UriInsertPort(text, 81), inserted) << address;
    EXPECT_EQ(text, expected);
  }
}

TEST(UriPaths, TrailingSlashes) {
  // Empty text becomes "/". With the second argument true, a trailing backslash also counts as the
  // separator.
  EXPECT_EQ(PathAddTrailingSlash("", false), "/");
  EXPECT_EQ(PathAddTrailingSlash("a", false), "a/");
  EXPECT_EQ(PathAddTrailingSlash("a/", false), "a/");
  EXPECT_EQ(PathAddTrailingSlash("a\\", false), "a\\/");
  EXPECT_EQ(PathAddTrailingSlash("a\\", true), "a\\");
  // Only one trailing slash is removed.
  EXPECT_EQ(PathRemoveTrailingSlash("a//", false), "a/");
  EXPECT_EQ(PathRemoveTrailingSlash("a\\", false), "a\\");
  EXPECT_EQ(PathRemoveTrailingSlash("a\\", true), "a");
  EXPECT_EQ(PathRemoveTrailingSlash("", true), "");
}

TEST(UriPaths, ResolveDotSegments) {
  // A ".." at the top is dropped, so an absolute path never climbs above its root. Only "." and
  // ".." segments followed by the separator given are resolved, and with '\\' the forward-slash
  // path stays unchanged.
  const std::vector<std::tuple<std::string, char, std::string>> cases = {
      {"a/b/../c/./d", '/', "a/c/d"},
      {"../x", '/', "x"},
      {"../../x", '/', "x"},
      {"a/b/../../c", '/', "c"},
      {"a/../../c", '/', "c"},
      {"a//../b", '/', "a/b"},
      {"/a/../b", '/', "/b"},
      {"/a/../../b", '/', "/b"},  // never above the top of an absolute path
      {"/../b", '/', "/b"},
      {"./a/./b", '/', "a/b"},
      {"a/././b", '/', "a/b"},
      {"a/b/..", '/', "a/b/.."},  // trailing segments without separator stay
      {"a/.", '/', "a/."},
      {"x../y", '/', "x../y"},
      {"a/.b/c", '/', "a/.b/c"},
      {"a\\b\\..\\c\\.\\d", '\\', "a\\c\\d"},
      {"a/b/../c", '\\', "a/b/../c"},
      {"", '/', ""},
  };
  for (const auto& [path, separator, expected] : cases)
    EXPECT_EQ(UriResolveDotSegments(path, separator), expected) << path;
}

}  // namespace
}  // namespace velmora
