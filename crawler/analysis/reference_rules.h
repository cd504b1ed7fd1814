#pragma once

// Where an HTML element names another file by an attribute: one table, read by the page
// analysis (which reports what the attributes name) and by the link conversion of saved
// pages (which rewrites the same attributes), so that whatever is found and downloaded is
// also linked to its copy. Elements with rules of their own (a, form, meta, param, base,
// the script and style texts, event attributes) keep them in both.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "crawler/options/crawl_options.h"
#include "crawler/options/crawl_state.h"
#include "parsing/sgml_element.h"

namespace velmora {

// The settings a rule waits for. Every gate also needs the page to be followed (no
// robots meta "nofollow" obeyed).
enum class TkxRuleGate : uint8_t {
  Follow,        // nothing more
  AllTags,       // SearchLinksAllTags
  Scripts,       // SearchLinksJavascript
  IFrameAsLink,  // CrawlerConsiderIFrameAlsoAsLink
};

// How the attribute's value names files.
enum class TkxRuleValue : uint8_t {
  Address,     // the whole value
  Href,        // an address, or a script after "javascript:"
  Candidates,  // a srcset list: comma-separated addresses, each with a width or density
  Background,  // an address, or a style value with url(...) in it
};

struct TkxReferenceRule {
  int32_t Tag;                 // a code of the tag table
  std::string_view Attribute;  // lower-case
  TkxRelationKind Kind;
  TkxRuleGate Gate;
  TkxRuleValue Value;
};

// The rules of one tag code, in table order; where two rules name one attribute (a frame
// is both a link and a source) the source comes first.
std::span<const TkxReferenceRule> ReferenceRulesOf(int32_t tag);
// The rules every start tag follows, known to the tag table or not (after its own).
std::span<const TkxReferenceRule> ReferenceRulesOfEveryTag();

// Whether an element names a host rather than a file: a <link> whose rel asks only to
// connect early (preconnect, dns-prefetch). Such a hint is not followed, and stays as it
// is in the copy.
bool IsHostHint(std::string_view text, int32_t tag, const TkxElementExCore& element);

bool RuleApplies(const TkxReferenceRule& rule, const TkxWebSiteLinksFetcher_Options& settings, bool follow);

// The addresses of a srcset value as (offset, length) within it.
std::vector<std::pair<std::size_t, std::size_t>> SrcSetAddresses(std::string_view value);

// Whether a Background value is a style value (holds "url(") rather than an address.
bool IsStyleValue(std::string_view value);

// A complete start or end tag (the reader closed it).
bool IsClosedTag(const TkxElementExCore& element);

// Whether a blank-separated word of a rel value is "nofollow".
bool RelHasNoFollow(std::string_view rel);

}  // namespace velmora
