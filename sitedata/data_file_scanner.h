#pragma once

// The tag scanner that reads the items of the website data files: one pass over a
// chunk, yielding start and end tags with the text that follows each. It is tolerant
// like the document reader (anything reads as a sequence of tags) but knows only what
// the writers produce, which keeps reading at disk speed.

#include <cstddef>
#include <optional>
#include <string_view>

namespace velmora {

struct DataFileTag {
  std::string_view Name;
  std::string_view Attributes;  // the raw text between the name and ">"
  std::string_view Text;        // from after ">" up to the next "<"
  bool IsEnd = false;           // "</name>"
  bool SelfClosing = false;     // "<name .../>"
};

// Reads the next start or end tag at or after `pos` (declarations, instructions and
// comments are skipped) and moves `pos` past it. False at the end of the text.
bool NextDataFileTag(std::string_view text, std::size_t& pos, DataFileTag& tag);

// The value of attribute `name` (quoted with " or ', or unquoted), or nullopt.
std::optional<std::string_view> DataFileTagAttribute(std::string_view attributes, std::string_view name);

}  // namespace velmora
