#pragma once

#include <string_view>

#include "parsing/symbol_table.h"

namespace velmora {

// Codes of the tags the page analysis and the link conversion look at (tag names are
// lower-cased before lookup).
enum TkxAnalyzedTag : int32_t {
  kTagHtml = 1,
  kTagBase,
  kTagBody,
  kTagHead,
  kTagMeta,
  kTagStyle,
  kTagLink,
  kTagTitle,
  kTagForm,
  kTagA,
  kTagTd,
  kTagTable,
  kTagImg,
  kTagScript,
  kTagInput,
  kTagButton,
  kTagSelect,
  kTagOption,
  kTagEmbed,
  kTagApplet,
  kTagObject,
  kTagParam,
  kTagFrame,
  kTagIframe,
  kTagArea,
  kTagSource,
  kTagVideo,
  kTagAudio,
  kTagTrack,
  kTagUse,
};

// Registers every analysed tag name ("img" and "image" share a code).
void FillTagTable(TkxSymbolTable& table);

// The code of a tag name in any case of its letters; 0 for a tag that is not looked at.
int32_t TagCodeOf(std::string_view name);

}  // namespace velmora
