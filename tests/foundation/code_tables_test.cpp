/*
 * Checks the name-to-code lookups for charsets, content types and languages, the byte order mark
 * detection and the document kind flags against fixed expected codes. Each lookup is a plain
 * function, so every test is a table of inputs and results with no shared state.
 */
#include "foundation/code_tables.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CodeTables, CharsetCodeParsesOnlyDashSeparatedVariants) {
  // Case is ignored, but only the listed spellings are known: the dashless "utf8", "iso_8859-1"
  // with an underscore, "us" and "x-mac-roman" give 0, while "utf" gives the same code as
  // "utf-16le", and "windows-874" and "windows-1259" both give 18.
  const struct {
    const char* name;
    uint8_t code;
  } cases[] = {
      {"", 0},
      {"UTF-8", 2},
      {"utf8", 0},
      {"utf-16le", 1},
      {"utf", 1},
      {"utf-32", 4},
      {"ISO-8859-1", 8},
      {"iso-8859-9", 16},
      {"iso-8859-10", 17},
      {"ISO-8859-15", 7},
      {"iso_8859-1", 0},
      {"iso-646", 6},
      {"iso-2022-jp", 5},
      {"windows-1250", 19},
      {"windows-1252", 21},
      {"windows-1258", 27},
      {"windows-1259", 18},
      {"windows-874", 18},
      {"koi8-r", 30},
      {"KOI8-U", 29},
      {"koi8", 28},
      {"euc-kr", 32},
      {"euc-jp", 31},
      {"us-ascii", 33},
      {"us", 0},
      {"big5", 34},
      {"Shift_JIS", 35},
      {"macintosh", 36},
      {"x-mac-roman", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CharsetCode(c.name), c.code) << c.name;
}

TEST(CodeTables, NamesRoundTripAndIgnoreTopBit) {
  // Codes 0 and 1 are left out of the round trip; from 2 up each name maps back to its own code.
  for (uint8_t code = 2; code < kCharsetCount; ++code) EXPECT_EQ(CharsetCode(CharsetName(code)), code);
  for (uint8_t code = 2; code < kContentKindCount; ++code) EXPECT_EQ(ContentKindCode(ContentKindName(code)), code);
  for (uint8_t code = 2; code < kLanguageCount; ++code) EXPECT_EQ(LanguageCode(LanguageName(code)), code);
  // Bit 0x80 is masked off before lookup, so 0x80|21 names the same charset as code 21 in the
  // cases above.
  EXPECT_EQ(CharsetName(0x80 | 21), "windows-1252");
  EXPECT_EQ(ContentKindName(0x80 | 5), "text/html");
  EXPECT_EQ(LanguageName(0x80 | 11), "de");
  // A code past the table gives an empty name.
  EXPECT_EQ(CharsetName(120), "");
}

TEST(CodeTables, ContentKindCode) {
  // Matching trims blanks and ignores case; empty or blank text gives 0, while unknown types such
  // as "html" or "image/svg+xml" give 1, the same as "application/octet-stream".
  const struct {
    const char* type;
    uint8_t code;
  } cases[] = {
      {"Text/HTML", 5},
      {" text/css ", 3},
      {"application/octet-stream", 1},
      {"application/octetstream", 12},
      {"image/svg+xml", 1},
      {"", 0},
      {"   ", 0},
      {"html", 1},
      {"video/x-flv", 33},
      {"audio/mpeg", 1},
      {"application/xhtml+xml", 11},
  };
  for (const auto& c : cases) EXPECT_EQ(ContentKindCode(c.type), c.code) << c.type;
  const auto names = ContentKindNames();
  // 32 names, the last being video/x-flv, whose code is 33 above.
  ASSERT_EQ(names.size(), 32u);
  EXPECT_EQ(names.front(), "text/plain");
  EXPECT_EQ(names.back(), "video/x-flv");
}

TEST(CodeTables, LanguageCode) {
  const struct {
    // A region tag with no entry of its own falls back to its language: de-AT gets 11, the code
    // named "de" in the previous test; empty or unknown tags give 1.
    const char* tag;
    uint8_t code;
  } cases[] = {{"EN-GB", 4}, {"en-us", 3}, {"en-au", 2}, {"de-AT", 11}, {"pt-br", 23},
               {"", 1},      {"-x", 1},    {"xx", 1},    {"uk", 26}};
  for (const auto& c : cases) EXPECT_EQ(LanguageCode(c.tag), c.code) << c.tag;
}

TEST(CodeTables, ByteOrderMarkPrefersLongerMarks) {
  const struct {
    // Four bytes are read from the start; FF FE 00 00 is taken as the UTF-32 mark, not as the
    // UTF-16 mark followed by two zero bytes.
    unsigned char bytes[4];
    ByteOrderMark kind;
  } cases[] = {
      {{0xEF, 0xBB, 0xBF, 'a'}, ByteOrderMark::Utf8},     {{0xFF, 0xFE, 0x00, 0x00}, ByteOrderMark::Utf32LE},
      {{0x00, 0x00, 0xFE, 0xFF}, ByteOrderMark::Utf32BE}, {{0xFF, 0xFE, 'a', 0x00}, ByteOrderMark::Utf16LE},
      {{0xFE, 0xFF, 0x00, 'a'}, ByteOrderMark::Utf16BE},  {{'<', 'h', 't', 'm'}, ByteOrderMark::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ByteOrderMarkKind(c.bytes), c.kind);
}

TEST(CodeTables, DocumentKindFlags) {
  // Query and fragment are cut before the extension is read and case does not matter; the bits add
  // up, so xhtml gives 12, which is 8 plus 4, while a dot in a folder name counts for nothing.
  EXPECT_EQ(DocumentKindFlags("page.PHP?x=1", {}, 0), 8u);
  EXPECT_EQ(DocumentKindFlags("a/b.xhtml#top", {}, 0), 12u);
  EXPECT_EQ(DocumentKindFlags("feed.xml", {}, 0), 4u);
  EXPECT_EQ(DocumentKindFlags("x.ini", {}, 0), 2u);
  EXPECT_EQ(DocumentKindFlags("readme.txt", {}, 0), 1u);
  EXPECT_EQ(DocumentKindFlags("dir.d/file", {}, 0), 0u);
  // An extension in the given list yields the passed flags instead of its own, but only on an
  // exact match and only when those flags are nonzero: "htm" does not match page.html, and flags 0
  // leave the usual 8.
  EXPECT_EQ(DocumentKindFlags("page.html", {"html"}, 64), 64u);
  EXPECT_EQ(DocumentKindFlags("page.html", {"html"}, 0), 8u);
  EXPECT_EQ(DocumentKindFlags("page.html", {"htm"}, 64), 8u);
}

}  // namespace
}  // namespace velmora
