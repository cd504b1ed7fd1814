#pragma once

// The walk over a page's <head> that the analysis and the link conversion share: both
// read <base> there (the analysis also meta robots and the canonical link) before their
// main pass, and must agree on where the head ends.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "crawler/analysis/reference_rules.h"
#include "crawler/analysis/tag_table.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {

// Calls visit(element, code) for every closed start tag after <head>, up to </head> or
// <body>; code_of(name, in any case) gives the tag code the caller looks tags up with.
template <class CodeOf, class Visit>
void ForEachHeadElement(std::string_view text, CodeOf code_of, Visit visit) {
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  bool in_head = false;
  for (int32_t position = 0;;) {
    TkxSgmlDocReader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) return;
    position = std::max(element.Result.Cursor, position + 1);
    if (!IsClosedTag(element)) continue;
    const int32_t code = code_of(TkxSgmlDocReader::ElementName(text, element));
    if (element.Kind == TkxElementKind::ekEndTag) {
      if (code == kTagHead) return;
      continue;
    }
    if (code == kTagBody) return;
    if (code == kTagHead) {
      in_head = true;
      continue;
    }
    if (in_head) visit(element, code);
  }
}

}  // namespace velmora
