/*
 * Tests helpers for SGML and HTML text. They cover entity decoding that depends on a character-set
 * code from CharsetCode, XML escaping and its inverse, and markup detection. Link-scheme checks,
 * whitespace compaction and comment stripping that spares style and script blocks are covered too.
 * The last test parses a meta refresh content value into delay, position and address.
 */
#include "parsing/sgml_doc_utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/code_tables.h"
#include "parsing/html_doc_utilities.h"

namespace velmora {
namespace {

struct EntityCase {
  std::string text;
  std::string charset;
  std::string expected;
};

// Entities for codes 32 to 127 are decoded only for the character sets these cases accept, and
// names match regardless of case, as "&GT;" and "&Quot;" show. Codes 160 to 255 are decoded for
// every set, as one byte, or as two bytes on a UTF-8 page. Hex forms, four-digit forms, codes
// below 32, codes 128 to 159 and codes above 255 are left as written. A lone "&" or a name without
// ";" is also left as written.
TEST(SgmlDocUtilitiesTest, DecodeEntitiesDependsOnTheCharacterSet) {
  const std::vector<EntityCase> cases = {
      // Codes 32-127 only for the ASCII-compatible sets.
      {"x &amp; y", "utf-8", "x & y"},
      {"x &amp; y", "", "x &amp; y"},
      {"x &amp; y", "big5", "x &amp; y"},
      {"&lt;&GT;&Quot;&apos;", "iso-8859-1", "<>\"'"},
      {"&#65;&#066;", "windows-1252", "AB"},
      {"&#65;", "koi8-r", "&#65;"},
      // 160-255 always, as one byte, or in UTF-8 form on a UTF-8 page.
      {"caf&#233;", "", "caf\xE9"},
      {"caf&#233;", "windows-1252", "caf\xE9"},
      {"caf&#233;", "utf-8", "caf\xC3\xA9"},
      {"&NBSP;&frac12;&egrave;&Egrave;&EGRAVE;", "iso-8859-1", "\xA0\xBD\xE8\xC8\xC8"},
      {"&yuml;&szlig;", "utf-8", "\xC3\xBF\xC3\x9F"},
      // Never: control codes, 128-159, 256 and above, hex, four digits, unknown names.
      {"&#8217;&#x41;&#0065;&#31;&#150;&#;", "utf-8", "&#8217;&#x41;&#0065;&#31;&#150;&#;"},
      {"&bogus; &amp &abcdefg; &&amp;", "utf-8", "&bogus; &amp &abcdefg; &&"},
  };
  for (const EntityCase& c : cases) {
    EXPECT_EQ(TkxSgmlDocUtilities::DecodeEntities(c.text, CharsetCode(c.charset)), c.expected)
        << c.text << " as " << c.charset;
  }
}

TEST(SgmlDocUtilitiesTest, UnescapeXmlUndoesEscapeXml) {
  const std::string text = "a<b> & \"c\" 'd' &amp;lt;";
  // All five characters are escaped, "&" included, so an already escaped "&amp;lt;" becomes
  // "&amp;amp;lt;" and still round-trips.
  const std::string escaped = TkxSgmlDocUtilities::EscapeXml(text);
  EXPECT_EQ(escaped, "a&lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; &amp;amp;lt;");
  EXPECT_EQ(TkxSgmlDocUtilities::UnescapeXml(escaped), text);
  // One level is undone. "&LT;" in capitals and "&lt" without a semicolon stay as they are.
  EXPECT_EQ(TkxSgmlDocUtilities::UnescapeXml("&amp;lt; &LT; &lt"), "&lt; &LT; &lt");
}

TEST(SgmlDocUtilitiesTest, ContainsMarkupLooksForAnyNonTextElement) {
  // "1 < 2" counts because the reader takes "2" as a tag name. A lone ">" or "&" is not markup.
  EXPECT_TRUE(TkxSgmlDocUtilities::ContainsMarkup("1 < 2"));
  EXPECT_TRUE(TkxSgmlDocUtilities::ContainsMarkup("text <!-- c -->"));
  EXPECT_TRUE(TkxSgmlDocUtilities::ContainsMarkup("a</b>"));
  EXPECT_FALSE(TkxSgmlDocUtilities::ContainsMarkup("plain > text & more"));
  EXPECT_FALSE(TkxSgmlDocUtilities::ContainsMarkup(""));
}

TEST(SgmlDocUtilitiesTest, SchemeTests) {
  std::string address;
  // Schemes match regardless of case, with blanks allowed around the string and before the colon.
  // The scheme must begin the string and end at the colon, so "mailtox:" and "/mailto:" fail. The
  // returned address is trimmed.
  EXPECT_TRUE(TkxSgmlDocUtilities::IsMailtoLink("  MailTo : bob@example.org \t", &address));
  EXPECT_EQ(address, "bob@example.org");
  EXPECT_FALSE(TkxSgmlDocUtilities::IsMailtoLink("mailto bob@example.org"));
  EXPECT_FALSE(TkxSgmlDocUtilities::IsMailtoLink("mailtox:bob"));
  EXPECT_FALSE(TkxSgmlDocUtilities::IsMailtoLink("/mailto:bob"));
  EXPECT_TRUE(TkxSgmlDocUtilities::IsNewsLink("NEWS:comp.lang"));
  EXPECT_TRUE(TkxSgmlDocUtilities::IsFtpLink("ftp://host/"));
  EXPECT_TRUE(TkxSgmlDocUtilities::IsFtpLink(" FTPS ://host/"));
  EXPECT_FALSE(TkxSgmlDocUtilities::IsFtpLink("ftpx://host/"));
  EXPECT_TRUE(TkxSgmlDocUtilities::IsTelnetLink("telnet:host"));
  EXPECT_FALSE(TkxSgmlDocUtilities::IsTelnetLink("http://telnet:host"));
}

TEST(SgmlDocUtilitiesTest, CompactWhiteSpaceRunsEachPassOnce) {
  // Runs of tabs become one blank, a doubled line break becomes one, and blanks just inside "<"
  // and ">" are removed.
  EXPECT_EQ(TkxSgmlDocUtilities::CompactWhiteSpace("a\t\tb\r\n\r\n  c < d >"), "a b\r\nc <d>");
  // Each replacement is one pass: four blanks become two, three line breaks two.
  EXPECT_EQ(TkxSgmlDocUtilities::CompactWhiteSpace("a    b\r\r\rc"), "a  b\r\n\r\nc");
}

TEST(SgmlDocUtilitiesTest, StripCommentsKeepsCommentsInStyleAndScript) {
  // Both "<!---->" and the spaced form "< ! -- ... -- >" are removed whole.
  EXPECT_EQ(TkxSgmlDocUtilities::StripComments("a<!--x-->b"), "ab");
  EXPECT_EQ(TkxSgmlDocUtilities::StripComments("a<!---->b< ! -- x\n-- >c<!-- -->d"), "abcd");
  const std::string kept =
      "<STYLE type=\"text/css\"><!-- p {} --></style>"
      "<script><!-- var x = 1; --></Script >";
  // Comments inside style and script blocks survive whatever the tag case is, while the one after
  // them is removed.
  EXPECT_EQ(TkxSgmlDocUtilities::StripComments(kept + "<!-- gone -->x"), kept + "x");
  EXPECT_EQ(TkxSgmlDocUtilities::StripComments("no comments"), "no comments");
  // An unclosed comment is left in place.
  EXPECT_EQ(TkxSgmlDocUtilities::StripComments("<!-- unclosed"), "<!-- unclosed");
}

struct RefreshCase {
  std::string content;
  int delay;
  int position;
  std::string address;
};

TEST(HtmlDocUtilitiesTest, ParseMetaRefresh) {
  // Delay is the leading number, or 0 when the text does not start with one. Position is the
  // one-based offset where the address begins, or 0 when there is none. For "5; URL='page.html'"
  // the quote sits at position 8 and is kept in the address. Blanks around the address and
  // anything after a following ";" are dropped.
  const std::vector<RefreshCase> cases = {
      {"5; URL='page.html'", 5, 8, "'page.html'"},
      {"0;url=a.html", 0, 7, "a.html"},
      {"3; url = x.html ; more", 3, 10, "x.html"},
      {"10", 10, 0, ""},
      {"abcdefg;url=x", 0, 13, "x"},
      {"3;url=", 3, 0, ""},
      {"3;url", 3, 0, ""},
      {"x;Url=y", 0, 7, "y"},
  };
  for (const RefreshCase& c : cases) {
    const TkxMetaRefresh refresh = TkxHtmlDocUtilities::ParseMetaRefresh(c.content);
    EXPECT_EQ(refresh.Delay, c.delay) << c.content;
    EXPECT_EQ(refresh.Position, c.position) << c.content;
    EXPECT_EQ(refresh.Address, c.address) << c.content;
  }
}

}  // namespace
}  // namespace velmora
