#pragma once

// Scanning helpers shared by the address functions. Schemes, "www." and the other
// markers the functions look for are ASCII, so they are matched by folding ASCII
// letters only; this keeps the tests independent of the locale's letter rules.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace velmora::uri_scan {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
constexpr bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsAsciiLetter(char c) {
  return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}

// `lower_prefix` must be written in lower case.
constexpr bool StartsWithNoCase(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i)
    if (AsciiLower(text[i]) != lower_prefix[i]) return false;
  return true;
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view lower_suffix) {
  return text.size() >= lower_suffix.size() &&
         StartsWithNoCase(text.substr(text.size() - lower_suffix.size()), lower_suffix);
}

constexpr bool ContainsNoCase(std::string_view text, std::string_view lower_needle) {
  for (std::size_t i = 0; i + lower_needle.size() <= text.size(); ++i)
    if (StartsWithNoCase(text.substr(i), lower_needle)) return true;
  return false;
}

// Length of a leading "http://" or "https://", or 0.
constexpr std::size_t HttpSchemeLength(std::string_view text) {
  if (StartsWithNoCase(text, "http://")) return 7;
  if (StartsWithNoCase(text, "https://")) return 8;
  return 0;
}

// Length of a leading "file://", or 0.
constexpr std::size_t FileSchemeLength(std::string_view text) {
  return StartsWithNoCase(text, "file://") ? 7 : 0;
}

// The prefixes that functions skipping "http://" and "https://" also skip: file URLs.
constexpr std::size_t SkippedSchemeLength(std::string_view text) {
  const std::size_t http = HttpSchemeLength(text);
  return http != 0 ? http : FileSchemeLength(text);
}

// Removes a leading "http://", "https://" or "file://" and then a "www." followed by
// `after_www` more characters; true when anything was removed.
constexpr bool SkipSchemeAndWww(std::string_view& text, std::size_t after_www) {
  bool skipped = false;
  if (const std::size_t scheme = SkippedSchemeLength(text); scheme != 0) {
    text.remove_prefix(scheme);
    skipped = true;
  }
  if (StartsWithNoCase(text, "www.")) {
    text.remove_prefix(std::min(4 + after_www, text.size()));
    skipped = true;
  }
  return skipped;
}

// Schemes whose authority forms a root: http, https, ftp, file.
constexpr std::size_t RootSchemeLength(std::string_view text) {
  const std::size_t skipped = SkippedSchemeLength(text);
  if (skipped != 0) return skipped;
  return StartsWithNoCase(text, "ftp://") ? 6 : 0;
}

// Trim: characters with codes 0..32 at both ends.
constexpr std::string_view Trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

// Skips leading characters with codes 1..32, as the kind tests do.
constexpr std::string_view SkipLeadingBlanks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] != '\0' && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  return text.substr(begin);
}

// The text before the first of `delimiters` (the whole text when none occurs).
constexpr std::string_view CutBefore(std::string_view text, std::string_view delimiters) {
  return text.substr(0, text.find_first_of(delimiters));
}

constexpr bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace velmora::uri_scan
