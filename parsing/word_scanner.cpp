#include <algorithm>
#include <cstring>
#include <limits>

#include "parsing/byte_classes.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {

namespace {

// Punctuation skipped between words.
bool IsWordGap(char c) {
  return parsing_detail::IsBlank(c) || std::strchr("!\"&(),-./:;?\\", c) != nullptr;
}

// Bytes that end a word.
bool IsWordStop(char c) {
  return parsing_detail::IsBlank(c) || std::strchr("\"()/\\&?!,:;", c) != nullptr;
}

bool IsDotOrDash(char c) {
  return c == '.' || c == '-';
}

}  // namespace

bool TkxSgmlDocReader::NextWord(std::string_view text, TkxWordCursor& cursor, TkxWordBounds& word) {
  // A zero byte ends the text, as it does for the reader (strchr would match it too).
  const int32_t size = static_cast<int32_t>(
      std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::numeric_limits<int32_t>::max())));
  auto at = [&](int32_t i) { return i < size ? text[static_cast<std::size_t>(i)] : '\0'; };

  int32_t i = std::max(cursor.Position, 0);
  while (at(i) != '\0' && IsWordGap(at(i))) ++i;
  if (at(i) == '\0') {
    cursor.Position = i;
    word = TkxWordBounds{};
    return false;
  }
  const int32_t start = i;
  for (char c = at(i); c != '\0' && !IsWordStop(c); c = at(++i)) {
    if (IsDotOrDash(c)) {
      const char next = at(i + 1);
      if (next == '\0' || IsDotOrDash(next) || IsWordStop(next)) break;  // doubled or trailing
    }
  }
  word = TkxWordBounds{start, i};
  cursor.Position = i;
  return true;
}

}  // namespace velmora
