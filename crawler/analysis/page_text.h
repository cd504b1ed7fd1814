#pragma once

// Conversions of text taken from a page. The analysed text of a page in a Unicode
// character set is already in the code page; any other page keeps its own bytes, which
// are converted here once they leave the page (addresses before cleaning, texts stored
// on the record). Charset code 0 means not declared: valid UTF-8 then counts as UTF-8,
// anything else as Latin-1.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// A text of a page whose character-set code is `charset`, in the code page.
std::string PageTextToCodePage(std::string_view text, uint8_t charset);
// The same without a copy where none is needed: `text` itself when it reads so already,
// else its conversion, kept in `storage`.
std::string_view PageTextInCodePage(std::string_view text, uint8_t charset, std::string& storage);
// The same text as UTF-8 (always valid UTF-8).
std::string PageTextToUtf8(std::string_view text, uint8_t charset);
// The character set in which character references are decoded into the analysed text:
// the page's own, or UTF-8 for any Unicode page (its text is already converted).
uint8_t DecodingCharset(uint8_t charset);

}  // namespace velmora
