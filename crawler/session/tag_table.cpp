#include "crawler/session/tag_table.h"

namespace velmora {

void FillTagTable(TkxSymbolTable& table) {
  static constexpr struct {
    int32_t code;
    const char* name;
  } kTags[] = {
      {kTagHtml, "html"},     {kTagBase, "base"},     {kTagBody, "body"},     {kTagHead, "head"},
      {kTagMeta, "meta"},     {kTagStyle, "style"},   {kTagLink, "link"},     {kTagTitle, "title"},
      {kTagForm, "form"},     {kTagA, "a"},           {kTagTd, "td"},         {kTagTable, "table"},
      {kTagImg, "img"},       {kTagImg, "image"},     {kTagScript, "script"}, {kTagInput, "input"},
      {kTagButton, "button"}, {kTagSelect, "select"}, {kTagOption, "option"}, {kTagEmbed, "embed"},
      {kTagApplet, "applet"}, {kTagObject, "object"}, {kTagParam, "param"},   {kTagFrame, "frame"},
      {kTagIframe, "iframe"}, {kTagArea, "area"},
  };
  for (const auto& tag : kTags) table.AddSymbol(tag.code, tag.name);
}

}  // namespace velmora
