/*
 * Replaces numeric and named character references with the bytes of their code, leaving every
 * reference it cannot read or does not replace as written. A numeric reference has one to three
 * decimal digits and a named one has one to six letters or digits; both must end in ";". Codes 160
 * to 255 are always replaced, and codes 32 to 127 only for the charsets DecodesAsciiCodes accepts.
 * For UTF-8 a code of 128 or more becomes a two-byte sequence; otherwise the code is written as
 * one byte.
 */
#include <array>
#include <string_view>

#include "foundation/ascii_text.h"
#include "parsing/sgml_doc_utilities.h"

namespace velmora {

namespace {

struct NamedCode {
  std::string_view name;
  int code;
};

constexpr std::array<NamedCode, 5> kXmlNames = {{{"amp", 38}, {"lt", 60}, {"gt", 62}, {"quot", 34}, {"apos", 39}}};

// HTML's Latin-1 names in code order, from "nbsp" (160) to "yuml" (255).
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
constexpr int kFirstLatin1Code = 160;

constexpr uint8_t kCharsetUtf8 = 2;

// XML names match in any case. Latin-1 names are tried exactly first, so "Agrave" gives 192 and
// "agrave" gives 224; only then in any case, where the earlier entry wins: "AGRAVE" gives 192.
int NamedReferenceCode(std::string_view name) {
  for (const NamedCode& xml : kXmlNames) {
    if (EqualsNoCase(name, xml.name)) return xml.code;
  }
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
    if (name == kLatin1Names[i]) return kFirstLatin1Code + static_cast<int>(i);
  }
  for (std::size_t i = 0; i < kLatin1Names.size(); ++i) {
    if (EqualsNoCase(name, kLatin1Names[i])) return kFirstLatin1Code + static_cast<int>(i);
  }
  return -1;
}

// The ASCII-compatible sets: UTF-8, the ISO-646 and ISO-8859 family, windows-1250 to 1258.
bool DecodesAsciiCodes(uint8_t charset) {
  return charset == kCharsetUtf8 || (charset >= 6 && charset <= 17) || (charset >= 19 && charset <= 27);
}

bool IsReplaced(int code, uint8_t charset) {
  if (code >= 160 && code <= 255) return true;
  return code >= 32 && code <= 127 && DecodesAsciiCodes(charset);
}

// The reference that starts at the "&" at `amp`: its code and the offset after its ";",
// or code -1.
int ReadReference(std::string_view text, std::size_t amp, std::size_t& end) {
  auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  std::size_t i = amp + 1;
  if (at(i) == '#') {
    ++i;
    const std::size_t digits_start = i;
    int code = 0;
    while (IsAsciiDigit(at(i)) && i - digits_start < 4) code = code * 10 + (text[i++] - '0');
    const std::size_t digits = i - digits_start;
    if (digits < 1 || digits > 3 || at(i) != ';') return -1;
    end = i + 1;
    return code;
  }
  const std::size_t name_start = i;
  while (IsAsciiAlnum(at(i)) && i - name_start < 7) ++i;
  const std::size_t length = i - name_start;
  if (length < 1 || length > 6 || at(i) != ';') return -1;
  end = i + 1;
  return NamedReferenceCode(text.substr(name_start, length));
}

}  // namespace

std::string TkxSgmlDocUtilities::DecodeEntities(std::string_view text, uint8_t charset) {
  // The top bit of the charset value is ignored.
  charset &= 0x7F;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
    std::size_t end = 0;
    const int code = ReadReference(text, amp, end);
    // A reference that is skipped stays in the uncopied stretch and is later copied as written.
    if (code < 0 || !IsReplaced(code, charset)) continue;
    out.append(text, copied, amp - copied);
    if (code >= 128 && charset == kCharsetUtf8) {
      // Example: code 233 gives 0xC0|3 = 0xC3 and then 0x80|41 = 0xA9.
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(code));
    }
    copied = end;
    // The loop's amp + 1 then resumes the search right after the ";".
    amp = end - 1;
  }
  // Copies everything after the last replaced reference, or the whole text when nothing was
  // replaced.
  out.append(text, copied);
  return out;
}

}  // namespace velmora
