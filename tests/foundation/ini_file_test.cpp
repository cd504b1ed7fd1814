/*
 * Checks the INI reader and writer: value escaping, parsing of sections, keys and line endings,
 * typed reads with fallbacks, tidy output order, numbered lists, key deletion, and saving and
 * loading on disk. Text goes in through Parse or LoadFromFile, is read and changed through the
 * Read and Write calls, and comes out through ToText or SaveToFile. Escaping is a separate pair of
 * functions that the caller applies to values around WriteString and ReadString.
 */
#include "foundation/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace velmora {
namespace {

using namespace std::string_literals;

// A raw value and its escaped form; each case is checked in both directions.
struct EscapeCase {
  std::string plain;
  std::string escaped;
};

TEST(IniEscapeTest, EscapesAndRoundTrips) {
  // &, < and > become entities first, so a literal "<NL>" cannot be read back as a line break;
  // CRLF becomes <NL>, a lone CR, LF or NUL becomes a numbered code, and only the first leading
  // blank or tab is coded, which keeps the parser from trimming the value.
  const EscapeCase cases[] = {
      {"plain", "plain"},
      {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"line1\r\nline2", "line1<NL>line2"},
      {"cr\ronly", "cr<#13>only"},
      {"lf\nonly", "lf<#10>only"},
      {"nul\0byte"s, "nul<#0>byte"},
      {" leading blank ", "<#32>leading blank "},
      {"\tleading tab", "<#9>leading tab"},
      {"  two blanks", "<#32> two blanks"},
      {"\r\n\r\n\n\r", "<NL><NL><#10><#13>"},
      // Texts that look like escapes must come back unchanged.
      {"&lt;NL&gt; and &amp;", "&amp;lt;NL&amp;gt; and &amp;amp;"},
      {"<NL><#32>", "&lt;NL&gt;&lt;#32&gt;"},
      {"", ""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(IniEscapeValue(c.plain), c.escaped) << c.escaped;
    EXPECT_EQ(IniUnescapeValue(c.escaped), c.plain) << c.escaped;
  }
}

TEST(IniEscapeTest, EveryByteSurvivesAnIniLine) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // The leading tab exercises the leading-blank rule, and every byte value appears twice.
  std::string value = "\t" + all + all;
  IniFile file;
  file.WriteString("S", "K", IniEscapeValue(value));
  IniFile reread = IniFile::Parse(file.ToText());
  EXPECT_EQ(IniUnescapeValue(reread.ReadString("S", "K", "")), value);
}

TEST(IniFileTest, ParsesSectionsKeysAndLineEndings) {
  IniFile file = IniFile::Parse(
      "ignored=before any section\r\n"
      "[Misc]\r\n"
      "  Key = value with trailing blank \r\n"
      "; comment=line\n"
      "no equals sign\n"
      "Empty=\r"
      "Dup=first\n"
      "dup=second\n"
      "\n"
      "  [ Other ]  \n"
      "Eq=a=b");
  // Lines before the first section, comment lines and lines without '=' are dropped; a lone CR
  // also ends a line, and blanks around and inside the brackets are trimmed.
  EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"Misc", "Other"}));
  // Section and key lookups ignore case; the value loses its leading blanks and the CR but keeps
  // its trailing blank.
  EXPECT_EQ(file.ReadString("misc", "KEY", "x"), "value with trailing blank ");
  EXPECT_EQ(file.ReadString("Misc", "Empty", "x"), "");
  EXPECT_TRUE(file.ValueExists("Misc", "Empty"));
  // Of keys differing only in case, the first one read wins.
  EXPECT_EQ(file.ReadString("Misc", "Dup", ""), "first");
  EXPECT_FALSE(file.ValueExists("Misc", "; comment"));
  EXPECT_FALSE(file.ValueExists("Misc", "ignored"));
  // Only the first '=' splits the key from the value.
  EXPECT_EQ(file.ReadString("Other", "Eq", ""), "a=b");
  EXPECT_EQ(file.ReadString("Missing", "Eq", "def"), "def");
}

TEST(IniFileTest, AUtf8ByteOrderMarkIsNoPartOfTheFirstLine) {
  // The three leading bytes are skipped, so the section name starts cleanly.
  const IniFile file = IniFile::Parse("\xEF\xBB\xBF[Scanner]\nRootPath=http://a/\n");
  EXPECT_EQ(file.SectionNames(), (std::vector<std::string>{"Scanner"}));
  EXPECT_EQ(file.ReadString("Scanner", "RootPath", ""), "http://a/");
}

TEST(IniFileTest, TypedReadsFallBackOnUnreadableValues) {
  IniFile file =
      IniFile::Parse("[S]\nI= 42 \nNeg=-7\nBad=4x\nT=5\nF=0\nWord=true\nD=2024-02-29T13:04:05+01:00\nDX=junk\n");
  EXPECT_EQ(file.ReadInteger("S", "I", 1), 42);
  EXPECT_EQ(file.ReadInteger("S", "Neg", 1), -7);
  EXPECT_EQ(file.ReadInteger("S", "Bad", 9), 9);
  EXPECT_EQ(file.ReadInteger("S", "Missing", 9), 9);
  EXPECT_TRUE(file.ReadBool("S", "T", false));
  EXPECT_FALSE(file.ReadBool("S", "F", true));
  // Only numbers are read as booleans, so "true" gives back whichever default is passed.
  EXPECT_TRUE(file.ReadBool("S", "Word", true));
  EXPECT_FALSE(file.ReadBool("S", "Word", false));
  EXPECT_EQ(DateTimeToFileText(file.ReadDateTime("S", "D", 0)), "2024-02-29 13:04:05");
  // An unreadable date gives 0 rather than the default; only a key that is not there gives the
  // default.
  EXPECT_EQ(file.ReadDateTime("S", "DX", 123), 0);
  EXPECT_EQ(file.ReadDateTime("S", "Missing", 123), 123);
}

TEST(IniFileTest, WritesTidyTextInFirstWrittenOrder) {
  IniFile file = IniFile::Parse("\n\n[B]\n\n\nx=1\n\n[A]\ny=2\n\n\n");
  file.WriteInteger("C", "n", 3);
  file.WriteBool("a", "z", true);
  file.WriteString("B", "X", "changed");
  // Blank lines are dropped and one blank line separates sections; "a" and "X" hit the existing A
  // and x, which keep their first spelling; a new section goes last; true is written as 1.
  EXPECT_EQ(file.ToText(), "[B]\nx=changed\n\n[A]\ny=2\nz=1\n\n[C]\nn=3\n");
}

TEST(IniFileTest, LineBreaksInAValueCannotForgeEntries) {
  IniFile file;
  file.WriteString("S", "Path", "/a\n[Evil]\r\nKey=1");
  IniFile reread = IniFile::Parse(file.ToText());
  EXPECT_EQ(reread.SectionNames(), std::vector<std::string>{"S"});
  // Without escaping, each CR and LF of a value is written as a space, so "\r\n" becomes two
  // spaces and no new section appears.
  EXPECT_EQ(reread.ReadString("S", "Path", ""), "/a [Evil]  Key=1");
}

TEST(IniFileTest, ListsAreNumberedSections) {
  IniFile file;
  file.WriteList("L", {"a", "b", "c"});
  file.WriteString("After", "k", "v");
  file.WriteList("L", {"only"});
  // Writing a list again removes its old section and adds the new one last, after [After].
  EXPECT_EQ(file.ToText(), "[After]\nk=v\n\n[L]\n1=only\n");
  file.WriteList("L", {});
  EXPECT_FALSE(file.SectionExists("L"));

  IniFile gap = IniFile::Parse("[L]\n1=a\n2=b\n4=d\n");
  // Reading stops at the first number not present, so 4 is never reached, and a list without 1 is
  // empty.
  EXPECT_EQ(gap.ReadList("L"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(IniFile::Parse("[L]\n2=b\n").ReadList("L").empty());
}

TEST(IniFileTest, DeleteKeyKeepsLookupsRight) {
  IniFile file = IniFile::Parse("[S]\na=1\nb=2\nc=3\n");
  // Names match regardless of case, and the later keys stay reachable and in order.
  file.DeleteKey("s", "B");
  EXPECT_FALSE(file.ValueExists("S", "b"));
  EXPECT_EQ(file.ReadString("S", "c", ""), "3");
  EXPECT_EQ(file.KeyNames("S"), (std::vector<std::string>{"a", "c"}));
}

TEST(IniFileTest, SavesAtomicallyAndReloads) {
  test::TempDir dir;
  auto path = dir.path() / "f.ini";
  IniFile file;
  file.WriteString("S", "k", "v");
  ASSERT_TRUE(file.SaveToFile(path, 0600));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mode passed to SaveToFile is applied to the written file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  IniFile again;
  ASSERT_TRUE(again.LoadFromFile(path));
  EXPECT_EQ(again.ToText(), file.ToText());
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  EXPECT_FALSE(file.SaveToFile(dir.path() / "missing-folder" / "f.ini"));
  EXPECT_FALSE(again.LoadFromFile(dir.path() / "nothing.ini"));
  // A failed load leaves the object empty, dropping what it held before.
  EXPECT_TRUE(again.SectionNames().empty());
}

}  // namespace
}  // namespace velmora
