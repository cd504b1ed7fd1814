// The shared ASCII helpers: which bytes each trimmer takes as blank, case folding of ASCII
// letters only, and the edges (empty text, all blanks, bytes from 128 up).
#include "foundation/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmora {
namespace {

using namespace std::string_view_literals;

// One row per input, with the expected result of each of the three trimmers side by side.
struct TrimCase {
  std::string_view text;
  std::string_view blanks;      // TrimBlanks: codes 0..32
  // Only spaces and tabs, as the " \t\r\n" row shows by keeping "\r\n".
  std::string_view space_tab;   // TrimSpaceTab
  // Space, tab, CR and LF; other control codes such as 0x01, 0x0B and NUL stay.
  std::string_view space_crlf;  // TrimSpaceTabCrLf
};

TEST(AsciiText, EachTrimmerRemovesItsOwnBlankSet) {
  // Rows holding NUL use the sv suffix, because a plain literal would end the string_view at the
  // first NUL.
  const TrimCase cases[] = {
      {"", "", "", ""},
      {" \t \t", "", "", ""},
      {" \t\r\n", "", "\r\n", ""},
      {"\r\n\x01\x1F \0"sv, "", "\r\n\x01\x1F \0"sv, "\x01\x1F \0"sv},
      {"\t a b \t", "a b", "a b", "a b"},
      {"\r\nvalue\r\n", "value", "\r\nvalue\r\n", "value"},
      {"\x0B\x0Cvalue\x0B\x0C", "value", "\x0B\x0Cvalue\x0B\x0C", "\x0B\x0Cvalue\x0B\x0C"},
      {"\0value\0"sv, "value", "\0value\0"sv, "\0value\0"sv},
      // Bytes from 128 up are text, also the UTF-8 no-break space and Latin-1's.
      {"\xC2\xA0x\xA0", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0"},
      {" \xFF\x80 ", "\xFF\x80", "\xFF\x80", "\xFF\x80"},
      {"!", "!", "!", "!"},
  };
  for (const TrimCase& c : cases) {
    // Printed through std::string so NUL and high bytes show escaped in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(TrimBlanks(c.text), c.blanks);
    EXPECT_EQ(TrimSpaceTab(c.text), c.space_tab);
    EXPECT_EQ(TrimSpaceTabCrLf(c.text), c.space_crlf);
  }
}

TEST(AsciiText, TrimmingKeepsTheInnerTextInPlace) {
  constexpr std::string_view text = "  in ner\t";
  constexpr std::string_view trimmed = TrimBlanks(text);  // usable at compile time
  static_assert(trimmed == "in ner");
  // The result views the original buffer two bytes in, so trimming copies nothing.
  EXPECT_EQ(trimmed.data(), text.data() + 2);
}

TEST(AsciiText, FoldsAsciiLettersOnly) {
  // '@', '[', '`' and '{' sit just outside A-Z and a-z, so they test the edges of the letter
  // ranges.
  EXPECT_EQ(AsciiLowerCase("HTTP://Example.COM/@[`{Z"), "http://example.com/@[`{z");
  // Latin-1 and UTF-8 capitals stay as they are whatever the code page.
  EXPECT_EQ(AsciiLowerCase("\xC0\xC3\x89\xDE"), "\xC0\xC3\x89\xDE");
  EXPECT_EQ(AsciiLowerCase(""), "");

  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"", "", true},           {"Set-Cookie", "set-cookie", true},
      {"CLOSE", "close", true}, {"close", "closed", false},
      {"\xC0", "\xE0", false},  {"@", "`", false},  // '@' + 32 is '`'
      {"[", "{", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal);
    // Each pair is compared in both orders, so the comparison must be symmetric.
    EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal);
  }
}

TEST(AsciiText, AffixSearchesFoldBothSides) {
  static_assert(StartsWithNoCase("HTTPS://host", "https://"));
  EXPECT_TRUE(StartsWithNoCase("https://host", "HTTPS://"));
  // An empty prefix matches any text; a prefix longer than the text, or one behind a leading
  // blank, does not.
  EXPECT_TRUE(StartsWithNoCase("anything", ""));
  EXPECT_FALSE(StartsWithNoCase("http", "http://"));
  EXPECT_FALSE(StartsWithNoCase(" http://", "http://"));
  EXPECT_TRUE(EndsWithNoCase("www.LocalHost", "localhost"));
  EXPECT_FALSE(EndsWithNoCase("host", "localhost"));
  EXPECT_TRUE(ContainsNoCase("a/LOCALHOST/b", "localhost/"));
  EXPECT_FALSE(ContainsNoCase("a/localhos", "localhost"));
  EXPECT_TRUE(ContainsNoCase("", ""));
}

TEST(AsciiText, ClassesAndHexDigits) {
  struct Case {
    char c;
    bool digit, letter, alnum;
    int hex;
  };
  // '/' and ':' border the digits, '@' and '`' border the capitals and small letters; 'g' and 'Z'
  // are letters but not hex digits, and '\xC1' is negative where char is signed.
  const Case cases[] = {
      {'0', true, false, true, 0},    {'9', true, false, true, 9},       {'a', false, true, true, 10},
      {'F', false, true, true, 15},   {'g', false, true, true, -1},      {'Z', false, true, true, -1},
      {'/', false, false, false, -1}, {':', false, false, false, -1},    {'@', false, false, false, -1},
      {'`', false, false, false, -1}, {'\xC1', false, false, false, -1}, {'\0', false, false, false, -1},
  };
  for (const Case& c : cases) {
    // Cast through unsigned char so a high byte shows as 193 rather than a negative number.
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
    EXPECT_EQ(IsAsciiDigit(c.c), c.digit);
    EXPECT_EQ(IsAsciiLetter(c.c), c.letter);
    EXPECT_EQ(IsAsciiAlnum(c.c), c.alnum);
    EXPECT_EQ(HexDigitValue(c.c), c.hex);
  }
}

// The set searches must answer exactly as std::string_view's, from every start position,
// including those past the end.
TEST(AsciiText, SetSearchesAnswerAsTheStandardOnes) {
  const std::string_view texts[] = {"", "a", "http://host/a/b?x#y", "??##", "a\\b:c", "x\0y"sv, " \t\r\nz \t"};
  const std::string_view sets[] = {"", "?#", "/\\:", "\0"sv, " \t\r\n", "z"};
  for (std::string_view text : texts) {
    for (std::string_view set : sets) {
      // from runs to size()+1, one past the end, where the standard first-of searches give npos
      // and the last-of search covers the whole text.
      for (std::size_t from = 0; from <= text.size() + 1; ++from) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)) + " set " + testing::PrintToString(std::string(set)) +
                     " from " + std::to_string(from));
        EXPECT_EQ(FindFirstOfSet(text, set, from), text.find_first_of(set, from));
        EXPECT_EQ(FindFirstNotOfSet(text, set, from), text.find_first_not_of(set, from));
        EXPECT_EQ(FindLastOfSet(text, set, from), text.find_last_of(set, from));
      }
      // Checks the default start of the last-of search, which must also cover the whole text.
      EXPECT_EQ(FindLastOfSet(text, set), text.find_last_of(set));
    }
  }
}

TEST(AsciiText, ReplacesInOnePassFirstEntryFirst) {
  // "&amp;" comes before "&", so at a position where both fit, the earlier entry wins.
  constexpr TextReplacement kTable[] = {{"&lt;", "<"}, {"&amp;", "&"}, {"&", "+"}, {"<NL>", "\r\n"}};
  struct Case {
    std::string_view text, replaced;
  };
  // At each position the first entry that fits is applied and its output is skipped; in "<N<NL>"
  // nothing fits at the first '<', so that byte is copied and the match is found at the next one;
  // high bytes next to a match pass through untouched.
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"&amp;lt;", "&lt;"},  // what a replacement writes is not read again
      {"&lt;&lt;", "<<"},
      {"a&amp", "a+amp"},  // an entry cut short by the end falls to the next one that fits
      {"<N<NL>", "<N\r\n"},
      {"&lt", "+lt"},
      {"\xC3&lt;\xA9", "\xC3<\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceInOnePass(c.text, kTable), c.replaced) << c.text;
  // An empty table copies the text as it is.
  EXPECT_EQ(ReplaceInOnePass("a&b", {}), "a&b");
}

}  // namespace
}  // namespace velmora
