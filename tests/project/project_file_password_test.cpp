#include "project/project_file_password.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ini_file.h"

namespace velmora {
namespace {

using namespace std::string_literals;

TEST(ProjectFilePasswordTest, OnePassXorsThenAddsTheKeyCyclically) {
  struct Case {
    std::string plain;
    std::string key;
    std::string scrambled;
  };
  const std::vector<Case> cases{
      {"A", "B", "E"},              // (0x41 ^ 0x42) + 0x42
      {"AAA", "B", "EEE"},          // the key repeats
      {"\xFF"s, "\x01"s, "\xFF"s},  // (0xFF ^ 0x01) + 0x01, modulo 256
      {"ab", "", "ab"},             // no key, no change
      {"", "key", ""},
      {"\x00\x00"s, "\x80\x01"s, "\x00\x02"s},  // 0x80 + 0x80 wraps to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScrambleBytes(c.plain, c.key), c.scrambled) << c.plain;
    EXPECT_EQ(UnscrambleBytes(c.scrambled, c.key), c.plain) << c.plain;
  }
}

TEST(ProjectFilePasswordTest, FileValueUsesBothKeysAndEscapes) {
  const std::string stored = EncodeProjectPassword("  secret \t", "lab.example", "site.ini");
  EXPECT_EQ(stored, IniEscapeValue(ScrambleBytes(ScrambleBytes("secret", "lab.example"), "site.ini")));
  EXPECT_EQ(DecodeProjectPassword(stored, "lab.example", "site.ini"), "secret");
  // Another computer or another file name gives something else.
  EXPECT_NE(DecodeProjectPassword(stored, "", "site.ini"), "secret");
  EXPECT_NE(DecodeProjectPassword(stored, "lab.example", "copy.ini"), "secret");
}

TEST(ProjectFilePasswordTest, NetworkGroupNameIsNeverTheNoneMarker) {
  const std::string name = NetworkGroupName();
  EXPECT_NE(name, "(none)");
  EXPECT_EQ(name, NetworkGroupName());  // stable: it is a key
}

}  // namespace
}  // namespace velmora
