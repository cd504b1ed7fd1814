#include <string>
#include <vector>

#include "sitedata/uri_address.h"
#include "tests/sitedata/uri_address_code_page.h"

namespace velmora {
namespace {

using test::Utf8Test;
using test::Windows1252Test;

struct EncodeCase {
  std::string text;
  UriEncodeLevel level;
  std::string expected;
};

TEST_F(Windows1252Test, PercentEncodeKeepsWhatEachLevelAllows) {
  const std::vector<EncodeCase> cases = {
      {"a b/\xFC", 1, "a%20b/%C3%BC"},
      {"a b/\xFC", 2, "a%20b%2F%C3%BC"},
      {"a-b\xFC", 3, "a%2db%c3%bc"},
      {"-._~", 3, "%2d%2e%5f%7e"},
      {"!$()*+", 3, "!$()*+"},
      {"-._~!$()*+,/:;[]\\", 0, "-._~!$()*+,/:;[]\\"},
      {"a\\b", 1, "a%5Cb"},
      {",/:;[]", 2, "%2C%2F%3A%3B%5B%5D"},
      {"x-~ y", 4, "x-~%20y"},
      {"% #?&=@'\"<>{}|^`", 0, "%25%20%23%3F%26%3D%40%27%22%3C%3E%7B%7D%7C%5E%60"},
      {"\x80", 1, "%E2%82%AC"},  // the euro sign of windows-1252
      {"AZaz09", 3, "AZaz09"},
      {"", 1, ""},
      {"\t\n", 9, "%09%0A"},  // an unknown level keeps letters and digits only
      {"a.b", 9, "a%2Eb"},
  };
  for (const EncodeCase& c : cases)
    EXPECT_EQ(UriPercentEncode(c.text, c.level), c.expected) << c.text << " level " << c.level;
}

TEST_F(Utf8Test, PercentEncodeWritesUtf8BytesOfTheCodePage) {
  EXPECT_EQ(UriPercentEncode("a b/\xC3\xBC", 1), "a%20b/%C3%BC");
  EXPECT_EQ(UriPercentEncode("\xE4\xB8\xAD.html", 1), "%E4%B8%AD.html");
  // A byte that is no UTF-8 character is taken as its Latin-1 character.
  EXPECT_EQ(UriPercentEncode("\xFC", 1), "%C3%BC");
}

TEST_F(Windows1252Test, PercentDecodeCollectsEscapeRunsAsUtf8) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%C3%BC", "\xFC"},
      {"%c3%bc", "\xFC"},
      {"%FC", "\xFC"},                // incomplete UTF-8: the byte as it is
      {"%C3%BC%FC", "\xC3\xBC\xFC"},  // one invalid run: all its bytes as they are
      {"%E2%82%AC", "\x80"},
      {"%E4%B8%AD", "?"},  // no such character in windows-1252
      {"a%20b", "a b"},
      {"%41%42c", "ABc"},
      {"%zz", "%zz"},
      {"%", "%"},
      {"%4", "%4"},
      {"x%4", "x%4"},
      {"%C3%BC%zz", "\xFC%zz"},
      {"%2%41", "%2%41"},  // the broken escape swallows the "%" read after it
      {"no escapes", "no escapes"},
      {"%00", std::string(1, '\0')},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(UriPercentDecode(text), expected) << text;
}

TEST_F(Utf8Test, PercentDecodeKeepsUtf8Bytes) {
  EXPECT_EQ(UriPercentDecode("%C3%BC"), "\xC3\xBC");
  EXPECT_EQ(UriPercentDecode("%FC"), "\xFC");
  EXPECT_EQ(UriPercentDecode("%E4%B8%AD"), "\xE4\xB8\xAD");
}

TEST_F(Windows1252Test, DecodingAnEncodedTextGivesItBack) {
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) all += static_cast<char>(c);  // unassigned
  for (UriEncodeLevel level = 0; level <= 4; ++level) {
    const std::string encoded = UriPercentEncode(all, level);
    EXPECT_EQ(UriPercentDecode(encoded), all) << "level " << level;
    EXPECT_EQ(UriPercentEncode(UriPercentDecode(encoded), level), encoded) << "level " << level;
  }
}

struct AddressCase {
  std::string address;
  UriEncodeLevel level;
  std::string expected;
};

TEST_F(Windows1252Test, EncodePathTouchesOnlyThePath) {
  const std::vector<AddressCase> cases = {
      {"http://host/a%20b c.html?x=1 2", 1, "http://host/a%20b%20c.html?x=1 2"},
      {"http://host/dir/\xFC.html", 1, "http://host/dir/%C3%BC.html"},
      {"http://host/dir/%C3%BC.html", 1, "http://host/dir/%C3%BC.html"},        // not encoded twice
      {"http://host/%ff%fe \xFC/%zz", 1, "http://host/%ff%fe%20%C3%BC/%25zz"},  // escapes kept as written
      {"http://host/a/b c", 2, "http://host/a%2Fb%20c"},
      {"http://host/a b#frag x?y z", 1, "http://host/a%20b#frag x?y z"},  // an earlier "#" ends the path
      {"a b&c d", 1, "a%20b&c d"},                                        // without "?" the first "&" starts the query
      {"dir/a b?u=http://x/y z", 1, "dir/a%20b?u=http://x/y z"},
      {"page name.html", 0, "page%20name.html"},
      {"dir\\a b", 0, "dir\\a%20b"},
      {"dir\\a b", 1, "dir%5Ca%20b"},
      // Without a "/" after the authority there is no path: user information stays.
      {"http://user@host?x=1", 1, "http://user@host?x=1"},
      {"http://us er@host", 1, "http://us er@host"},
      {"http://host/?a b", 1, "http://host/?a b"},
      {"", 1, ""},
  };
  for (const AddressCase& c : cases)
    EXPECT_EQ(UriEncodePath(c.address, c.level), c.expected) << c.address << " level " << c.level;
}

TEST_F(Windows1252Test, EncodeQueryReencodesValuesOnly) {
  const std::vector<AddressCase> cases = {
      {"http://host/a%20b c.html?x=1 2", 1, "http://host/a%20b c.html?x=1%202"},
      {"?a b=1&c d", 1, "?a b=1&c d"},
      // Escapes stay as written: "%2F" is not "/" to a server, "%ff" is no "\xFF" of the code page.
      {"p?q=\xFC;r=a%2Fb#f g", 1, "p?q=%C3%BC;r=a%2Fb#f g"},
      {"p?q=%ff%fe \xFC", 1, "p?q=%ff%fe%20%C3%BC"},
      {"p?q=a/b", 2, "p?q=a%2Fb"},
      {"p?a=1=2&&b=", 1, "p?a=1%3D2&&b="},
      {"p?a=%zz", 1, "p?a=%25zz"},
      {"no query & x", 1, "no query & x"},
      {"p?", 1, "p?"},
  };
  for (const AddressCase& c : cases)
    EXPECT_EQ(UriEncodeQuery(c.address, c.level), c.expected) << c.address << " level " << c.level;
}

TEST_F(Windows1252Test, EncodePathAndQueryAndSpaces) {
  EXPECT_EQ(UriEncodePathAndQuery("http://host/a b/\xFC?c=d e&f=\xFC#g h", 1),
            "http://host/a%20b/%C3%BC?c=d%20e&f=%C3%BC#g h");
  EXPECT_EQ(UriEncodeSpaces("a b/c d?e f#g h"), "a%20b/c%20d?e f#g h");
  EXPECT_EQ(UriEncodeSpaces("a b#c d?e"), "a%20b#c d?e");
  EXPECT_EQ(UriEncodeSpaces(" "), "%20");
}

}  // namespace
}  // namespace velmora
