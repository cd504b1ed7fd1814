/*
 * Tests TkxRegex. SetModifiers sets case, dot and greediness behaviour, and SetExpression gives
 * the pattern. ExecText, Exec with ExecNext, or ExecPos then run the search. Match, MatchPos and
 * MatchLen report each group with one-based byte positions. Other tests cover ReplaceEach, empty
 * matches, instances sharing one expression, compile errors and input bytes that are not valid
 * UTF-8.
 */
#include "parsing/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

struct ModifierCase {
  std::string modifiers;
  std::string expression;
  std::string input;
  std::string match;  // "-" for no match
};

// "i" ignores case, "s" lets "." match a newline, and "g" makes quantifiers greedy. Without "g"
// the sense of "?" flips, so "a+?" is greedy there and lazy under "g". In the last case "x{2}"
// takes "xx" and the next byte, the third "x", is neither a digit nor a blank, so the first match
// is "xxx".
TEST(RegexTest, ModifiersSetCaseDotAndGreediness) {
  const std::vector<ModifierCase> cases = {
      {"gs", "abc", "xABCx", "-"},
      {"gis", "abc", "xABCx", "ABC"},
      {"g", "a.c", "a\nc", "-"},
      {"gs", "a.c", "a\nc", "a\nc"},
      {"gis", "a+", "aaa", "aaa"},
      {"is", "a+", "aaa", "a"},     // without "g" quantifiers are lazy
      {"is", "a+?", "aaa", "aaa"},  // and a marked one is greedy
      {"gis", "a+?", "aaa", "a"},
      {"gis", "<b.*?>", "<b1><b2>", "<b1>"},
      {"gis", "x{2}[^0-9\\s]", "xxx x1", "xxx"},
  };
  for (const ModifierCase& c : cases) {
    TkxRegex regex;
    regex.SetModifiers(c.modifiers);
    regex.SetExpression(c.expression);
    const bool found = regex.ExecText(c.input);
    EXPECT_EQ(found ? regex.Match(0) : "-", c.match) << c.expression << " /" << c.modifiers;
  }
}

// In "xxb" only the second alternative matches, starting at position 3. Group 1 takes no part, so
// its text is empty and its position and length are -1. A group number beyond the expression's
// groups also gives empty text.
TEST(RegexTest, GroupsAndPositionsAreOneBased) {
  TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression("(a)|(b)(c)?");
  ASSERT_TRUE(regex.ExecText("xxb"));
  EXPECT_EQ(regex.MatchPos(0), 3);
  EXPECT_EQ(regex.MatchLen(0), 1);
  EXPECT_EQ(regex.Match(2), "b");
  EXPECT_EQ(regex.MatchPos(2), 3);
  EXPECT_EQ(regex.Match(1), "");  // did not take part
  EXPECT_EQ(regex.MatchPos(1), -1);
  EXPECT_EQ(regex.MatchLen(1), -1);
  EXPECT_EQ(regex.Match(3), "");
  EXPECT_EQ(regex.Match(9), "");  // no such group

  regex.SetExpression("[0-9]+");
  regex.SetInput("1 22 333");
  std::vector<std::string> all;
  // SetInput with Exec searches from the start, and each ExecNext continues after the previous
  // match.
  for (bool found = regex.Exec(); found; found = regex.ExecNext()) all.push_back(regex.Match(0));
  EXPECT_EQ(all, (std::vector<std::string>{"1", "22", "333"}));
  // In "1 22 333" one-based position 4 is the second digit of "22", so the match starts there and
  // is just "2". Position 9 lies past the 8-byte text, so nothing is found.
  ASSERT_TRUE(regex.ExecPos(4));
  EXPECT_EQ(regex.Match(0), "2");
  EXPECT_FALSE(regex.ExecPos(9));
}

// "x*" on "ab" matches empty at positions 1, 2 and 3, the last one after the final byte. Each
// ExecNext steps one byte past an empty match, so the loop ends.
TEST(RegexTest, EmptyMatchesAdvance) {
  TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression("x*");
  std::vector<int> positions;
  for (bool found = regex.ExecText("ab"); found; found = regex.ExecNext()) positions.push_back(regex.MatchPos(0));
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
}

// Each match is replaced by the callback's result and the text between matches is kept. Here
// groups 2 and 1 are swapped inside brackets. With "x*" every empty match, including the ones at
// both ends, receives a "-".
TEST(RegexTest, ReplaceEachCallsBackForEveryMatch) {
  TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression("([a-z])(\\d+)");
  const auto bracket = [](TkxRegex& match) { return "[" + match.Match(2) + match.Match(1) + "]"; };
  EXPECT_EQ(regex.ReplaceEach("a1 b22c3!", bracket), "[1a] [22b][3c]!");
  EXPECT_EQ(regex.ReplaceEach("none", bracket), "none");
  regex.SetExpression("x*");
  EXPECT_EQ(regex.ReplaceEach("ab", [](TkxRegex&) { return std::string("-"); }), "-a-b-");
}

// Instances of one expression share its compiled form but not their inputs or matches.
TEST(RegexTest, InstancesOfOneExpressionSearchTheirOwnTexts) {
  // The second ExecText must leave the first instance's input and position alone. In "a1 b22" the
  // lazy "\d+" first takes "1", then ExecNext takes "2" at position 5, the first digit of "22".
  TkxRegex first;
  TkxRegex second;
  first.SetExpression("(\\d+)");
  second.SetExpression("(\\d+)");
  const std::string one = "a1 b22";
  const std::string two = "333 c4444";
  ASSERT_TRUE(first.ExecText(one));
  ASSERT_TRUE(second.ExecText(two));
  ASSERT_TRUE(first.ExecNext());
  EXPECT_EQ(first.Match(1), "2");  // lazy without "g"
  EXPECT_EQ(first.MatchPos(1), 5);
  EXPECT_EQ(second.Match(1), "3");
  EXPECT_EQ(second.MatchPos(0), 1);
}

// The thrown message comes from the engine. A failed compile does not stick: a later valid
// expression compiles and matches.
TEST(RegexTest, InvalidExpressionRaisesTheEngineMessage) {
  TkxRegex regex;
  regex.SetExpression("a(b");
  try {
    regex.ExecText("ab");
    FAIL() << "no exception";
  } catch (const EkxRegexError& error) {
    EXPECT_NE(std::string(error.what()).find("missing closing parenthesis"), std::string::npos) << error.what();
  }
  EXPECT_THROW(regex.Compile(), EkxRegexError);
  regex.SetExpression("ab");
  EXPECT_TRUE(regex.ExecText("xab"));
}

// "." matches a single byte and MatchPos counts bytes. "caf" starts at byte 4, after two non-UTF-8
// bytes and a blank.
TEST(RegexTest, BytesThatAreNotUtf8MatchAsBytes) {
  TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression("caf.(\\s)");
  const std::string input = "\xff\xfe caf\xe9 \xc3";
  ASSERT_TRUE(regex.ExecText(input));
  EXPECT_EQ(regex.Match(0), "caf\xe9 ");
  EXPECT_EQ(regex.MatchPos(0), 4);
  // A pattern cannot switch the engine into validating UTF-8 on page text.
  regex.SetExpression("(*UTF)caf");
  // The pattern's leading verb is refused with EkxRegexError instead of changing how the text is
  // read.
  EXPECT_THROW(regex.ExecText(input), EkxRegexError);
}

}  // namespace
}  // namespace velmora
