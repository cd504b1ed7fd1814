/*
 * Checks how fetched bytes become text in the program's code page and which content and charset
 * kinds are reported, across byte-order marks, announced charsets, meta tags read from the page
 * head and sniffing of undeclared bytes. Each table case goes through both the copying call and
 * the view-returning call, which must agree, and the view must not copy content that already is
 * the text. A separate test switches the system code page to a single-byte one to see a UTF-8 page
 * converted.
 */
#include <gtest/gtest.h>

#include <string>

#include "crawler/fetch/content_text.h"
#include "foundation/text_mode.h"

namespace velmora {
namespace {

using namespace std::string_literals;

constexpr uint8_t kUnknownKind = 1;  // content kind after a reset: nothing announced
constexpr uint8_t kHtml = 5;
constexpr uint8_t kXhtml = 11;
constexpr uint8_t kTextXml = 6;
constexpr uint8_t kUtf8 = 2;
constexpr uint8_t kUtf16 = 3;
constexpr uint8_t kUtf32 = 4;
constexpr uint8_t kLatin1 = 8;
constexpr uint8_t kLatin2 = 9;
constexpr uint8_t kWindows1252 = 21;

// announced holds the kinds known before decoding, with a charset of 0 meaning none was announced;
// result holds the kinds expected back.
struct DecodeCase {
  const char* name;
  std::string content;
  const char* extension;
  TkxContentTextKinds announced;
  std::string text;  // expected, in the (UTF-8) code page
  TkxContentTextKinds result;
};

// The cases also show that an announced content kind beats a meta's, that text announced as UTF-8
// keeps invalid bytes, that zero bytes become spaces and that empty content reports UTF-8.
class DecodeContentTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeContentTextTest, DecodesAndReportsKinds) {
  const DecodeCase& c = GetParam();
  // Prefilled so the check shows the call replaces the text rather than appending to it.
  std::string text = "left over from the previous page";
  const TkxContentTextKinds kinds = DecodeContentText(c.content, c.extension, c.announced, text);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(kinds.ContentKind, c.result.ContentKind);
  EXPECT_EQ(kinds.CharsetKind, c.result.CharsetKind);
  // The variant without a copy reads alike, and hands out the content itself where it is
  // the text.
  std::string storage;
  std::string_view view;
  // view may point into content or into storage; when the text equals non-empty content it must be
  // the content itself.
  DecodeContentText(c.content, c.extension, c.announced, storage, view);
  EXPECT_EQ(view, c.text);
  // Empty content is skipped, since an empty view's data pointer says nothing about copying.
  if (c.text == c.content && !c.content.empty()) {
    EXPECT_EQ(view.data(), c.content.data()) << "copied";
  }
}

// Declares ISO-8859-1 in the head; prefixed to cases where UTF-8 bytes or a UTF-8 mark override
// it.
const std::string kMetaLatin1 =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";

// Precedence shown by the cases: a UTF-8, UTF-16 or UTF-32 byte-order mark wins and is dropped;
// then a charset announced in the headers; then the first declaring meta tag in the head; then
// sniffing, where valid UTF-8 or ASCII gives UTF-8 and other bytes Windows-1252. A Latin-1 label
// over valid non-ASCII UTF-8 becomes UTF-8, other labels are kept, XML kinds default to UTF-8, a
// meta naming a wide charset without a mark is ignored, and with css neither a UTF-16 mark nor a
// meta is read. Instances are named by their name field.
INSTANTIATE_TEST_SUITE_P(
    Charsets, DecodeContentTextTest,
    ::testing::Values(
        DecodeCase{"AnnouncedUtf8", "caf\xC3\xA9", "html", {kHtml, kUtf8}, "caf\xC3\xA9", {kHtml, kUtf8}},
        DecodeCase{"UndeclaredInvalidUtf8IsWindows1252",
                   "caf\xE9",
                   "html",
                   {kUnknownKind, 0},
                   "caf\xE9",
                   {kUnknownKind, kWindows1252}},
        DecodeCase{"UndeclaredValidUtf8IsUtf8",
                   "<p>Gr\xC3\xB6\xC3\x9F"
                   "e</p>",
                   "html",
                   {kHtml, 0},
                   "<p>Gr\xC3\xB6\xC3\x9F"
                   "e</p>",
                   {kHtml, kUtf8}},
        DecodeCase{
            "UndeclaredAsciiIsUtf8", "<p>plain</p>", "", {kUnknownKind, 0}, "<p>plain</p>", {kUnknownKind, kUtf8}},
        DecodeCase{"UndeclaredStyleSheetSniffedAlike", "p{}\xE9", "css", {3, 0}, "p{}\xE9", {3, kWindows1252}},
        DecodeCase{
            "HeaderLatin1OverUtf8BytesIsUtf8", "caf\xC3\xA9", "html", {kHtml, kLatin1}, "caf\xC3\xA9", {kHtml, kUtf8}},
        DecodeCase{"MetaLatin1OverUtf8BytesIsUtf8",
                   kMetaLatin1 + "caf\xC3\xA9",
                   "html",
                   {kUnknownKind, 0},
                   kMetaLatin1 + "caf\xC3\xA9",
                   {kHtml, kUtf8}},
        DecodeCase{"HeaderLatin1OverLatin1Bytes", "caf\xE9", "html", {kHtml, kLatin1}, "caf\xE9", {kHtml, kLatin1}},
        DecodeCase{"HeaderLatin1OverAsciiKept", "cafe", "html", {kHtml, kLatin1}, "cafe", {kHtml, kLatin1}},
        DecodeCase{
            "HeaderOtherCharsetOverUtf8BytesKept", "\xC3\xA9", "html", {kHtml, kLatin2}, "\xC3\xA9", {kHtml, kLatin2}},
        DecodeCase{"XmlContentDefaultsToUtf8", "<a/>", "xml", {kTextXml, 0}, "<a/>", {kTextXml, kUtf8}},
        DecodeCase{"Utf8MarkBeatsMetaAndHeader",
                   "\xEF\xBB\xBF" + kMetaLatin1 + "\xC3\xA9",
                   "htm",
                   {kHtml, kLatin1},
                   kMetaLatin1 + "\xC3\xA9",
                   {kHtml, kUtf8}},
        DecodeCase{"Utf16LittleEndianMark",
                   "\xFF\xFE<\0a\0\xE9\0"s,
                   "",
                   {kUnknownKind, 0},
                   "<a\xC3\xA9",
                   {kUnknownKind, kUtf16}},
        DecodeCase{"Utf16BigEndianMark", "\xFE\xFF\0<\0a"s, "php", {kHtml, 0}, "<a", {kHtml, kUtf16}},
        DecodeCase{"Utf32LittleEndianMark", "\xFF\xFE\0\0<\0\0\0"s, "html", {kHtml, 0}, "<", {kHtml, kUtf32}},
        DecodeCase{"MetaHttpEquivGivesKindAndCharset",
                   "<meta http-equiv=\" CONTENT-type \" content=\"text/html; Charset=Windows-1252\">\x80",
                   "asp",
                   {kUnknownKind, 0},
                   "<meta http-equiv=\" CONTENT-type \" content=\"text/html; Charset=Windows-1252\">\x80",
                   {kHtml, kWindows1252}},
        DecodeCase{"Html5MetaCharset",
                   "<head><meta charset=\"utf-8\"><title>\xC3\xA9</title>",
                   "",
                   {kUnknownKind, 0},
                   "<head><meta charset=\"utf-8\"><title>\xC3\xA9</title>",
                   {kUnknownKind, kUtf8}},
        DecodeCase{"MetaWideCharsetWithoutMarkIgnored",
                   "<meta charset=utf-16><p>x\xE9",
                   "html",
                   {kHtml, 0},
                   "<meta charset=utf-16><p>x\xE9",
                   {kHtml, kWindows1252}},
        DecodeCase{"HeaderCharsetBeatsMeta",
                   "<meta charset=utf-8>",
                   "html",
                   {kHtml, kLatin2},
                   "<meta charset=utf-8>",
                   {kHtml, kLatin2}},
        DecodeCase{"AnnouncedContentKindBeatsMeta",
                   "<meta http-equiv=content-type content=\"application/xhtml+xml\">",
                   "html",
                   {kHtml, kUtf8},
                   "<meta http-equiv=content-type content=\"application/xhtml+xml\">",
                   {kHtml, kUtf8}},
        DecodeCase{"MetaXmlKindMakesDefaultUtf8",
                   "<meta http-equiv=content-type content=\"application/xhtml+xml\">\xC3\xA9",
                   "",
                   {kUnknownKind, 0},
                   "<meta http-equiv=content-type content=\"application/xhtml+xml\">\xC3\xA9",
                   {kXhtml, kUtf8}},
        DecodeCase{"MetaInBodyNotRead",
                   "<head></head><body><meta charset=utf-8>\xE9",
                   "html",
                   {kUnknownKind, 0},
                   "<head></head><body><meta charset=utf-8>\xE9",
                   {kUnknownKind, kWindows1252}},
        DecodeCase{"FirstDeclaringMetaWins",
                   "<meta name=x><meta charset=utf-8><meta charset=iso-8859-2>",
                   "html",
                   {kUnknownKind, 0},
                   "<meta name=x><meta charset=utf-8><meta charset=iso-8859-2>",
                   {kUnknownKind, kUtf8}},
        DecodeCase{"OtherExtensionsNotSearched",
                   "\xFE\xFF<meta charset=utf-8>",
                   "css",
                   {kUnknownKind, 0},
                   "\xFE\xFF<meta charset=utf-8>",
                   {kUnknownKind, kWindows1252}},
        DecodeCase{"Utf8MarkSkippedForAnyExtension", "\xEF\xBB\xBFp{}", "css", {3, kUtf8}, "p{}", {3, kUtf8}},
        DecodeCase{"InvalidUtf8KeepsBytes", "caf\xE9", "html", {kHtml, kUtf8}, "caf\xE9", {kHtml, kUtf8}},
        DecodeCase{"ZeroBytesBecomeSpaces", "a\0b\0"s, "txt", {2, 0}, "a b ", {2, kUtf8}},
        DecodeCase{"EmptyContent", "", "html", {kUnknownKind, 0}, "", {kUnknownKind, kUtf8}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The code page is switched to WINDOWS-1252 only around the call and restored before the checks,
// so later tests run under the saved one.
TEST(DecodeContentTextCodePage, Utf8PageBecomesSingleByteCodePageText) {
  const std::string saved = SystemCodePage();
  SetSystemCodePage("WINDOWS-1252");
  std::string text;
  const TkxContentTextKinds kinds =
      DecodeContentText("<meta charset=utf-8>caf\xC3\xA9", "html", {kUnknownKind, 0}, text);
  SetSystemCodePage(saved);
  // The UTF-8 é (C3 A9) becomes the single byte E9, while the reported charset kind stays that of
  // the page, UTF-8.
  EXPECT_EQ(text, "<meta charset=utf-8>caf\xE9");
  EXPECT_EQ(kinds.CharsetKind, kUtf8);
}

}  // namespace
}  // namespace velmora
