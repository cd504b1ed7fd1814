/*
 * Finds tags with plain byte searches. NextDataFileTag locates each "<", its ">", the name, the
 * attribute span and the text up to the next "<", and it skips tags that start with "?" or "!".
 * DataFileTagAttribute then walks an attribute span one name=value pair at a time. Every result is
 * a view into the caller's text, so it is valid only while that text lives.
 */
#include "sitedata/data_file_scanner.h"

#include <cstring>

#include "foundation/ascii_text.h"

namespace velmora {
namespace {

std::size_t Find(std::string_view text, char c, std::size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
}

}  // namespace

bool NextDataFileTag(std::string_view text, std::size_t& pos, DataFileTag& tag) {
  for (;;) {
    const std::size_t open = Find(text, '<', pos);
    // A "<" as the last byte is not treated as a tag: scanning ends and pos moves to the end.
    if (open == std::string_view::npos || open + 1 >= text.size()) {
      pos = text.size();
      return false;
    }
    std::size_t close = Find(text, '>', open + 1);
    // An unclosed tag runs to the end of the text, and pos stays at the end, so the next call
    // returns false.
    if (close == std::string_view::npos) close = text.size();
    pos = close < text.size() ? close + 1 : close;
    const char first = text[open + 1];
    if (first == '?' || first == '!') continue;
    std::size_t name_start = open + 1;
    tag.IsEnd = first == '/';
    if (tag.IsEnd) ++name_start;
    // The name ends at a blank, a "/" or ">", so "<item/>" gives the name "item".
    std::size_t name_end = name_start;
    while (name_end < close && !IsSpaceTabCrLf(text[name_end]) && text[name_end] != '/') ++name_end;
    tag.Name = text.substr(name_start, name_end - name_start);
    // A tag is self-closing only when it has a real ">" preceded by "/". In "<a/>", close is 3 and
    // text[2] is "/", so the attributes end before that slash.
    tag.SelfClosing = !tag.IsEnd && close > name_start && close < text.size() && text[close - 1] == '/';
    const std::size_t attributes_end = tag.SelfClosing ? close - 1 : close;
    tag.Attributes = name_end < attributes_end ? text.substr(name_end, attributes_end - name_end) : std::string_view();
    const std::size_t next = Find(text, '<', pos);
    // The text is a raw substring that runs to the next "<" or to the end, with nothing decoded.
    tag.Text = text.substr(pos, (next == std::string_view::npos ? text.size() : next) - pos);
    return true;
  }
}

std::optional<std::string_view> DataFileTagAttribute(std::string_view attributes, std::string_view name) {
  std::size_t pos = 0;
  // Blanks and slashes before each name are skipped, and a name ends at a blank or "=".
  while (pos < attributes.size()) {
    while (pos < attributes.size() && (IsSpaceTabCrLf(attributes[pos]) || attributes[pos] == '/')) ++pos;
    const std::size_t name_start = pos;
    while (pos < attributes.size() && !IsSpaceTabCrLf(attributes[pos]) && attributes[pos] != '=') ++pos;
    const std::string_view found = attributes.substr(name_start, pos - name_start);
    while (pos < attributes.size() && IsSpaceTabCrLf(attributes[pos])) ++pos;
    std::string_view value;
    if (pos < attributes.size() && attributes[pos] == '=') {
      ++pos;
      while (pos < attributes.size() && IsSpaceTabCrLf(attributes[pos])) ++pos;
      if (pos < attributes.size() && (attributes[pos] == '"' || attributes[pos] == '\'')) {
        const char quote = attributes[pos++];
        std::size_t end = attributes.find(quote, pos);
        // An unclosed quote makes the rest of the attribute span the value.
        if (end == std::string_view::npos) end = attributes.size();
        value = attributes.substr(pos, end - pos);
        pos = end < attributes.size() ? end + 1 : end;
      } else {
        const std::size_t value_start = pos;
        while (pos < attributes.size() && !IsSpaceTabCrLf(attributes[pos])) ++pos;
        value = attributes.substr(value_start, pos - value_start);
      }
    }
    // The first attribute with a matching name wins, and a name without "=" yields an empty value.
    if (found == name) return value;
    if (found.empty() && pos == name_start) ++pos;  // a stray "=" or quote: step over it
  }
  return std::nullopt;
}

}  // namespace velmora
