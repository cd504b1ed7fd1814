#pragma once

// Small helpers on ASCII text. They look at ASCII bytes only and leave every byte from 128 up as it is,
// so they suit UTF-8 and any single-byte code page alike, and they answer the same whatever the locale
// or the text mode (foundation/text_mode.h folds letters as the text mode says; use these for protocol
// words, schemes and markers, which are ASCII).
//
// The trimmers differ only in which bytes count as blank; pick the set by what the text is:
//   TrimBlanks        codes 0..32: blanks, line ends and every other control byte (addresses, names,
//                     attribute values, options)
//   TrimSpaceTab      space and tab: the optional white space around HTTP header and cookie values
//                     and ini values
//   TrimSpaceTabCrLf  space, tab, CR and LF: header lines and list entries that may keep their line end

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

constexpr bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
constexpr bool IsSpaceOrTab(char c) {
  return c == ' ' || c == '\t';
}
constexpr bool IsSpaceTabCrLf(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr bool IsAsciiLetter(char c) {
  return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}
constexpr bool IsAsciiAlnum(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c);
}
// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  const char lower = AsciiLower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// std::string_view's find_first_of and find_last_of look every character of the text up in
// the set with a call to memchr. A scan searches millions of short addresses for two or three
// characters, where those calls cost more than the search: these compare in place.
constexpr bool IsInSet(char c, std::string_view set) {
  for (char member : set) {
    if (c == member) return true;
  }
  return false;
}
constexpr std::size_t FindFirstOfSet(std::string_view text, std::string_view set, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (IsInSet(text[i], set)) return i;
  }
  return std::string_view::npos;
}
constexpr std::size_t FindFirstNotOfSet(std::string_view text, std::string_view set, std::size_t from = 0) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!IsInSet(text[i], set)) return i;
  }
  return std::string_view::npos;
}
// The last position at or before `before_or_at`.
constexpr std::size_t FindLastOfSet(std::string_view text, std::string_view set,
                                    std::size_t before_or_at = std::string_view::npos) {
  for (std::size_t i = text.empty() ? 0 : std::min(before_or_at, text.size() - 1) + 1; i-- > 0;) {
    if (IsInSet(text[i], set)) return i;
  }
  return std::string_view::npos;
}

// `text` without the bytes for which `is_trimmed` holds at either end.
template <class IsTrimmed>
constexpr std::string_view TrimWhere(std::string_view text, IsTrimmed is_trimmed) {
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);
  return text;
}

constexpr std::string_view TrimBlanks(std::string_view text) {
  return TrimWhere(text, IsBlankOrControl);
}
constexpr std::string_view TrimSpaceTab(std::string_view text) {
  return TrimWhere(text, IsSpaceOrTab);
}
constexpr std::string_view TrimSpaceTabCrLf(std::string_view text) {
  return TrimWhere(text, IsSpaceTabCrLf);
}

// A copy with the letters A-Z lowered.
inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

// Comparisons that fold the letters A-Z on both sides.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}
constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}
constexpr bool ContainsNoCase(std::string_view text, std::string_view needle) {
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (StartsWithNoCase(text.substr(i), needle)) return true;
  return false;
}

// `text` with every byte for which `kept(byte)` is false written as "%XX" (upper-case hexadecimal).
template <class Kept>
std::string PercentEncodeExcept(std::string_view text, Kept kept) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

struct TextReplacement {
  std::string_view from;  // not empty
  std::string_view to;
};
// One pass from left to right: where the `from` of an entry starts (the first such entry of `table`), its
// `to` is written instead and the pass goes on after it, so what a replacement writes is never replaced
// again ("&amp;lt;" with "&amp;" -> "&" and "&lt;" -> "<" gives "&lt;").
std::string ReplaceInOnePass(std::string_view text, std::span<const TextReplacement> table);

}  // namespace velmora
