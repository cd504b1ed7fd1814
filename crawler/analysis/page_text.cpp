#include "crawler/analysis/page_text.h"

#include <algorithm>

#include "foundation/code_tables.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

constexpr uint8_t kCharsetUtf8 = 2;
constexpr uint8_t kCharsetUtf32 = 4;

bool IsUnicode(uint8_t charset) {
  return charset >= kCharsetUtf8 && charset <= kCharsetUtf32;
}

// Text of a file whose character set nobody declared (style sheets and scripts served
// without one) is taken as UTF-8 when it is valid UTF-8, else as Latin-1.
bool ReadsAsCodePage(std::string_view text, uint8_t charset) {
  return IsUnicode(charset) || (charset == 0 && SystemCodePageIsUtf8() && IsValidUtf8(text));
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string PageTextToCodePage(std::string_view text, uint8_t charset) {
  if (IsAscii(text) || ReadsAsCodePage(text, charset)) return std::string(text);
  std::string utf8 = ToUtf8(text, CharsetName(charset));
  return SystemCodePageIsUtf8() ? utf8 : Utf8ToCodePage(utf8);
}

std::string_view PageTextInCodePage(std::string_view text, uint8_t charset, std::string& storage) {
  if (IsAscii(text) || ReadsAsCodePage(text, charset)) return text;
  storage = PageTextToCodePage(text, charset);
  return storage;
}

std::string PageTextToUtf8(std::string_view text, uint8_t charset) {
  if (IsAscii(text)) return std::string(text);
  if (ReadsAsCodePage(text, charset)) return CodePageToUtf8(text);
  return ToUtf8(text, CharsetName(charset));
}

uint8_t DecodingCharset(uint8_t charset) {
  return IsUnicode(charset) ? kCharsetUtf8 : charset;
}

}  // namespace velmora
