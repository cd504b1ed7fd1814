#pragma once

// Scanning helpers shared by the address functions. Schemes, "www." and the other
// markers the functions look for are ASCII, so they are matched by folding ASCII
// letters only; this keeps the tests independent of the locale's letter rules.

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "foundation/ascii_text.h"

namespace velmora::uri_scan {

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

// Skips leading characters with codes 1..32, as the kind tests do.
constexpr std::string_view SkipLeadingBlanks(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && text[begin] != '\0' && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  return text.substr(begin);
}

// The text before the first of `delimiters` (the whole text when none occurs).
constexpr std::string_view CutBefore(std::string_view text, std::string_view delimiters) {
  return text.substr(0, FindFirstOfSet(text, delimiters));
}

constexpr bool IsPathSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace velmora::uri_scan
