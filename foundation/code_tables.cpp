/*
 * Maps character set names, MIME types and language tags to the one-byte codes the address records
 * store, and maps codes back by indexing fixed name tables. In each name table a code is its own
 * index, so the parsers and the tables must change together. Parsing lowers the input and splits
 * it at dashes or at the slash before matching. The file also sorts addresses by extension into
 * kind flags and reads UTF-8 text files into the code page. It keeps the page and XML extension
 * lists, built once from comma-separated text.
 */
#include "foundation/code_tables.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"

namespace velmora {
namespace {

// The index is the charset code, and 0 is the empty name. Each family entry, such as "utf" or
// "iso-8859", comes before its listed variants; CharsetCode returns the family code when the
// variant is not listed.
constexpr std::array<std::string_view, kCharsetCount> kCharsetNames = {"",
                                                                       "utf",
                                                                       "utf-8",
                                                                       "utf-16",
                                                                       "utf-32",
                                                                       "iso",
                                                                       "iso-646",
                                                                       "iso-8859",
                                                                       "iso-8859-1",
                                                                       "iso-8859-2",
                                                                       "iso-8859-3",
                                                                       "iso-8859-4",
                                                                       "iso-8859-5",
                                                                       "iso-8859-6",
                                                                       "iso-8859-7",
                                                                       "iso-8859-8",
                                                                       "iso-8859-9",
                                                                       "iso-8859-10",
                                                                       "windows",
                                                                       "windows-1250",
                                                                       "windows-1251",
                                                                       "windows-1252",
                                                                       "windows-1253",
                                                                       "windows-1254",
                                                                       "windows-1255",
                                                                       "windows-1256",
                                                                       "windows-1257",
                                                                       "windows-1258",
                                                                       "koi8",
                                                                       "koi8-u",
                                                                       "koi8-r",
                                                                       "euc",
                                                                       "euc-kr",
                                                                       "us-ascii",
                                                                       "big5",
                                                                       "shift_jis",
                                                                       "macintosh"};

// The index is the content kind code. 0 is empty, and 1 is the placeholder that ContentKindCode
// returns for any type it does not list; ContentKindNames leaves both out.
constexpr std::array<std::string_view, kContentKindCount> kContentKindNames = {"",
                                                                               "application/x-quorrel-unknown",
                                                                               "text/plain",
                                                                               "text/css",
                                                                               "text/javascript",
                                                                               "text/html",
                                                                               "text/xml",
                                                                               "text/sgml",
                                                                               "text/vnd.wap.wmlscript",
                                                                               "text/vnd.wap.wml",
                                                                               "application/xml",
                                                                               "application/xhtml+xml",
                                                                               "application/octetstream",
                                                                               "application/javascript",
                                                                               "application/x-javascript",
                                                                               "application/vnd.wap.wmlscriptc",
                                                                               "application/vnd.wap.wmlc",
                                                                               "application/vnd.ms-powerpoint",
                                                                               "application/vnd.ms-excel",
                                                                               "application/msword",
                                                                               "application/rtf",
                                                                               "application/postscript",
                                                                               "application/pdf",
                                                                               "application/zip",
                                                                               "application/x-shockwave-flash",
                                                                               "image/tiff",
                                                                               "image/png",
                                                                               "image/gif",
                                                                               "image/jpeg",
                                                                               "image/vnd.wap.wbmp",
                                                                               "video/mpeg",
                                                                               "video/quicktime",
                                                                               "video/msvideo",
                                                                               "video/x-flv"};

// The index is the language code. 0 (not determined) and 1 (unknown) both have empty names; 2 to 4
// are the English variants, which LanguageCode handles before it searches from 5.
constexpr std::array<std::string_view, kLanguageCount> kLanguageNames = {
    "",   "",   "en", "en-us", "en-gb", "nl", "da", "no", "sv", "fi", "fr", "de", "he", "it",
    "pl", "es", "ar", "tr",    "zh",    "ja", "ko", "th", "ur", "pt", "ru", "sr", "uk"};

// Splits at "-" into at most three parts; the third keeps any further "-".
std::array<std::string_view, 3> SplitDash(std::string_view text) {
  // After two dashes the rest goes whole into the third part: "iso-8859-1" gives "iso", "8859",
  // "1", and "a-b-c-d" gives "a", "b", "c-d". With fewer dashes the later parts stay empty.
  std::array<std::string_view, 3> parts{};
  for (int i = 0; i < 2; ++i) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
      parts[i] = text;
      return parts;
    }
    parts[i] = text.substr(0, dash);
    text.remove_prefix(dash + 1);
  }
  parts[2] = text;
  return parts;
}

struct SubtypeCode {
  std::string_view subtype;
  uint8_t code;
};

uint8_t FindSubtype(std::initializer_list<SubtypeCode> table, std::string_view subtype) {
  for (const SubtypeCode& entry : table)
    if (entry.subtype == subtype) return entry.code;
  // An unlisted subtype gets 1, the same unknown code as an unlisted type.
  return 1;
}

// Empty parts are kept. "a,,b" gives three parts, an empty text gives one empty part, and a
// trailing comma adds an empty last part, because the loop runs once more when start equals the
// size.
std::vector<std::string> SplitComma(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    parts.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

bool Contains(const std::vector<std::string>& list, std::string_view item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string_view CharsetName(uint8_t code) {
  // The top bit is masked off, so a code of 128 or more names the same charset as that code minus
  // 128; codes 37 to 127 give an empty name.
  code &= 0x7F;
  return code < kCharsetCount ? kCharsetNames[code] : std::string_view{};
}

uint8_t CharsetCode(std::string_view name) {
  if (name.empty()) return 0;
  // Matching is done on the lowered name, so "UTF-8" and "utf-8" both give 2. A name outside every
  // family gives 0, the same as an empty name.
  const std::string lower = LowerCase(name);
  const auto [first, second, third] = SplitDash(lower);
  if (first == "utf") {
    if (second == "8") return 2;
    if (second == "16") return 3;
    if (second == "32") return 4;
    return 1;
  }
  if (first == "iso") {
    if (second == "646") return 6;
    if (second != "8859") return 5;
    // A single digit 1 to 9 maps to codes 8 to 16 in order, so "iso-8859-1" gives 8 and
    // "iso-8859-9" gives 16. "10" has its own code, 17, and anything else gets the family code 7.
    if (third.size() == 1 && third[0] >= '1' && third[0] <= '9') return static_cast<uint8_t>(8 + third[0] - '1');
    if (third == "10") return 17;
    return 7;
  }
  if (first == "windows") {
    // Only "1250" to "1258" have their own codes, 19 to 27, so "windows-1252" gives 21; other
    // windows names get the family code 18.
    if (second.size() == 4 && second.substr(0, 3) == "125" && second[3] >= '0' && second[3] <= '8')
      return static_cast<uint8_t>(19 + second[3] - '0');
    return 18;
  }
  if (first == "koi8") return second == "r" ? 30 : (second == "u" ? 29 : 28);
  if (first == "euc") return second == "kr" ? 32 : 31;
  // "us" has no family code: without "ascii" after it, it gives 0.
  if (first == "us") return second == "ascii" ? 33 : 0;
  // Only the first part is checked here, so "big5-hkscs" still gives 34.
  if (first == "big5") return 34;
  if (first == "shift_jis") return 35;
  if (first == "macintosh") return 36;
  return 0;
}

std::string_view ContentKindName(uint8_t code) {
  // Masked like CharsetName; codes 34 to 127 give an empty name.
  code &= 0x7F;
  return code < kContentKindCount ? kContentKindNames[code] : std::string_view{};
}

uint8_t ContentKindCode(std::string_view mime_type) {
  // Blanks and line ends around the type are trimmed and letters lowered before the split at the
  // first slash. The subtype is everything after the slash, so "text/html; charset=utf-8" does not
  // match "html" and gives 1.
  const std::string lower = LowerCase(TrimSpaceTabCrLf(mime_type));
  if (lower.empty()) return 0;
  const std::size_t slash = lower.find('/');
  const std::string_view whole(lower);
  const std::string_view type = slash == std::string::npos ? std::string_view{} : whole.substr(0, slash);
  // Without a slash the type is empty and the whole text becomes the subtype, which matches no
  // type below and gives 1.
  const std::string_view subtype = slash == std::string::npos ? whole : whole.substr(slash + 1);
  // Each table is searched for an exact subtype. The codes follow the order of kContentKindNames,
  // not the order of the entries here.
  if (type == "text")
    return FindSubtype({{"plain", 2},
                        {"html", 5},
                        {"xml", 6},
                        {"sgml", 7},
                        {"css", 3},
                        {"javascript", 4},
                        {"vnd.wap.wmlscript", 8},
                        {"vnd.wap.wml", 9}},
                       subtype);
  if (type == "application")
    return FindSubtype({{"xml", 10},
                        {"xhtml+xml", 11},
                        {"octetstream", 12},
                        {"javascript", 13},
                        {"x-javascript", 14},
                        {"vnd.wap.wmlscriptc", 15},
                        {"vnd.wap.wmlc", 16},
                        {"vnd.ms-powerpoint", 17},
                        {"vnd.ms-excel", 18},
                        {"msword", 19},
                        {"rtf", 20},
                        {"postscript", 21},
                        {"pdf", 22},
                        {"zip", 23},
                        {"x-shockwave-flash", 24}},
                       subtype);
  if (type == "image")
    return FindSubtype({{"tiff", 25}, {"png", 26}, {"gif", 27}, {"jpeg", 28}, {"vnd.wap.wbmp", 29}}, subtype);
  if (type == "video") return FindSubtype({{"mpeg", 30}, {"quicktime", 31}, {"msvideo", 32}, {"x-flv", 33}}, subtype);
  return 1;
}

std::vector<std::string> ContentKindNames() {
  // Codes 0 and 1 are skipped, so position i in the result is code i + 2.
  return {kContentKindNames.begin() + 2, kContentKindNames.end()};
}

std::string_view LanguageName(uint8_t code) {
  // Masked like CharsetName. Codes 0 and 1 both give an empty name, so the name does not tell them
  // apart.
  code &= 0x7F;
  return code < kLanguageCount ? kLanguageNames[code] : std::string_view{};
}

uint8_t LanguageCode(std::string_view tag) {
  const std::string lower = LowerCase(tag);
  const auto [first, second, third] = SplitDash(lower);
  // An empty tag, or one that starts with a dash, leaves the first part empty and gives 1; this
  // function never returns 0.
  if (first.empty()) return 1;
  // English is split by region: "en-US" gives 3, "en-GB" gives 4, and "en" or any other region
  // gives 2.
  if (first == "en") return second == "us" ? 3 : (second == "gb" ? 4 : 2);
  // Other languages match on the first part alone, so "pt-br" gives 23, the same as "pt". The
  // search starts at 5 to skip the empty entries and the English ones.
  for (uint8_t code = 5; code < kLanguageCount; ++code)
    if (kLanguageNames[code] == first) return code;
  return 1;
}

ByteOrderMark ByteOrderMarkKind(const unsigned char* b) {
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return ByteOrderMark::Utf8;
  // The four-byte UTF-32 little-endian mark is tested before the UTF-16 one because both start
  // with FF FE.
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0x00 && b[3] == 0x00) return ByteOrderMark::Utf32LE;
  if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) return ByteOrderMark::Utf32BE;
  if (b[0] == 0xFF && b[1] == 0xFE) return ByteOrderMark::Utf16LE;
  if (b[0] == 0xFE && b[1] == 0xFF) return ByteOrderMark::Utf16BE;
  return ByteOrderMark::None;
}

uint32_t DocumentKindFlags(std::string_view address, const std::vector<std::string>& known_extensions,
                           uint32_t default_flags) {
  // Cuts the address before its first "#", then before the first "?" and then the first "@" in
  // what is left. A missing mark leaves the text whole, because substr up to npos keeps
  // everything.
  for (char cut : {'#', '?', '@'}) address = address.substr(0, address.find(cut));
  const std::size_t dot = FindLastOfSet(address, "./\\");
  std::string extension;
  if (dot != std::string_view::npos && address[dot] == '.') extension = LowerCase(address.substr(dot + 1));
  // An address without an extension looks up the empty string, so the defaults apply to it only
  // when the list holds an empty entry.
  if (default_flags != 0 && Contains(known_extensions, extension)) return default_flags;
  uint32_t flags = 0;
  // The flags add up: "xhtml" is in both lists and gives 12, "html" gives 8, and an unknown
  // extension gives 0.
  if (IsPageExtension(extension)) flags += 8;
  if (IsXmlExtension(extension)) flags += 4;
  if (extension == "ini") flags += 2;
  if (extension == "txt") flags += 1;
  return flags;
}

std::string LoadUtf8TextFile(const std::string& path) {
  // The file is read in binary mode so its bytes reach the UTF-8 check unchanged; a file that
  // cannot be opened gives an empty text.
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The UTF-8 byte-order mark is removed before the check and the conversion, so it never reaches
  // the result.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (!IsValidUtf8(bytes)) return {};
  return Utf8ToCodePage(bytes);
}

// The cached lists below are split from these texts, so editing them changes what
// DocumentKindFlags flags; "xhtml" is in both.
std::string_view PageExtensionsText() {
  return "htm,html,xhtml,shtm,shtml,jhtml,phtml,mhtml,php,php3,asp,aspx,ascx,cfm,jsp,pl,mvc";
}

std::string_view XmlExtensionsText() {
  return "xml,xhtml";
}

const std::vector<std::string>& PageExtensions() {
  // Built on the first call; C++ runs this initialisation once even when threads call at the same
  // time, and every later call returns the same list.
  static const std::vector<std::string> list = SplitComma(PageExtensionsText());
  return list;
}

const std::vector<std::string>& XmlExtensions() {
  static const std::vector<std::string> list = SplitComma(XmlExtensionsText());
  return list;
}

// The match is exact, so the extension must already be lowered and come without its dot.
bool IsPageExtension(std::string_view lower_extension) {
  return Contains(PageExtensions(), lower_extension);
}

bool IsXmlExtension(std::string_view lower_extension) {
  return Contains(XmlExtensions(), lower_extension);
}

}  // namespace velmora
