#pragma once

// The forgiving one-element-at-a-time tokenizer for HTML, XML and other SGML-like text.
// It never builds a tree and never fails: any byte sequence reads as a sequence of
// elements, broken markup degrading to shorter elements or to text. The text ends at its
// first zero byte (or its size). Every operation is re-entrant; the caller's element
// record is the only state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "parsing/sgml_element.h"

namespace velmora {

// Position of the word scanner; Reset starts again at the beginning of a text.
struct TkxWordCursor {
  int32_t Position = 0;
  void Reset() { Position = 0; }
};

// A word found by NextWord: [Start, End) in bytes.
struct TkxWordBounds {
  int32_t Start = -1;
  int32_t End = -1;
};

class TkxSgmlDocReader {
 public:
  // Clears the record before the first read of a text.
  static void InitElement(std::string_view text, TkxElementExCore& element);

  // Reads the element that starts at `position` (skipping blanks first). Continue with
  // element.Result.Cursor; reading is over when element.Result.ElementStart is -1.
  static void ReadElement(std::string_view text, int32_t position, TkxElementExCore& element);

  // Reads from `position` up to the first end tag whose lower-cased name equals
  // `lower_name`; the record then describes that end tag. When there is none,
  // element.Result.Valid is false.
  static void SkipToEndTag(std::string_view text, int32_t position, TkxElementExCore& element,
                           std::string_view lower_name);

  // For a walk that needs only tags with attributes and a few tags by name: the position
  // of the next element such a walk must read, from `position` on. Passed over are text,
  // end tags, and start tags of a name and ">" alone, unless `keep` accepts the tag's
  // lower-cased name; tags of names over 16 bytes are always read. Reading from the position returned gives the very
  // element a walk with ReadElement from `position` would reach there.
  static int32_t SkipBareElements(std::string_view text, int32_t position, bool (*keep)(std::string_view lower_name));

  static std::string_view ElementName(std::string_view text, const TkxElementExCore& element);

  // Index of the first attribute named exactly `lower_name`, else of the first whose
  // lower-cased name equals it; -1 when none.
  static int FindAttribute(std::string_view text, const TkxElementExAttrDataItemArray& attributes,
                           std::string_view lower_name);
  // The raw value (not trimmed, references not decoded) of that attribute: empty for an
  // attribute without a value, nullopt when the attribute is missing.
  static std::optional<std::string> GetAttributeValue(std::string_view text,
                                                      const TkxElementExAttrDataItemArray& attributes,
                                                      std::string_view lower_name);

  static std::string_view AttributeName(std::string_view text, const TkxElementExAttrData& attribute);
  static std::string AttributeValue(std::string_view text, const TkxElementExAttrData& attribute);
  static std::string_view AttributeValueView(std::string_view text, const TkxElementExAttrData& attribute);

  // The next word of running text at or after the cursor, which moves to the word's end.
  // False when no word is left. Punctuation around words is skipped; "." and "-" stay
  // inside a word ("e-mail") unless doubled or trailing.
  static bool NextWord(std::string_view text, TkxWordCursor& cursor, TkxWordBounds& word);
};

}  // namespace velmora
