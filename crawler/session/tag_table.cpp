#include "crawler/session/tag_table.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora {

namespace {

// Sorted by name for the binary search of TagCodeOf.
constexpr std::array<std::pair<std::string_view, int32_t>, 31> kTags{{
    {"a", kTagA},           {"applet", kTagApplet}, {"area", kTagArea},     {"audio", kTagAudio},
    {"base", kTagBase},     {"body", kTagBody},     {"button", kTagButton}, {"embed", kTagEmbed},
    {"form", kTagForm},     {"frame", kTagFrame},   {"head", kTagHead},     {"html", kTagHtml},
    {"iframe", kTagIframe}, {"image", kTagImg},     {"img", kTagImg},       {"input", kTagInput},
    {"link", kTagLink},     {"meta", kTagMeta},     {"object", kTagObject}, {"option", kTagOption},
    {"param", kTagParam},   {"script", kTagScript}, {"select", kTagSelect}, {"source", kTagSource},
    {"style", kTagStyle},   {"table", kTagTable},   {"td", kTagTd},         {"title", kTagTitle},
    {"track", kTagTrack},   {"use", kTagUse},       {"video", kTagVideo},
}};

static_assert(std::is_sorted(kTags.begin(), kTags.end()));

}  // namespace

void FillTagTable(TkxSymbolTable& table) {
  for (const auto& [name, code] : kTags) table.AddSymbol(code, name);
}

int32_t TagCodeOf(std::string_view lower_name) {
  const auto found = std::lower_bound(kTags.begin(), kTags.end(), lower_name,
                                      [](const auto& tag, std::string_view name) { return tag.first < name; });
  return found != kTags.end() && found->first == lower_name ? found->second : 0;
}

}  // namespace velmora
