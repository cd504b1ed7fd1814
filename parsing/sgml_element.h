#pragma once

// The element record the document reader fills: byte offsets into the caller's text,
// never copies. Offsets are 0-based; "last" offsets are inclusive, "end" offsets
// exclusive; -1 means not found or not set.

#include <cstdint>
#include <vector>

namespace velmora {

enum class TkxElementKind : uint8_t {
  ekStartTag = 0,
  ekEndTag = 1,
  ekDeclaration = 2,  // "<!" not followed by "-"
  ekInstruction = 3,  // "<?"
  ekText = 4,
  ekComment = 5,  // "<!-"
  ekNone = 6,     // nothing read
};

// One attribute of a start tag.
struct TkxElementExAttrData {
  int32_t NameStart = -1;
  int32_t NameLast = -1;
  int32_t NameEnd = -1;
  int32_t SeparatorStart = -1;  // the "=", -1 without a value
  int32_t SeparatorLast = -1;
  int32_t AfterSeparator = -1;
  int32_t ValueStart = -1;  // after an opening quote
  int32_t ValueLast = -1;
  int32_t ValueEnd = -1;  // before a closing quote
  bool Valid = false;     // a whole attribute was read
  int32_t Cursor = -1;    // where reading continues after this attribute
};

using TkxElementExAttrDataItemArray = std::vector<TkxElementExAttrData>;

// A stretch of the element: tag name, text run or a body.
struct TkxElementExSpan {
  int32_t Start = -1;
  int32_t Last = -1;
  int32_t End = -1;
  bool Valid = false;
  int32_t Cursor = -1;
};

// Close styles.
inline constexpr uint8_t kCloseStylePlain = 0;
inline constexpr uint8_t kCloseStyleSlash = 1;  // "/" before ">"
inline constexpr uint8_t kCloseStyleText = 2;   // a text run

struct TkxElementExCore {
  // Opener.
  int32_t OpenStart = -1;   // the "<", or the first non-blank byte of a text run
  int32_t OpenMarker = -1;  // "/" of an end tag, "!" of a declaration, last "-" of a comment
                            // opener, "?" of an instruction, else the element start
  int32_t OpenEnd = -1;
  bool OpenValid = false;
  int32_t OpenCursor = -1;
  TkxElementKind Kind = TkxElementKind::ekNone;

  // Closing.
  int32_t CloseMarker = -1;  // first byte of the closing sequence
  int32_t CloseOffset = -1;  // the ">", the byte before a "<" that cut the element short,
                             // or the last byte of a text run
  int32_t CloseEnd = -1;
  bool Closed = false;
  int32_t CloseCursor = -1;
  uint8_t CloseStyle = kCloseStylePlain;

  TkxElementExSpan Name;
  TkxElementExSpan Text;
  TkxElementExSpan Comment;
  TkxElementExSpan Declaration;
  TkxElementExSpan Instruction;

  TkxElementExAttrData Attr;                 // the attribute being read
  TkxElementExAttrDataItemArray Attributes;  // only for ekStartTag

  // Result summary.
  struct Summary {
    int32_t ElementStart = -1;  // -1 at the end of the text
    int32_t ElementEnd = -1;    // inclusive
    int32_t NextOffset = -1;    // where the following element begins
    bool Valid = false;
    bool Closed = false;
    TkxElementKind Kind = TkxElementKind::ekNone;
    int32_t Cursor = 0;  // pass this to the next ReadElement
  } Result;
};

}  // namespace velmora
