// Arbitrary bytes through the document reader and the helpers that read page text.
// Besides the sanitizers' checks, the reader's own promises are asserted: every read
// moves on, stays inside the text and reading ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "parsing/sgml_doc_reader.h"
#include "parsing/sgml_doc_utilities.h"

using velmora::TkxElementExCore;
using velmora::TkxElementKind;
using velmora::TkxSgmlDocReader;

namespace {

// A span whose Start is negative is absent and skipped; any other span must lie inside the text,
// with Last one before End, so an empty span has Last equal to Start minus one.
void CheckSpan(const velmora::TkxElementExSpan& span, int32_t length) {
  if (span.Start < 0) return;
  Check(span.Start <= span.End && span.End <= length && span.Last == span.End - 1);
}

void ReadAll(std::string_view text) {
  const auto length = static_cast<int32_t>(text.size());
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  int32_t position = 0;
  for (int32_t reads = 0;; ++reads) {
    // Each read must move the cursor on by at least one, so more reads than characters means
    // reading never ends; aborting here stops an endless loop.
    Check(reads <= length);
    TkxSgmlDocReader::ReadElement(text, position, element);
    // A negative ElementStart means no element is left to read.
    if (element.Result.ElementStart < 0) break;
    Check(element.Result.Cursor > position && element.Result.Cursor <= length);
    // An element either ends inside the text or, when cut off at its end, ends where the cursor
    // stopped.
    Check(element.Result.ElementEnd < length || element.Result.ElementEnd == element.Result.Cursor);
    for (const auto* span :
         {&element.Name, &element.Text, &element.Comment, &element.Declaration, &element.Instruction}) {
      CheckSpan(*span, length);
    }
    if (element.Kind == TkxElementKind::ekStartTag) {
      for (const velmora::TkxElementExAttrData& attribute : element.Attributes) {
        Check(attribute.Valid && attribute.NameStart < attribute.NameEnd && attribute.Cursor <= length);
        Check(attribute.ValueStart <= attribute.ValueEnd && attribute.ValueEnd <= length);
        // The value read back has exactly as many bytes as the span from ValueStart to ValueEnd.
        Check(TkxSgmlDocReader::AttributeValue(text, attribute).size() ==
              static_cast<std::size_t>(attribute.ValueEnd - attribute.ValueStart));
      }
      // Called only to prove it does not crash; the result is ignored.
      TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, "href");
      if (TkxSgmlDocReader::ElementName(text, element) == "script") {
        TkxElementExCore end;
        // Searches for the closing script tag from just after the start tag; any valid result must
        // be an end tag.
        TkxSgmlDocReader::SkipToEndTag(text, element.Result.Cursor, end, "script");
        Check(!end.Result.Valid || end.Kind == TkxElementKind::ekEndTag);
      }
    }
    position = element.Result.Cursor;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAll(text);

  // The first byte doubles as the charset for entity decoding; an empty input uses 0.
  const uint8_t charset = size > 0 ? data[0] : 0;
  const std::string decoded = velmora::TkxSgmlDocUtilities::DecodeEntities(text, charset);
  Check(decoded.size() <= text.size());  // every decoded reference is longer than its result

  velmora::TkxWordCursor cursor;
  velmora::TkxWordBounds word;
  while (TkxSgmlDocReader::NextWord(text, cursor, word)) {
    Check(word.Start < word.End && static_cast<std::size_t>(word.End) <= size);
  }
  return 0;
}
