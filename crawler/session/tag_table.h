#pragma once

#include "parsing/symbol_table.h"

namespace velmora {

// Codes of the tags the page analysis looks at (tag names are lower-cased before lookup).
enum TkxAnalyzedTag : int32_t {
  kTagHtml = 1, kTagBase, kTagBody, kTagHead, kTagMeta, kTagStyle, kTagLink, kTagTitle, kTagForm, kTagA,
  kTagTd, kTagTable, kTagImg, kTagScript, kTagInput, kTagButton, kTagSelect, kTagOption, kTagEmbed,
  kTagApplet, kTagObject, kTagParam, kTagFrame, kTagIframe, kTagArea,
};

// Registers every analysed tag name ("img" and "image" share a code).
void FillTagTable(TkxSymbolTable& table);

}  // namespace velmora
