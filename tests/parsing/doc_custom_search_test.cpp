/*
 * Tests TkxDocCustomSearch, which applies one regular expression and a chosen group to an input
 * text. CollectMatches gathers every match into one string and sets Count and Found. FindNext
 * steps through the matches one at a time, and Restart returns it to the start of the text. The
 * static CountContentMatches counts the matches of a pattern in a text in one call. Each search
 * reads the pattern and text set beforehand, and without an expression FindNext finds nothing.
 */
#include "parsing/doc_custom_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// One CollectMatches run. Group 0 collects the whole match, and a higher group collects that
// capture only.
struct CollectCase {
  std::string expression;
  int group;
  std::string input;
  bool separate;
  std::string collected;
  int count;
};

// Each search after the first starts on the last character of the previous match. For "aa" in
// "aaaa" the matches lie at offsets 0-1, 1-2 and 2-3, so three matches give six letters. For "ab"
// in "abab" the search restarts on the first "b" and finds the second "ab" at offset 2, so there
// are two matches.
TEST(DocCustomSearchTest, CollectMatchesLetConsecutiveMatchesShareACharacter) {
  const std::vector<CollectCase> cases = {
      {"ab", 0, "abab", false, "abab", 2},
      {"aa", 0, "aaaa", false, "aaaaaa", 3},
      {"A", 0, "aaa", false, "aaa", 3},    // one-character matches move on by one
      {"b*", 0, "abbc", false, "bbb", 2},  // empty matches move on and are not counted
      {"x(\\d)", 1, "x1 X2 y3", false, "12", 2},
      // A blank follows a match only when it ends above a blank; a word's last letter is
      // found again because the next search starts on it.
      {"\\w+[,.]?", 0, "one, two. three", true, "one, two. three e ", 4},
      {"[a-z]+\\s?", 0, "ab cd", true, "ab cd d ", 3},
      {"q", 0, "abc", false, "", 0},
  };
  for (const CollectCase& c : cases) {
    TkxDocCustomSearch search;
    // The "A" case shows that matching ignores case.
    search.SetPattern(c.expression, c.group);
    search.SetInputText(c.input);
    EXPECT_EQ(search.CollectMatches(c.separate), c.collected) << c.expression << " in " << c.input;
    EXPECT_EQ(search.Count(), c.count) << c.expression << " in " << c.input;
    EXPECT_EQ(search.Found(), c.count > 0);
  }
}

TEST(DocCustomSearchTest, FindNextStepsAndRestartStartsOver) {
  TkxDocCustomSearch search;
  search.FindNext();
  EXPECT_FALSE(search.Found()) << "no expression finds nothing";

  search.SetPattern("x[0-9]", 0);
  search.SetInputText("x1 x2");
  std::vector<std::string> found;
  // Found turns false after the last match, and MatchText is then empty, as the check after the
  // loop shows.
  for (search.FindNext(); search.Found(); search.FindNext()) found.push_back(search.MatchText());
  EXPECT_EQ(found, (std::vector<std::string>{"x1", "x2"}));
  EXPECT_TRUE(search.MatchText().empty());

  // A new input alone does not start a new search; Restart makes the next FindNext begin at the
  // start of the text.
  search.SetInputText("x9");
  search.Restart();
  search.FindNext();
  EXPECT_TRUE(search.Found());
  EXPECT_EQ(search.MatchText(), "x9");
}

TEST(DocCustomSearchTest, CountContentMatchesCountsOverTheCollectedMatches) {
  EXPECT_EQ(TkxDocCustomSearch::CountContentMatches("x1 x2 x3", "x[0-9]"), 3);
  EXPECT_EQ(TkxDocCustomSearch::CountContentMatches("<p>no</p>", "x[0-9]"), 0);
  // "z*" matches only empty strings, which are not counted, so the result is 0. An invalid pattern
  // throws rather than returning 0.
  EXPECT_EQ(TkxDocCustomSearch::CountContentMatches("abc", "z*"), 0);
  EXPECT_THROW(TkxDocCustomSearch::CountContentMatches("abc", "(["), EkxRegexError);
}

}  // namespace
}  // namespace velmora
