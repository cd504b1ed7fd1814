// ConvertHtmlLinks: the references of an HTML text in their local form, the base element
// removed (it would redirect the local links), and the character set declared as the
// saved file holds it.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "crawler/analysis/head_elements.h"
#include "crawler/analysis/page_text.h"
#include "crawler/analysis/reference_rules.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/saving/content_conversion.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/clean_link.h"
#include "crawler/scope/link_scope.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/text_hash.h"
#include "foundation/text_mode.h"
#include "parsing/html_doc_utilities.h"
#include "parsing/sgml_doc_reader.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

using Reader = TkxSgmlDocReader;

// Matched without regard to case at the start of href and event values; its length, 11, is how far
// past the value's position the embedded script starts.
constexpr std::string_view kJavascriptScheme = "javascript:";

enum class EmbeddedKind { Script, Style };

// Converts one HTML content in two walks over the same text. HeadPass sets the base address before
// MainPass cleans any reference against it. Every change is recorded in data_ as a replacement at
// a position of the text as it was read.
class HtmlConverter {
 public:
  HtmlConverter(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data)
      : copy_(copy), s_(copy.Settings()), data_(data), text_(data.Content), charset_name_(CharsetName(data.Charset)) {
    // Set once: with the robots meta no-follow setting on and the record in the meta no-follow
    // state, RuleApplies is told not to follow, and forms, anchors, tables, images, inputs and
    // params are not read.
    do_not_follow_ =
        s_.RobotsMetaObeyNoFollow && data.Record != nullptr && (data.Record->State & kCrawlStateMetaNoFollow);
  }

  // The order is needed: MainPass reads data_.BaseAddress, which HeadPass sets.
  void Run() {
    HeadPass();
    MainPass();
  }

 private:
  struct Attribute {
    std::size_t position = 0;
    std::string_view value;
  };

  // None both for a missing attribute and for one whose ValueStart is negative.
  std::optional<Attribute> Find(const TkxElementExCore& element, std::string_view lower_name) const {
    const int index = Reader::FindAttribute(text_, element.Attributes, lower_name);
    if (index < 0) return std::nullopt;
    return Value(element.Attributes[static_cast<std::size_t>(index)]);
  }

  // The position is the value's offset in text_, where a replacement of the value starts.
  std::optional<Attribute> Value(const TkxElementExAttrData& attribute) const {
    if (attribute.ValueStart < 0) return std::nullopt;
    return Attribute{static_cast<std::size_t>(attribute.ValueStart), Reader::AttributeValueView(text_, attribute)};
  }

  // The local form of the page's own text of a reference, cleaned against the page and its
  // base address; none when it names nothing to convert.
  std::optional<std::string> Converted(std::string_view value, bool page_reference) const {
    // Entities are decoded and the text is moved into the page's code page before cleaning, so
    // "a&amp;b" is cleaned as "a&b".
    const std::string decoded = TkxSgmlDocUtilities::DecodeEntities(TrimBlanks(value), DecodingCharset(data_.Charset));
    TkxCleanLinkData clean;
    clean.Base = data_.PageAddress;
    clean.Address = PageTextToCodePage(decoded, data_.Charset);
    // With a base element, the base's directory, its query removed, is given as the path to
    // resolve against.
    if (!data_.BaseAddress.empty()) clean.BasePath = UriCutToDirectory(UriStripQuery(data_.BaseAddress), false);
    copy_.Scope().CleanLink(clean);
    // An empty result, or one the scope marks as Other, leaves the reference as written.
    if (clean.Address.empty() || clean.Other) return std::nullopt;
    std::string cleaned = clean.Address;
    // An address kept with its fragment (fragments not cut) has it already.
    const std::size_t hash = decoded.find('#');
    // If cleaning dropped the fragment, the decoded text's own fragment is put back, so the local
    // link still points into its page.
    if (hash != std::string::npos && cleaned.find('#') == std::string::npos) cleaned.append(decoded.substr(hash));
    return copy_.ConvertCleanedLink(data_.PageAddress, std::move(clean), cleaned, !page_reference, true);
  }

  // The local form of a reference text, converted once per page and its answer reused.
  const std::optional<std::string>& Known(std::string_view value, bool page_reference) {
    // Index 1 holds page links and index 0 resources, since Converted passes the role on and the
    // same text can convert differently in each.
    auto& known = converted_[page_reference ? 1 : 0];
    auto found = known.find(value);
    // A text that names nothing is stored as none too, so it is not cleaned again when it is met
    // once more.
    if (found == known.end()) found = known.emplace(std::string(value), Converted(value, page_reference)).first;
    return found->second;
  }

  // A page names the same few addresses over and over (menus, indexes, footers), and an
  // index names one page with many fragments: each is converted once per page.
  void Reference(std::size_t position, std::string_view value, bool page_reference) {
    const std::string_view trimmed = TrimBlanks(value);
    // Data, mail, phone and the like have no local copy: the page keeps them as written.
    if (trimmed.empty() || UriHasOtherScheme(trimmed)) return;
    // "file.html#a" converts to the conversion of "file.html" and its fragment, when the
    // fragment plays no part in the cleaning.
    const std::size_t hash = data_.BaseAddress.empty() ? CleanedPartLength(trimmed, s_) : trimmed.size();
    if (hash < trimmed.size()) {
      const std::string decoded = TkxSgmlDocUtilities::DecodeEntities(trimmed, DecodingCharset(data_.Charset));
      // The split is taken only when decoding changes nothing up to and including the '#';
      // otherwise the whole value is converted below.
      if (decoded.compare(0, hash + 1, trimmed.substr(0, hash + 1)) == 0) {
        const std::optional<std::string>& path = Known(trimmed.substr(0, hash), page_reference);
        // The replacement covers the untrimmed value, so surrounding blanks go too, and the
        // fragment is appended in decoded form.
        if (path) data_.Replace(position, value, *path + decoded.substr(hash));
        return;
      }
    }
    if (const std::optional<std::string>& local = Known(value, page_reference)) data_.Replace(position, value, *local);
  }

  // The attributes the rule table names for the tag, each rewritten once: by its first
  // rule that applies (a frame's source rule before its link rule).
  void RuleReferences(int32_t code, const TkxElementExCore& element) {
    if (IsHostHint(text_, code, element)) return;
    // Attribute names already handled: the tag's own rules run before the rules of every tag, so
    // they win for the same attribute.
    std::vector<std::string_view> done;
    for (const std::span<const TkxReferenceRule> rules : {ReferenceRulesOf(code), ReferenceRulesOfEveryTag()}) {
      for (const TkxReferenceRule& rule : rules) RuleReference(rule, element, done);
    }
  }

  void RuleReference(const TkxReferenceRule& rule, const TkxElementExCore& element,
                     std::vector<std::string_view>& done) {
    // A rule that does not apply leaves its attribute free for a later rule, as the name is marked
    // done only after this test.
    if (!RuleApplies(rule, s_, !do_not_follow_)) return;
    if (std::find(done.begin(), done.end(), rule.Attribute) != done.end()) return;
    done.push_back(rule.Attribute);
    const std::optional<Attribute> attribute = Find(element, rule.Attribute);
    // A fragment names a part of this page (an SVG symbol), not another file.
    if (!attribute || TrimBlanks(attribute->value).starts_with('#')) return;
    // Only rules of Link kind convert as page references; every other kind converts as a resource.
    const bool page_reference = rule.Kind == TkxRelationKind::Link;
    switch (rule.Value) {
      case TkxRuleValue::Address:
        Reference(attribute->position, attribute->value, page_reference);
        break;
      case TkxRuleValue::Href:
        HrefRule(*attribute, page_reference);
        break;
      case TkxRuleValue::Candidates:
        // Each candidate address is replaced on its own, at its offset inside the value; the text
        // between candidates stays as written.
        for (const auto& [at, length] : SrcSetAddresses(attribute->value)) {
          Reference(attribute->position + at, attribute->value.substr(at, length), page_reference);
        }
        break;
      case TkxRuleValue::Background:
        // A background value that reads as style is converted as a style sheet; otherwise it is
        // taken as one address.
        if (IsStyleValue(attribute->value)) {
          Embedded(attribute->position, attribute->value, EmbeddedKind::Style);
        } else {
          Reference(attribute->position, attribute->value, page_reference);
        }
        break;
    }
  }

  void AttributeReference(const TkxElementExCore& element, std::string_view name, bool page_reference) {
    if (std::optional<Attribute> attribute = Find(element, name)) {
      Reference(attribute->position, attribute->value, page_reference);
    }
  }

  // The inner record's positions are relative to text; its result replaces the whole text in one
  // replacement, so its own replacements never mix with this page's.
  void Embedded(std::size_t position, std::string_view text, EmbeddedKind kind) {
    if (text.empty()) return;
    TkxFixContentToDisk_Data inner = data_.Embedded(text);
    if (kind == EmbeddedKind::Script) {
      ConvertScriptLinks(copy_, inner);
    } else {
      ConvertStyleSheetLinks(copy_, inner);
    }
    data_.Replace(position, text, inner.Result());
  }

  void HrefRule(const Attribute& attribute, bool page_reference) {
    const std::string_view value = attribute.value;
    // A value starting with '#' is kept; unlike RuleReference, no blanks are trimmed before this
    // test.
    if (value.starts_with('#')) return;
    // A javascript: value is never taken as an address: its code, from just past the scheme, is
    // converted as script only when script search is on.
    if (StartsWithNoCase(value, kJavascriptScheme)) {
      if (s_.SearchLinksJavascript) {
        Embedded(attribute.position + kJavascriptScheme.size(), value.substr(kJavascriptScheme.size()),
                 EmbeddedKind::Script);
      }
      return;
    }
    Reference(attribute.position, value, page_reference);
  }

  void EventRule(std::string_view lower_name, const Attribute& attribute) {
    if (!s_.SearchLinksJavascript) return;
    // Only these five events are converted as script, and a style attribute as a style sheet; any
    // other attribute is left here.
    if (lower_name == "onchange" || lower_name == "onclick" || lower_name == "onmouseout" ||
        lower_name == "onmouseover" || lower_name == "onmousemove") {
      // E.g. "javascript:go()" is converted as "go()", starting 11 characters past the value's
      // position.
      std::size_t skip = StartsWithNoCase(attribute.value, kJavascriptScheme) ? kJavascriptScheme.size() : 0;
      Embedded(attribute.position + skip, attribute.value.substr(skip), EmbeddedKind::Script);
    } else if (lower_name == "style") {
      Embedded(attribute.position, attribute.value, EmbeddedKind::Style);
    }
  }

  // Every valid attribute: `href_name` through the href rule, the others through the
  // event rule.
  void Attributes(const TkxElementExCore& element, std::string_view href_name, bool page_reference) {
    // Addresses such as src are not taken here, only hrefs, events and styles; the rule table
    // covers the rest. Names are compared lower-cased.
    for (const TkxElementExAttrData& attribute : element.Attributes) {
      if (!attribute.Valid) continue;
      const TkxLowerCaseName lower(Reader::AttributeName(text_, attribute));
      const std::string_view name = lower.View();
      const std::optional<Attribute> value = Value(attribute);
      if (!value) continue;
      if (!href_name.empty() && name == href_name) {
        HrefRule(*value, page_reference);
      } else {
        EventRule(name, *value);
      }
    }
  }

  // Inserted at most once: at </head>, or inside a head put before <body>, when no declaration was
  // met.
  std::string ContentTypeMeta() const {
    return "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + std::string(charset_name_) +
           "\"></meta>";
  }

  void HeadPass() {
    ForEachHeadElement(text_, TagCodeOf, [&](TkxElementExCore& element, int32_t code) {
      if (code != kTagBase) return;
      if (std::optional<Attribute> href = Find(element, "href")) {
        TkxCleanLinkData clean;
        clean.Base = data_.PageAddress;
        clean.Address = PageTextToCodePage(
            TkxSgmlDocUtilities::DecodeEntities(TrimBlanks(href->value), DecodingCharset(data_.Charset)),
            data_.Charset);
        copy_.Scope().CleanLink(clean);
        // A base href that cleans to nothing leaves BaseAddress unchanged.
        if (!clean.Address.empty()) data_.BaseAddress = clean.Address;
      }
    });
  }

  // The content of a raw-text element up to its end tag, taken as a unit (reading goes on
  // after the end tag) and converted as an embedded text. Without an end tag it is read on
  // as HTML.
  void RawTextBlock(TkxElementExCore& element, std::string_view lower_name, int32_t& position, EmbeddedKind kind) {
    // The content starts at the cursor the reader left just past the start tag.
    const int32_t from = element.Result.Cursor;
    Reader::SkipToEndTag(text_, from, element, lower_name);
    if (element.Result.ElementStart < 0 || !element.Result.Valid) return;
    const auto start = static_cast<std::size_t>(from);
    // position moves past the end tag, and at least one step, so MainPass never reads the same
    // place twice.
    position = std::max(element.Result.Cursor, position + 1);
    if (s_.SearchLinksJavascript) {
      // E.g. in "<style>a{}</style>" the content starts at 7 and the end tag at 10, so the three
      // characters "a{}" are converted.
      Embedded(start, text_.substr(start, static_cast<std::size_t>(element.Result.ElementStart - from)), kind);
    }
  }

  void EndTag(int32_t code, const TkxElementExCore& element) {
    const std::size_t at = static_cast<std::size_t>(element.Result.ElementStart);
    if (code == kTagHead) {
      // Without any declaration met, a content-type meta is inserted just before </head>; either
      // way no later one is inserted.
      if (!content_type_done_ && !charset_name_.empty()) data_.Replace(at, {}, ContentTypeMeta());
      content_type_done_ = true;
      in_head_ = false;
    } else if (code == kTagBase && in_head_ && base_end_pending_) {
      // A </base> is removed only inside the head and only after a base start tag that was removed
      // and not self-closed.
      data_.Replace(at, ElementText(element), {});
      base_end_pending_ = false;
    }
  }

  std::string_view ElementText(const TkxElementExCore& element) const {
    const auto start = static_cast<std::size_t>(element.Result.ElementStart);
    // ElementEnd is inclusive, hence the +1.
    return text_.substr(start, static_cast<std::size_t>(element.Result.ElementEnd) + 1 - start);
  }

  // In the head, character-set declarations are rewritten to the saved file's set and refresh
  // addresses are converted; outside it, the keys are read more loosely, by text search.
  void Meta(const TkxElementExCore& element) {
    const std::optional<Attribute> content = Find(element, "content");
    if (in_head_) {
      if (std::optional<Attribute> charset = Find(element, "charset"); charset && !charset_name_.empty()) {
        // The short form declares the character set just as the content-type meta does.
        data_.Replace(charset->position, charset->value, std::string(charset_name_));
        content_type_done_ = true;
      }
      const std::optional<Attribute> equiv = Find(element, "http-equiv");
      const std::string key = equiv ? LowerCase(TrimBlanks(equiv->value)) : std::string();
      if (key == "content-type") {
        if (content && !charset_name_.empty()) {
          // The whole content value is replaced, so any other parameter in it is dropped.
          data_.Replace(content->position, content->value, "text/html; charset=" + std::string(charset_name_));
        }
        // Done even when nothing could be written, so no second meta is inserted at </head>.
        content_type_done_ = true;
      } else if (key == "refresh" && content) {
        const TkxMetaRefresh refresh = TkxHtmlDocUtilities::ParseMetaRefresh(content->value);
        // Position is taken as 1-based, hence the -1; a Position of 0 means no address.
        if (refresh.Position > 0 && !refresh.Address.empty()) {
          Reference(content->position + static_cast<std::size_t>(refresh.Position - 1), refresh.Address, true);
        }
      }
      return;
    }
    std::optional<Attribute> key_attribute = Find(element, "name");
    // Outside the head the key comes from name, or from http-equiv when name is missing or blank.
    if (!key_attribute || TrimBlanks(key_attribute->value).empty()) key_attribute = Find(element, "http-equiv");
    if (!key_attribute || !content) return;
    const std::string key = LowerCase(TrimBlanks(key_attribute->value));
    const std::string lower = LowerCase(content->value);
    if (key == "refresh") {
      const std::size_t url = lower.find("url");
      // E.g. "5; URL=next.html": "url" is found at 3 and '=' at 6, so start is 7 and the end is
      // 16, and "next.html" is converted in the original text.
      const std::size_t equals = url == std::string::npos ? url : lower.find('=', url + 3);
      if (equals == std::string::npos) return;
      const std::size_t start = equals + 1;
      const std::size_t end = ValueEnd(lower, start);
      Reference(content->position + start, content->value.substr(start, end - start), true);
    } else if (key == "content-type" && data_.ReEncoded) {
      const std::size_t charset = lower.find("charset");
      const std::size_t equals = charset == std::string::npos ? charset : lower.find('=', charset + 7);
      if (equals == std::string::npos) return;
      const std::size_t start = equals + 1;
      const std::size_t end = ValueEnd(lower, start);
      const std::string_view declared = content->value.substr(start, end - start);
      // A declared set that already names the saved one, ignoring case and blanks, is left as
      // written.
      if (!charset_name_.empty() && !SameText(TrimBlanks(declared), charset_name_)) {
        data_.Replace(content->position + start, declared, std::string(charset_name_));
      }
      data_.ReEncoded = false;
    }
  }

  // The end of a value inside a meta content: the first ";", else the first double
  // quote, else the first ">", else the end.
  static std::size_t ValueEnd(std::string_view lower, std::size_t start) {
    // Stops are tried in this order, not by which comes first: for `a"b;c` the end is at the ';'.
    for (char stop : {';', '"', '>'}) {
      const std::size_t at = lower.find(stop, start);
      if (at != std::string_view::npos) return at;
    }
    return lower.size();
  }

  void Param(const TkxElementExCore& element) {
    const std::optional<Attribute> name = Find(element, "name");
    const std::optional<Attribute> value = Find(element, "value");
    if (!name || !value) return;
    const std::string key = LowerCase(TrimBlanks(name->value));
    // These keys hold one address; flashvars holds key=value pairs, of which three keys give
    // addresses.
    if (key == "code" || key == "movie" || key == "url" || key == "src" || key == "data") {
      Reference(value->position, value->value, false);
    } else if (key == "flashvars") {
      const std::string lower = LowerCase(value->value);
      std::vector<std::size_t> starts;
      for (std::string_view word : {"streamname=", "videosrc=", "thumbsrc="}) {
        const std::size_t at = lower.find(word);
        if (at != std::string::npos) starts.push_back(at + word.size());
      }
      // Each key is looked up at its first occurrence; sorting records the replacements in text
      // order, and each value ends at the next '&' or at the end.
      std::sort(starts.begin(), starts.end());
      for (std::size_t start : starts) {
        const std::size_t end = std::min(lower.find('&', start), lower.size());
        Reference(value->position + start, value->value.substr(start, end - start), false);
      }
    }
  }

  void StartTag(int32_t code, TkxElementExCore& element, int32_t& position) {
    const bool all_tags = s_.SearchLinksAllTags;
    const bool follow = !do_not_follow_;
    // Rule-table references are converted for every tag first; tags the switch does not return for
    // fall through to their event and style attributes.
    RuleReferences(code, element);
    switch (code) {
      case kTagHead:
        in_head_ = head_seen_ = true;
        return;
      case kTagBase:
        // A base outside the head stays; inside it, the element is removed, and a following
        // </base> too when the tag is not self-closed.
        if (!in_head_) break;
        data_.Replace(static_cast<std::size_t>(element.Result.ElementStart), ElementText(element), {});
        base_end_pending_ = element.CloseStyle != kCloseStyleSlash;
        return;
      case kTagMeta:
        Meta(element);
        return;
      case kTagStyle:
        RawTextBlock(element, "style", position, EmbeddedKind::Style);
        return;
      case kTagBody:
        // A body with no head before it and no declaration met gets a head holding the meta
        // inserted just before it.
        if (!head_seen_ && !content_type_done_ && !charset_name_.empty()) {
          data_.Replace(static_cast<std::size_t>(element.Result.ElementStart), {},
                        "<head>" + ContentTypeMeta() + "</head>");
        }
        head_seen_ = content_type_done_ = true;
        if (all_tags) {
          if (std::optional<Attribute> onload = Find(element, "onload"); onload && s_.SearchLinksJavascript) {
            Embedded(onload->position, onload->value, EmbeddedKind::Script);
          }
        }
        in_head_ = false;
        return;
      case kTagLink:
      case kTagEmbed:
      case kTagFrame:
      case kTagIframe:
      case kTagApplet:
      case kTagObject:
      case kTagArea:
        return;  // only the references of the rule table
      case kTagForm:
        if (s_.SearchLinksFormTags && follow) AttributeReference(element, "action", true);
        return;
      case kTagA:
        if (!follow) return;
        // With the anchor no-follow setting on, an anchor whose rel has no-follow keeps its href
        // as written.
        if (s_.RobotsAObeyNoFollow) {
          const std::optional<Attribute> rel = Find(element, "rel");
          if (rel && RelHasNoFollow(rel->value)) return;
        }
        Attributes(element, "href", true);
        return;
      case kTagTd:
      case kTagTable:
        if (all_tags && follow) Attributes(element, "", false);
        return;
      case kTagImg:
      case kTagInput:
        if (follow) Attributes(element, "", false);
        return;
      case kTagScript: {
        // A self-closed script has no content to convert.
        if (element.CloseStyle != kCloseStyleSlash) RawTextBlock(element, "script", position, EmbeddedKind::Script);
        return;
      }
      case kTagParam:
        if (all_tags && follow) Param(element);
        return;
      default:
        break;
    }
    Attributes(element, "", false);
  }

  // The tags this walk acts on even without attributes.
  static bool ReadsBare(std::string_view lower_name) {
    switch (TagCodeOf(lower_name)) {
      case kTagHead:
      case kTagBase:
      case kTagBody:
      case kTagStyle:
      case kTagScript:
        return true;
      default:
        return false;
    }
  }

  // Elements are read in order; position only moves forward, by at least one, so the loop ends
  // when ReadElement finds no further element.
  void MainPass() {
    TkxElementExCore element;
    Reader::InitElement(text_, element);
    for (int32_t position = 0;;) {
      // Most elements of a page are text, end tags and bare tags, which change nothing here.
      position = Reader::SkipBareElements(text_, position, ReadsBare);
      Reader::ReadElement(text_, position, element);
      if (element.Result.ElementStart < 0) break;
      position = std::max(element.Result.Cursor, position + 1);
      if (!IsClosedTag(element)) continue;
      const int32_t code = TagCodeOf(Reader::ElementName(text_, element));
      // Tags unknown to the tag table, code 0, are read only when the all-tags setting is on.
      if (code == 0 && !s_.SearchLinksAllTags) continue;
      if (element.Kind == TkxElementKind::ekEndTag) {
        EndTag(code, element);
      } else {
        // StartTag may move position further, past a style or script block.
        StartTag(code, element, position);
      }
    }
  }

  TkxSavedCopy& copy_;
  const TkxWebSiteLinksFetcher_Options& s_;
  TkxFixContentToDisk_Data& data_;
  std::string_view text_;
  std::string_view charset_name_;
  bool do_not_follow_ = false;
  // in_head_ turns on at <head> and off at </head> or <body>; head_seen_ and content_type_done_
  // stay on once set, so at most one meta is inserted.
  bool in_head_ = false;
  bool head_seen_ = false;
  bool content_type_done_ = false;
  // Set when a removed base in the head was not self-closed, so EndTag removes its </base>.
  bool base_end_pending_ = false;
  // The local forms of the reference texts met so far, for other pages' links and for
  // resources; none when a text names nothing to convert.
  std::array<TkxTextMap<std::optional<std::string>>, 2> converted_;
};

}  // namespace

void ConvertHtmlLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data) {
  // A fresh converter for each call keeps the reuse maps and the head state to one content.
  HtmlConverter(copy, data).Run();
}

}  // namespace velmora
