#include "crawler/analysis/tag_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "foundation/ascii_text.h"

namespace velmora {

namespace {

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

constexpr std::size_t kLongestTag = [] {
  std::size_t longest = 0;
  for (const auto& tag : kTags) longest = std::max(longest, tag.first.size());
  return longest;
}();

// Every tag of the table has a slot of its own by its first two letters and its length,
// so a name is compared with one tag at most.
constexpr std::size_t kSlots = 128;
constexpr std::size_t SlotOf(std::string_view name) {
  const auto first = static_cast<unsigned char>(AsciiLower(name[0]));
  const auto second = static_cast<unsigned char>(name.size() > 1 ? AsciiLower(name[1]) : '\0');
  return (first + 2 * second + 20 * name.size()) % kSlots;
}

// The index in kTags of the tag of each slot; kTags.size(): none.
constexpr std::array<uint8_t, kSlots> kTagOfSlot = [] {
  std::array<uint8_t, kSlots> slots{};
  slots.fill(static_cast<uint8_t>(kTags.size()));
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    uint8_t& slot = slots[SlotOf(kTags[i].first)];
    // Two tags in one slot: a compile-time error (throw is not a constant expression).
    if (slot != kTags.size()) throw "two tags share a slot";
    slot = static_cast<uint8_t>(i);
  }
  return slots;
}();

}  // namespace

void FillTagTable(TkxSymbolTable& table) {
  for (const auto& [name, code] : kTags) table.AddSymbol(code, name);
}

// Asked for every element of every page analysed or converted.
int32_t TagCodeOf(std::string_view name) {
  if (name.empty() || name.size() > kLongestTag) return 0;
  const std::size_t tag = kTagOfSlot[SlotOf(name)];
  return tag < kTags.size() && EqualsNoCase(kTags[tag].first, name) ? kTags[tag].second : 0;
}

}  // namespace velmora
