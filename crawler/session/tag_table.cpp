#include "crawler/session/tag_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace velmora {

namespace {

// Sorted by name: the tags of one first letter stand together.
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

constexpr std::size_t kLongestTag = [] {
  std::size_t longest = 0;
  for (const auto& tag : kTags) longest = std::max(longest, tag.first.size());
  return longest;
}();

// Per first letter, the index of the first tag that begins with it (kTags.size(): none).
constexpr std::array<uint8_t, 256> kFirstOfInitial = [] {
  std::array<uint8_t, 256> first{};
  first.fill(static_cast<uint8_t>(kTags.size()));
  for (std::size_t i = kTags.size(); i-- > 0;)
    first[static_cast<unsigned char>(kTags[i].first[0])] = static_cast<uint8_t>(i);
  return first;
}();

}  // namespace

void FillTagTable(TkxSymbolTable& table) {
  for (const auto& [name, code] : kTags) table.AddSymbol(code, name);
}

// Asked for every element of every page analysed or converted: only the few tags with
// the name's first letter are compared.
int32_t TagCodeOf(std::string_view lower_name) {
  if (lower_name.empty() || lower_name.size() > kLongestTag) return 0;
  const char initial = lower_name[0];
  for (std::size_t i = kFirstOfInitial[static_cast<unsigned char>(initial)];
       i < kTags.size() && kTags[i].first[0] == initial; ++i) {
    if (kTags[i].first == lower_name) return kTags[i].second;
  }
  return 0;
}

}  // namespace velmora
