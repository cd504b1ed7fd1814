/*
 * Tests the text helpers under process-wide code pages: the page chosen sets a text mode, and that
 * mode governs case folding, comparison, character stepping and substring search. CodePageGuard
 * saves the page before switching and restores it on scope exit. SetTextMode changes the mode
 * directly within a test. Further cases cover replacement, UTF-8 checking and conversion, and
 * loading a UTF-8 file into the current page.
 */
#include "foundation/text_mode.h"

#include <gtest/gtest.h>

#include "foundation/code_tables.h"
#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

// Restores the process-wide code page after a test that switches it.
class CodePageGuard {
 public:
  // The current page is saved before the switch, so the destructor restores it even when an
  // assertion ends the test early.
  explicit CodePageGuard(const char* page) : saved_(SystemCodePage()) { SetSystemCodePage(page); }
  ~CodePageGuard() { SetSystemCodePage(saved_); }

 private:
  std::string saved_;
};

// Under UTF-8 only ASCII letters fold, and multibyte sequences pass through unchanged, so byte
// lengths never change.
TEST(TextMode, Utf8FoldsAsciiOnlyAndKeepsLengths) {
  CodePageGuard guard("UTF-8");
  EXPECT_EQ(CurrentTextMode(), TextMode::MultiByte);
  EXPECT_EQ(LowerCase("HeLLo \xC3\x89t\xC3\xA9"), "hello \xC3\x89t\xC3\xA9");
  EXPECT_EQ(CompareText("ABC", "abc"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_GT(CompareStr("b", "B"), 0);
  EXPECT_TRUE(SameText("Index.HTML", "index.html"));
}

TEST(TextMode, Windows1252FoldsItsLetters) {
  CodePageGuard guard("WINDOWS-1252");
  EXPECT_EQ(CurrentTextMode(), TextMode::SingleByte);
  EXPECT_EQ(LowerCase("\xC9T\xC9 \x8A\xD7"), "\xE9t\xE9 \x9A\xD7");
  // In Ascii mode only the ASCII letter folds, and the high byte is left as it is.
  SetTextMode(TextMode::Ascii);
  EXPECT_EQ(LowerCase("\xC9T"), "\xC9t");
}

TEST(TextMode, ElementNamesFoldAsLowerCaseDoes) {
  for (const char* page : {"UTF-8", "WINDOWS-1252"}) {
    CodePageGuard guard(page);
    for (std::string_view name : {"", "HREF", "data-Src", "xml:LANG", "\xC9T\xC9", "A\x8A", "@[`{Z",
                                  "A-Name-Longer-Than-Twenty-Four-Letters"}) {
      // The name lowering must match LowerCase for the empty name, for the ASCII characters next
      // to the letter ranges, for high bytes, and for a name longer than 24 letters.
      EXPECT_EQ(TkxLowerCaseName(name).View(), LowerCase(name)) << page << " " << name;
    }
  }
}

TEST(TextMode, StepsOverWholeUtf8Characters) {
  CodePageGuard guard("UTF-8");
  const std::string text =
      "a\xE2\x82\xAC"
      "b\xC3";  // a, euro sign, b, a cut-short sequence
  // At a lead byte the length is the whole sequence (3 at index 1). The cut-short final byte
  // counts as a single character.
  EXPECT_EQ(CharLength(text, 0), 1u);
  EXPECT_EQ(CharLength(text, 1), 3u);
  EXPECT_EQ(CharLength(text, 5), 1u);
  // "\x82\xAC" occurs inside the euro sign only, so it is not found as a character.
  EXPECT_EQ(FindSubstring(text, "\x82\xAC"), std::string::npos);
  EXPECT_EQ(FindSubstring(text, "b"), 4u);
  // The search starts at offset 1, so the second "ab", at 2, is found.
  EXPECT_EQ(FindSubstring("abab", "ab", 1), 2u);
  SetTextMode(TextMode::SingleByte);
  // In SingleByte mode every byte is a character, so the inner bytes now match at index 2.
  EXPECT_EQ(FindSubstring(text, "\x82\xAC"), 2u);
}

// Scanning resumes after each inserted replacement, so "aaa" becomes "aa" after a single
// replacement. An empty pattern leaves the text unchanged.
TEST(TextMode, ReplaceAllDoesNotRescanReplacements) {
  EXPECT_EQ(ReplaceAll("a&b&", "&", "&amp;"), "a&amp;b&amp;");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

// Bytes that are not valid UTF-8, and an unknown charset name, are still converted byte for byte
// rather than truncated. Characters the code page lacks become "?".
TEST(TextMode, ConversionsNeverLoseTheRest) {
  EXPECT_EQ(SanitizeUtf8("ok\xE9!"), "ok\xC3\xA9!");
  EXPECT_TRUE(IsValidUtf8("\xE2\x82\xAC"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));      // an overlong slash
  // Long ASCII runs are skipped in blocks: what follows them is still checked.
  EXPECT_TRUE(IsValidUtf8("<p class=\"note\">\xE2\x82\xAC 12</p> and more plain text"));
  EXPECT_FALSE(IsValidUtf8("<p class=\"note\">price</p>\xC0\xAF"));
  EXPECT_FALSE(IsValidUtf8("0123456789abcdef\xE2\x82"));  // cut short at the end
  EXPECT_EQ(ToUtf8("caf\xE9", "windows-1252"), "caf\xC3\xA9");
  EXPECT_EQ(ToUtf8("\x80", "windows-1252"), "\xE2\x82\xAC");
  EXPECT_EQ(ToUtf8("caf\xE9", "no-such-charset"), "caf\xC3\xA9");
  EXPECT_EQ(ToUtf8("a\xFF"
                   "b",
                   "utf-8"),
            "a\xC3\xBF"
            "b");
  CodePageGuard guard("WINDOWS-1252");
  EXPECT_EQ(CodePageToUtf8("\xE9t\xE9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Utf8ToCodePage("\xC3\xA9 \xE4\xB8\xAD!"), "\xE9 ?!");
}

TEST(TextMode, LoadUtf8TextFile) {
  test::TempDir dir;
  dir.Write("bom.txt",
            "\xEF\xBB\xBF"
            "caf\xC3\xA9");
  dir.Write("bad.txt", "caf\xE9");
  // The byte order mark is stripped. Invalid UTF-8 and a missing file both give "". Under a
  // single-byte page the loaded text is converted to that page.
  EXPECT_EQ(LoadUtf8TextFile((dir.path() / "bom.txt").string()), "caf\xC3\xA9");
  EXPECT_EQ(LoadUtf8TextFile((dir.path() / "bad.txt").string()), "");
  EXPECT_EQ(LoadUtf8TextFile((dir.path() / "missing.txt").string()), "");
  CodePageGuard guard("WINDOWS-1252");
  EXPECT_EQ(LoadUtf8TextFile((dir.path() / "bom.txt").string()), "caf\xE9");
}

}  // namespace
}  // namespace velmora
