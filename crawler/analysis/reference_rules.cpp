/*
 * Holds the table of attributes that name other files, and the helpers that read it and look into
 * those attributes' values. ReferenceRulesOf cuts one tag's run of rules out of kRules.
 * RuleApplies then decides, from the rule's gate, the settings and the page's follow flag, whether
 * a rule is used. SrcSetAddresses and IsStyleValue split or classify a value once a rule is
 * chosen. IsHostHint and RelHasNoFollow read rel values; both lower-case the value and split it on
 * space, tab, CR, LF and form feed.
 */
#include "crawler/analysis/reference_rules.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "crawler/analysis/tag_table.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {

namespace {

using Kind = TkxRelationKind;
using Gate = TkxRuleGate;
using Value = TkxRuleValue;

// The rules of a tag stand together, in the order its attributes are visited.
constexpr std::array<TkxReferenceRule, 36> kRules{{
    {kTagBody, "background", Kind::Source, Gate::AllTags, Value::Address},
    {kTagLink, "href", Kind::Source, Gate::AllTags, Value::Address},
    {kTagLink, "imagesrcset", Kind::Source, Gate::AllTags, Value::Candidates},
    {kTagTd, "background", Kind::Source, Gate::AllTags, Value::Address},
    {kTagTable, "background", Kind::Source, Gate::AllTags, Value::Address},
    {kTagImg, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagImg, "srcset", Kind::Source, Gate::AllTags, Value::Candidates},
    {kTagImg, "href", Kind::Source, Gate::AllTags, Value::Address},  // SVG <image>
    {kTagImg, "xlink:href", Kind::Source, Gate::AllTags, Value::Address},
    // The real picture of a lazily loaded image, which its script swaps in.
    {kTagImg, "data-src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagImg, "data-srcset", Kind::Source, Gate::AllTags, Value::Candidates},
    {kTagImg, "data-original", Kind::Source, Gate::AllTags, Value::Address},
    {kTagImg, "data-lazy-src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagScript, "src", Kind::Source, Gate::Scripts, Value::Address},
    {kTagInput, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagEmbed, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagApplet, "code", Kind::Source, Gate::AllTags, Value::Address},
    {kTagObject, "data", Kind::Source, Gate::AllTags, Value::Address},
    {kTagFrame, "src", Kind::Source, Gate::Follow, Value::Address},
    {kTagFrame, "src", Kind::Link, Gate::Follow, Value::Address},
    {kTagIframe, "src", Kind::Source, Gate::Follow, Value::Address},
    {kTagIframe, "src", Kind::Link, Gate::IFrameAsLink, Value::Address},
    {kTagIframe, "data-src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagArea, "href", Kind::Link, Gate::AllTags, Value::Href},
    {kTagSource, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagSource, "srcset", Kind::Source, Gate::AllTags, Value::Candidates},
    {kTagSource, "data-src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagSource, "data-srcset", Kind::Source, Gate::AllTags, Value::Candidates},
    {kTagVideo, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagVideo, "poster", Kind::Source, Gate::AllTags, Value::Address},
    {kTagVideo, "data-src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagAudio, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagTrack, "src", Kind::Source, Gate::AllTags, Value::Address},
    {kTagUse, "href", Kind::Source, Gate::AllTags, Value::Address},  // SVG sprite in another file
    {kTagUse, "xlink:href", Kind::Source, Gate::AllTags, Value::Address},
}};

// A lazily loaded background, on whatever element carries it (tag code unused).
constexpr std::array<TkxReferenceRule, 1> kEveryTagRules{{
    {0, "data-bg", Kind::Source, Gate::AllTags, Value::Background},
}};

// Compared with words IsHostHint has already lower-cased, so "PreConnect" matches too.
bool IsHintWord(std::string_view word) {
  return word == "preconnect" || word == "dns-prefetch";
}

}  // namespace

std::span<const TkxReferenceRule> ReferenceRulesOfEveryTag() {
  return kEveryTagRules;
}

// Only a <link> can be a hint, and every rel word must be a hint word: "preconnect dns-prefetch"
// gives true, "preconnect stylesheet" false. A missing, empty or all-blank rel also gives false,
// since only a word sets hint.
bool IsHostHint(std::string_view text, int32_t tag, const TkxElementExCore& element) {
  if (tag != kTagLink) return false;
  const std::optional<std::string> rel = TkxSgmlDocReader::GetAttributeValue(text, element.Attributes, "rel");
  if (!rel) return false;
  const std::string lower = LowerCase(*rel);
  bool hint = false;
  for (std::size_t pos = 0; pos < lower.size();) {
    const std::size_t start = FindFirstNotOfSet(lower, " \t\r\n\f", pos);
    if (start == std::string::npos) break;
    std::size_t end = FindFirstOfSet(lower, " \t\r\n\f", start);
    if (end == std::string::npos) end = lower.size();
    // A rel that also names a file ("preconnect stylesheet") is followed for the file.
    if (!IsHintWord(std::string_view(lower).substr(start, end - start))) return false;
    hint = true;
    pos = end;
  }
  return hint;
}

// Relies on each tag's rules standing together in kRules: the span runs from the tag's first rule
// to the next rule of another tag. A tag without rules gives an empty span at the table's end.
std::span<const TkxReferenceRule> ReferenceRulesOf(int32_t tag) {
  const auto first = std::find_if(kRules.begin(), kRules.end(), [tag](const auto& rule) { return rule.Tag == tag; });
  const auto last = std::find_if(first, kRules.end(), [tag](const auto& rule) { return rule.Tag != tag; });
  return {first, last};
}

// A page that is not followed turns off every gate, Follow included; a gate value outside the four
// cases falls through to false.
bool RuleApplies(const TkxReferenceRule& rule, const TkxWebSiteLinksFetcher_Options& settings, bool follow) {
  if (!follow) return false;
  switch (rule.Gate) {
    case Gate::Follow:
      return true;
    case Gate::AllTags:
      return settings.SearchLinksAllTags;
    case Gate::Scripts:
      return settings.SearchLinksJavascript;
    case Gate::IFrameAsLink:
      return settings.CrawlerConsiderIFrameAlsoAsLink;
  }
  return false;
}

// Each pass skips blanks and commas, takes the address up to the next blank, then skips its
// descriptors up to the next comma. For "a.jpg 1x, b.jpg 2x" this gives (0,5) and (11,5).
std::vector<std::pair<std::size_t, std::size_t>> SrcSetAddresses(std::string_view value) {
  std::vector<std::pair<std::size_t, std::size_t>> addresses;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && (IsBlankOrControl(value[at]) || value[at] == ',')) ++at;
    const std::size_t start = at;
    while (at < value.size() && !IsBlankOrControl(value[at])) ++at;
    std::size_t end = at;
    // A comma right after the address ends the candidate; otherwise its descriptors run
    // to the next comma.
    const bool ended = end > start && value[end - 1] == ',';
    while (end > start && value[end - 1] == ',') --end;
    if (end > start) addresses.emplace_back(start, end - start);
    // A trailing comma has already ended the candidate, so no comma is searched: "a.jpg, b.jpg"
    // gives (0,5), comma cut off, then (7,5). A comma inside a token, as in "a.jpg,b.jpg", stays
    // part of one address, since only a blank ends it.
    if (!ended) {
      const std::size_t comma = value.find(',', at);
      at = comma == std::string_view::npos ? value.size() : comma + 1;
    }
  }
  return addresses;
}

// Case-insensitive, so "URL(" counts as well.
bool IsStyleValue(std::string_view value) {
  return LowerCase(value).find("url(") != std::string::npos;
}

// A tag the reader left unclosed, or any other kind of element, gives false.
bool IsClosedTag(const TkxElementExCore& element) {
  return element.Result.Closed &&
         (element.Kind == TkxElementKind::ekStartTag || element.Kind == TkxElementKind::ekEndTag);
}

// Matches whole words only: "noopener nofollow" and "NoFollow" give true, "nofollowed" gives
// false.
bool RelHasNoFollow(std::string_view rel) {
  const std::string lower = LowerCase(rel);
  std::size_t pos = 0;
  while (pos < lower.size()) {
    const std::size_t start = FindFirstNotOfSet(lower, " \t\r\n\f", pos);
    if (start == std::string::npos) break;
    std::size_t end = FindFirstOfSet(lower, " \t\r\n\f", start);
    if (end == std::string::npos) end = lower.size();
    if (std::string_view(lower).substr(start, end - start) == "nofollow") return true;
    pos = end;
  }
  return false;
}

}  // namespace velmora
