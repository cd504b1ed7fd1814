/*
 * Loads dictionaries into a TkxCharsTable and checks which words it then knows. A file whose name
 * has cpd as a whole "--" separated part is front-coded: each line rebuilds a word from a digit
 * count of characters kept from the previous word. Other files keep only lines that pass as spell
 * words. CountMisspellings adds unknown spell words to a byte count that saturates, and it and
 * IsSpellWord follow the process-wide code page, which the fixture resets to UTF-8 after every
 * test.
 */
#include "parsing/spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text_mode.h"
#include "parsing/chars_table.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// A preprocessor definition supplies the fixture folder, so the dictionaries are read where they
// lie.
const std::string kFixtures = VELMORA_PARSING_FIXTURES;

// Tests that switch the code page put the UTF-8 default back.
class SpellingTest : public ::testing::Test {
 protected:
  void TearDown() override { SetSystemCodePage("UTF-8"); }
};

TEST_F(SpellingTest, FrontCodedDictionaryRebuildsWordsByCharacters) {
  TkxCharsTable table;
  TkxAnyDocUtilities::LoadDictionaries({kFixtures + "/fruit--cpd.dic"}, table);
  table.SortAll();
  for (const char* word : {"apple", "apply", "apricot", "avocado", "\xC3\xA9t\xC3\xA9", "\xC3\xA9te"}) {
    EXPECT_TRUE(table.HasWord(word)) << word;
  }
  // Prefixes of stored words, coded forms and the empty string are not words. The literal is split
  // in two because a hex escape would otherwise swallow the following 'e' as one more hex digit.
  for (const char* word : {"app", "3ly", "ly", "vocado",
                           "\xC3\xA9"
                           "e",
                           ""})
    EXPECT_FALSE(table.HasWord(word)) << word;
}

TEST_F(SpellingTest, PlainDictionaryIsTrimmedLowerCasedAndFiltered) {
  TkxCharsTable table;
  TkxAnyDocUtilities::LoadDictionaries({kFixtures + "/plain-words.dic"}, table);
  for (const char* word : {"hello", "world", "don't", "na\xC3\xAFve"}) EXPECT_TRUE(table.HasWord(word)) << word;
  // Lookups do not fold case, words holding a digit or an underscore are dropped, and the
  // three-byte prefix is not kept on the stored word.
  for (const char* word : {"Hello", "abc1", "a_b", "\xEF\xBB\xBFhello"}) EXPECT_FALSE(table.HasWord(word)) << word;
}

TEST_F(SpellingTest, OnlyABasePartCpdMeansFrontCoded) {
  test::TempDir dir;
  // Front-coded, "2d" keeps the first 2 characters of "abc" and adds "d", giving "abd"; read
  // plainly, "2d" is refused for its digit.
  const std::string lines = "abc\n2d\n";
  std::vector<std::string> paths;
  // Only the first name qualifies; "x.cpd" and "cpd-x" merely contain the letters.
  for (const char* name : {"a--cpd--b.dic", "x.cpd.dic", "cpd-x.dic"}) paths.push_back(dir.Write(name, lines).string());
  TkxCharsTable front;
  TkxAnyDocUtilities::LoadDictionaries({paths[0]}, front);
  EXPECT_TRUE(front.HasWord("abd"));
  for (std::size_t i = 1; i < paths.size(); ++i) {
    TkxCharsTable plain;
    TkxAnyDocUtilities::LoadDictionaries({paths[i]}, plain);
    EXPECT_TRUE(plain.HasWord("abc")) << paths[i];
    EXPECT_FALSE(plain.HasWord("abd")) << paths[i];  // "2d" holds a digit: no spell word
  }
}

TEST_F(SpellingTest, TableWorksSortedAndUnsorted) {
  TkxCharsTable table;
  EXPECT_TRUE(table.IsEmpty());
  for (const char* word : {"zeta", "alpha", "alps", "beta"}) table.AddWord(word);
  EXPECT_FALSE(table.IsSorted());
  table.SortAll();
  EXPECT_TRUE(table.IsSorted());
  table.AddWord("alp");
  table.AddWord("gamma");
  table.AddWord("al");
  for (const char* word : {"zeta", "alpha", "alps", "beta", "alp", "gamma", "al"}) EXPECT_TRUE(table.HasWord(word));
  for (const char* word : {"a", "alph", "zetas", "delta"}) EXPECT_FALSE(table.HasWord(word));
  table.Clear();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_FALSE(table.IsSorted());
  EXPECT_FALSE(table.HasWord("zeta"));
}

TEST_F(SpellingTest, IsSpellWordDependsOnTheCodePage) {
  for (const char* word : {"don't", "e-mail", "`quoted", "na\xC3\xAFve", "\x7F"}) {
    EXPECT_TRUE(TkxAnyDocUtilities::IsSpellWord(word)) << word;
  }
  for (const char* word : {"abc1", "a_b", "a b", "a.b", "x!"})
    EXPECT_FALSE(TkxAnyDocUtilities::IsSpellWord(word)) << word;

  // Under windows-1252 a single byte above 0x7F can be refused or accepted, so the verdict follows
  // the code page and not the byte alone.
  SetSystemCodePage("windows-1252");
  EXPECT_FALSE(TkxAnyDocUtilities::IsSpellWord("na\xEFve"));
  EXPECT_TRUE(TkxAnyDocUtilities::IsSpellWord("x\x9Fy"));
}

TEST_F(SpellingTest, CountMisspellingsCountsUnknownSpellWords) {
  TkxCharsTable table;
  for (const char* word : {"hello", "world", "don't"}) table.AddWord(word);
  table.SortAll();

  uint8_t count = 0;
  // Capitalised Hello and WORLD match after lower-casing, 123 and a_b are no spell words, and each
  // of wrold, foo and foo again adds one.
  CountMisspellings("Hello, WORLD! Wrold foo 123 a_b don't (foo)", &table, count);
  EXPECT_EQ(count, 3);  // wrold, foo, foo
  // The count is added to, not reset: 3 plus bar makes 4.
  CountMisspellings("bar", &table, count);
  EXPECT_EQ(count, 4);

  std::string many;
  for (int i = 0; i < 300; ++i) many += "zz ";
  // 10 plus 300 unknown words would be 310, which a wrapping uint8_t would turn into 54; the count
  // stops at 255 instead.
  count = 10;
  CountMisspellings(many, &table, count);
  EXPECT_EQ(count, 255);

  count = 0;
  TkxCharsTable empty;
  CountMisspellings("wrold", &empty, count);
  CountMisspellings("wrold", nullptr, count);
  EXPECT_EQ(count, 0);

  SetSystemCodePage("windows-1252");
  CountMisspellings("caf\xE9 wrold", &table, count);
  EXPECT_EQ(count, 1) << "an accented word is never counted with code page 1252";
}

TEST_F(SpellingTest, BundledDictionaryLoads) {
  const std::string folder = VELMORA_DICT_WORDS_DIR;
  TkxCharsTable table;
  TkxAnyDocUtilities::LoadDictionaries({folder + "/en-us--default--cpd.dic", folder + "/en-us--custom-user.dic"},
                                       table);
  table.SortAll();
  for (const char* word : {"a", "apple", "apricot", "don't", "zoos", "asunci\xC3\xB3n", "zygote"}) {
    EXPECT_TRUE(table.HasWord(word)) << word;
  }
  for (const char* word : {"wrold", "Apple", "asuncin"}) EXPECT_FALSE(table.HasWord(word)) << word;
}

}  // namespace
}  // namespace velmora
