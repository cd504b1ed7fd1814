#pragma once

// ASCII character classes of the document reader; every byte >= 128 is in none of them.

#include <array>
#include <cstdint>

namespace velmora::parsing_detail {

enum : uint8_t {
  kClassBlank = 1,        // bytes 1-32
  kClassTagName = 2,      // letter, digit, ".", "-", "_"
  kClassAttrFirst = 4,    // letter, digit, "-"
  kClassAttrNext = 8,     // letter, digit, "-", ":"
  kClassQuotedStop = 16,  // what a quoted attribute value must look at: quotes, "<", ">", zero
  kClassBareStop = 32,    // what ends an unquoted attribute value: blanks, ">", zero
};

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int c = 1; c <= 32; ++c) classes[c] = kClassBlank;
  for (int c = 0; c < 128; ++c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '.' || c == '-' || c == '_') classes[c] |= kClassTagName;
    if (alnum || c == '-') classes[c] |= kClassAttrFirst;
    if (alnum || c == '-' || c == ':') classes[c] |= kClassAttrNext;
  }
  for (unsigned char c : {'\0', '"', '\'', '<', '>'}) classes[c] |= kClassQuotedStop;
  for (int c = 0; c <= 32; ++c) classes[c] |= kClassBareStop;
  classes['>'] |= kClassBareStop;
  return classes;
}

inline constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

inline bool HasClass(char c, uint8_t cls) {
  return (kByteClasses[static_cast<unsigned char>(c)] & cls) != 0;
}
inline bool IsBlank(char c) {
  return HasClass(c, kClassBlank);
}

}  // namespace velmora::parsing_detail
