// AnalyzeHtml: a head pass for the hints that must be known before the first reference
// (robots meta, base address, canonical link), then the main pass over every element.

#include <algorithm>
#include <optional>

#include "crawler/analysis/form_combinations.h"
#include "crawler/analysis/head_elements.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/page_text.h"
#include "crawler/analysis/reference_rules.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/fetch/http_date.h"
#include "crawler/scope/clean_link.h"
#include "crawler/workers/work_items.h"
#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/read_write_lock.h"
#include "foundation/text_mode.h"
#include "parsing/html_doc_utilities.h"
#include "parsing/sgml_doc_reader.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"

namespace velmora {

// Per-call state of one AnalyzeHtml. It is created fresh for each call, filled by the head pass
// and then read and changed by the main pass's tag handlers.
struct TkxPageAnalyzer::WalkState {
  bool in_head = false;
  bool do_not_follow = false;
  bool canonical_seen = false;
  bool title_found = false;
  // in_form is set by every <form>. form_started is set only when form searching is on.
  bool in_form = false;
  bool form_started = false;  // the fields below belong to an open <form>
  TkxFormFields form;
};

namespace {

using Reader = TkxSgmlDocReader;

// Gives nullopt when the attribute is absent, which is different from present but empty. Callers
// choose a default with value_or.
std::optional<std::string> Attribute(std::string_view text, const TkxElementExCore& element, std::string_view name) {
  return Reader::GetAttributeValue(text, element.Attributes, name);
}

// The key of a <meta>: its name, or its http-equiv when the name is missing or empty;
// trimmed and lower-cased.
std::string MetaKey(std::string_view text, const TkxElementExCore& element) {
  std::optional<std::string> key = Attribute(text, element, "name");
  // A name that is blank after trimming falls back to http-equiv. So name=" " with
  // http-equiv="Refresh" gives the key "refresh".
  if (!key || TrimBlanks(*key).empty()) key = Attribute(text, element, "http-equiv");
  return key ? LowerCase(TrimBlanks(*key)) : std::string();
}

// "7 days" -> minutes; 0 for anything that is not a positive count and a known unit.
int64_t RevisitMinutes(std::string_view content) {
  // "7 days" gives 7×1440 = 10080 and "2 weeks" gives 20160. A month counts as 30 days. "7", "7
  // hours" and "-7 days" give 0. At most 9 digits are read, so stoll and the multiplication cannot
  // overflow int64.
  content = TrimBlanks(content);
  const std::size_t blank = content.find(' ');
  const std::string_view count_text = content.substr(0, blank);
  const std::string unit =
      blank == std::string_view::npos ? std::string() : LowerCase(TrimBlanks(content.substr(blank + 1)));
  if (count_text.empty() || count_text.size() > 9 ||
      !std::all_of(count_text.begin(), count_text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  const int64_t count = std::stoll(std::string(count_text));
  if (unit == "days") return count * 1440;
  if (unit == "weeks") return count * 10080;
  if (unit == "months") return count * 43200;
  return 0;
}

// The address of a meta refresh without the quotes pages often put around it.
std::string_view Unquoted(std::string_view address) {
  // Quotes are removed only when both ends carry the same quote character. "'a.html'" becomes
  // a.html, while "'a.html\"" stays as it is.
  if (address.size() >= 2 && (address.front() == '\'' || address.front() == '"') && address.back() == address.front()) {
    return address.substr(1, address.size() - 2);
  }
  return address;
}

// Without the spelling count, text, end tags and bare tags other than these change
// nothing, and they are most elements of a page.
bool ReadsBareElement(std::string_view lower_name) {
  // Used only as the skip test of SkipBareElements when no spelling table is set.
  switch (TagCodeOf(lower_name)) {
    case kTagHead:
    case kTagBody:
    case kTagTitle:
    case kTagStyle:
    case kTagScript:
    case kTagForm:
    case kTagSelect:
    case kTagOption:
    case kTagButton:
    case kTagInput:
      return true;
    default:
      return false;
  }
}

}  // namespace

void TkxPageAnalyzer::AnalyzeHtml(std::string_view text) {
  WalkState walk;
  HeadPass(text, walk);
  // Reads the state bits after the head pass, which may just have set the robots nofollow bit. The
  // bit is obeyed only when RobotsMetaObeyNoFollow is on.
  walk.do_not_follow = s_.RobotsMetaObeyNoFollow && (StateBits() & kCrawlStateMetaNoFollow) != 0;
  walk.in_head = false;
  MainPass(text, walk);
}

void TkxPageAnalyzer::HeadPass(std::string_view text, WalkState& walk) {
  ForEachHeadElement(
      text, [this](std::string_view name) { return TagCode(name); },
      [&](TkxElementExCore& element, int32_t code) {
        if (code == kTagMeta) {
          if (MetaKey(text, element) != "robots") return;
          const std::string content = LowerCase(TrimBlanks(Attribute(text, element, "content").value_or("")));
          CrawlStateWord bits = 0;
          // "none" implies both noindex and nofollow. The tests look for substrings, so "noindex,
          // follow" sets only the noindex bit.
          if (content.find("none") != std::string::npos || content.find("noindex") != std::string::npos) {
            bits |= kCrawlStateMetaNoIndex;
          }
          if (content.find("none") != std::string::npos || content.find("nofollow") != std::string::npos) {
            bits |= kCrawlStateMetaNoFollow;
          }
          if (bits != 0) SetStateBits(bits);
        } else if (code == kTagBase) {
          const std::optional<std::string> href = Attribute(text, element, "href");
          if (!href || TrimBlanks(*href).empty()) return;
          TkxCleanLinkData data;
          // The base href is entity-decoded in the page charset, converted to the code page and
          // resolved against the page address. An empty result leaves BasePath as it was.
          data.Base = page_address_;
          data.Address = PageTextToCodePage(
              TkxSgmlDocUtilities::DecodeEntities(TrimBlanks(*href), DecodingCharset(charset_)), charset_);
          CleanLink(data, s_);
          // Relative references are resolved in the folder the base address names.
          if (!data.Address.empty()) page_.Item->BasePath = UriCutToDirectory(UriStripQuery(data.Address), false);
        } else if (code == kTagLink && !walk.canonical_seen) {
          const std::optional<std::string> href = Attribute(text, element, "href");
          if (!href || LowerCase(TrimBlanks(Attribute(text, element, "rel").value_or(""))) != "canonical") return;
          walk.canonical_seen = true;
          // Only the first link whose rel is exactly "canonical" after trimming counts. It is
          // reported as a redirect only under RobotsLinkObeyCanonical.
          SetStateBits(kCrawlStateCanonicalSeen);
          if (s_.RobotsLinkObeyCanonical) Report(*href, TkxRelationKind::Redirect, true);
        }
      });
}

bool TkxPageAnalyzer::RawTextContent(std::string_view text, std::string_view lower_name, TkxElementExCore& element,
                                     int32_t& position, std::string_view& content) {
  // The content runs from the start tag's cursor to the start of the matching end tag, and
  // position then moves past that end tag. When no end tag is found, position is left alone and
  // the main loop reads the content on as HTML.
  const int32_t start = element.Result.Cursor;
  Reader::SkipToEndTag(text, start, element, lower_name);
  if (element.Result.ElementStart < 0) return false;
  content = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(element.Result.ElementStart - start));
  position = std::max(element.Result.Cursor, position + 1);
  return true;
}

void TkxPageAnalyzer::MainPass(std::string_view text, WalkState& walk) {
  TkxElementExCore element;
  Reader::InitElement(text, element);
  // Counting spelling needs every text element, so bare elements are skipped only when there is no
  // spelling table.
  const bool skip_bare = s_.CharsTable == nullptr;
  for (int32_t position = 0;;) {
    if (skip_bare) position = Reader::SkipBareElements(text, position, ReadsBareElement);
    Reader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) break;
    const int32_t here = position;
    // position always advances by at least one character, so a read that does not move the cursor
    // cannot loop forever.
    position = std::max(element.Result.Cursor, here + 1);
    if (element.Kind == TkxElementKind::ekText) {
      if (s_.CharsTable != nullptr && element.Text.Start >= 0 && element.Text.End > element.Text.Start) {
        CountSpelling(text.substr(static_cast<std::size_t>(element.Text.Start),
                                  static_cast<std::size_t>(element.Text.End - element.Text.Start)));
      }
      continue;
    }
    // Tags that IsClosedTag rejects are ignored completely.
    if (!IsClosedTag(element)) continue;
    const int32_t code = TagCode(Reader::ElementName(text, element));
    if (element.Kind == TkxElementKind::ekEndTag) {
      if (code != 0) EndTag(code, walk);
      continue;
    }
    // Start tags with code 0 get only the every-tag rule references and their event attributes,
    // and only under SearchLinksAllTags while links are followed.
    if (code == 0) {
      if (s_.SearchLinksAllTags && !walk.do_not_follow) {
        RuleReferences(text, code, element, true);
        EventAttributes(text, element);
      }
      continue;
    }
    // Rule references are read from the start tag before any raw-text handling. follow is passed
    // on, so each rule decides for itself whether it applies under nofollow.
    RuleReferences(text, code, element, !walk.do_not_follow);
    // The raw-text elements: their content is consumed here as a unit; without an end
    // tag it is read on as HTML.
    std::string_view content;
    if (code == kTagStyle) {
      // The style content is always consumed when its end tag exists, even when it is not
      // searched, so it is never read as markup.
      if (RawTextContent(text, "style", element, position, content) && s_.SearchLinksJavascript &&
          !walk.do_not_follow) {
        AnalyzeStyleSheet(content);
      }
      continue;
    }
    // Only the first title inside the head is stored. A later title, or any title with
    // StoreContentTitles off, falls through to StartTag, and its text is read as HTML.
    if (code == kTagTitle && walk.in_head && !walk.title_found && s_.StoreContentTitles) {
      if (RawTextContent(text, "title", element, position, content)) {
        const std::string title = RecordText(TrimBlanks(content));
        walk.title_found = true;
        // Record fields are written only while holding page_.RecordLock, as everywhere in this
        // analyzer.
        TkxWriteLock hold(*page_.RecordLock);
        record_->SetTitle(title);
      }
      continue;
    }
    if (code == kTagScript) {
      const bool search = s_.SearchLinksJavascript && !walk.do_not_follow;
      // A self-closed <script/> has no content, so no search for </script> is made for it. Other
      // scripts are consumed even when not searched.
      if (element.CloseStyle != kCloseStyleSlash && RawTextContent(text, "script", element, position, content) &&
          search) {
        AnalyzeScript(content);
      }
      continue;
    }
    StartTag(text, code, element, walk);
  }
}

// Reacts to end tags that close state: head, select and form.
void TkxPageAnalyzer::EndTag(int32_t code, WalkState& walk) {
  switch (code) {
    case kTagHead:
      walk.in_head = false;
      break;
    case kTagSelect:
      walk.form.EndSelect();
      break;
    case kTagForm: {
      walk.in_form = false;
      // A form whose collection never started reports nothing. A started form with a rejected
      // method, such as "put", reports its action alone because no fields were added.
      if (!walk.form_started) break;
      walk.form_started = false;
      for (const std::string& address : walk.form.End()) Report(address, TkxRelationKind::Link, true);
      break;
    }
    default:
      break;
  }
}

void TkxPageAnalyzer::StartTag(std::string_view text, int32_t code, TkxElementExCore& element, WalkState& walk) {
  const bool follow = !walk.do_not_follow;
  const bool all_tags = s_.SearchLinksAllTags && follow;
  const bool forms = s_.SearchLinksFormTags && follow;
  switch (code) {
    case kTagHtml:
      HtmlLanguage(text, element);
      break;
    case kTagHead:
      walk.in_head = true;
      break;
    case kTagBody:
      walk.in_head = false;
      // The body's onload is read as script only when all tags are searched, scripts are searched
      // and links are followed.
      if (all_tags && s_.SearchLinksJavascript) {
        if (const auto onload = Attribute(text, element, "onload")) AnalyzeScript(*onload);
      }
      break;
    case kTagMeta:
      Meta(text, element);
      break;
    case kTagA:
      if (follow) Anchor(text, element);
      break;
    case kTagTd:
    case kTagTable:
    case kTagImg:
      // Image attributes are read whenever links are followed. Table and cell attributes are read
      // only with SearchLinksAllTags.
      if (follow && (code == kTagImg || s_.SearchLinksAllTags)) ImageOrTableAttributes(text, element, code == kTagImg);
      break;
    case kTagLink:
    case kTagArea:
    case kTagEmbed:
    case kTagApplet:
    case kTagObject:
    case kTagFrame:
    case kTagIframe:
      break;  // only the references of the rule table
    case kTagParam:
      if (all_tags) Param(text, element);
      break;
    case kTagForm:
      walk.in_form = true;
      // Without form searching, in_form is still set but nothing is collected and End is never
      // called. A second <form> before </form> restarts collection, and Begin drops the earlier
      // fields.
      if (!forms) break;
      walk.form_started = true;
      walk.form.Begin(Attribute(text, element, "action").value_or(""), Attribute(text, element, "method").value_or(""));
      break;
    case kTagInput:
      Input(text, element, walk);
      break;
    case kTagButton:
    case kTagSelect:
    case kTagOption:
      FormChoice(text, code, element, walk);
      break;
    default:
      // base, and style or title where they are not read as raw text.
      if (follow) EventAttributes(text, element);
      break;
  }
}

// The page's language from <html lang>, unless the headers already gave one.
void TkxPageAnalyzer::HtmlLanguage(std::string_view text, const TkxElementExCore& element) {
  uint8_t language;
  {
    TkxReadLock hold(*page_.RecordLock);
    language = record_->LanguageCode;
  }
  // Codes 0 and 1 count as no language yet. Any higher code, for example from the headers, is
  // kept. xml:lang is read only when lang is missing.
  if (language > 1) return;
  std::optional<std::string> lang = Attribute(text, element, "lang");
  if (!lang) lang = Attribute(text, element, "xml:lang");
  if (!lang) return;
  const uint8_t found = LanguageCode(TrimBlanks(*lang));
  TkxWriteLock hold(*page_.RecordLock);
  record_->LanguageCode = found;
}

void TkxPageAnalyzer::Anchor(std::string_view text, const TkxElementExCore& element) {
  // Under RobotsAObeyNoFollow, an anchor whose rel holds nofollow is skipped completely, event
  // attributes included.
  if (s_.RobotsAObeyNoFollow) {
    const auto rel = Attribute(text, element, "rel");
    if (rel && RelHasNoFollow(*rel)) return;
  }
  for (const TkxElementExAttrData& attribute : element.Attributes) {
    if (!attribute.Valid) continue;
    const TkxLowerCaseName lower(Reader::AttributeName(text, attribute));
    const std::string_view name = lower.View();
    const std::string_view value = Reader::AttributeValueView(text, attribute);
    // href goes through AnalyzeHref so that javascript: links are read as script. Every other
    // attribute is offered as an event attribute.
    if (name == "href") {
      AnalyzeHref(value);
    } else {
      AnalyzeEventAttribute(name, value);
    }
  }
}

// The text attributes of images and tables count for spelling; the others may hold
// script.
void TkxPageAnalyzer::ImageOrTableAttributes(std::string_view text, const TkxElementExCore& element, bool image) {
  for (const TkxElementExAttrData& attribute : element.Attributes) {
    if (!attribute.Valid) continue;
    const TkxLowerCaseName lower(Reader::AttributeName(text, attribute));
    const std::string_view name = lower.View();
    const std::string_view value = Reader::AttributeValueView(text, attribute);
    // The image's src and the table's background are reported by the rule table in RuleReferences.
    // Skipping them here keeps them from being reported twice.
    if (name == (image ? "src" : "background")) continue;  // a rule of the table
    if (image ? (name == "title" || name == "alt") : name == "summary") {
      CountSpelling(value);
    } else {
      AnalyzeEventAttribute(name, value);
    }
  }
}

// A button, select or option: a field of an accepted form, else an element whose event
// attributes may hold script.
void TkxPageAnalyzer::FormChoice(std::string_view text, int32_t code, const TkxElementExCore& element,
                                 WalkState& walk) {
  const bool follow = !walk.do_not_follow;
  // Fields are collected only while form searching is on, links are followed, a form has started
  // and its method was accepted.
  const bool in_accepted_form = s_.SearchLinksFormTags && follow && walk.form_started && walk.form.MethodAccepted();
  if (code == kTagOption) {
    // An option outside an open select or an accepted form only has its event attributes read, and
    // only while links are followed.
    if (in_accepted_form && walk.form.InSelect()) {
      walk.form.AddOption(Attribute(text, element, "value").value_or(""));
    } else if (follow) {
      EventAttributes(text, element);
    }
    return;
  }
  if (!in_accepted_form) {
    if (follow) EventAttributes(text, element);
    return;
  }
  const auto name = Attribute(text, element, "name");
  // A nameless button or select adds no group.
  if (!name || name->empty()) return;
  if (code == kTagButton) {
    walk.form.AddField(*name, Attribute(text, element, "value").value_or(""));
  } else {
    walk.form.BeginSelect(*name);
  }
}

void TkxPageAnalyzer::Input(std::string_view text, const TkxElementExCore& element, WalkState& walk) {
  if (walk.do_not_follow) return;
  for (const TkxElementExAttrData& attribute : element.Attributes) {
    if (!attribute.Valid) continue;
    const TkxLowerCaseName lower(Reader::AttributeName(text, attribute));
    const std::string_view name = lower.View();
    // name, type and value make up the field itself, and src belongs to the rule table. Every
    // other attribute may hold script.
    if (name == "name" || name == "type" || name == "value") continue;
    if (name != "src") AnalyzeEventAttribute(name, Reader::AttributeValueView(text, attribute));
  }
  if (!s_.SearchLinksFormTags || !walk.form_started || !walk.form.MethodAccepted()) return;
  const auto name = Attribute(text, element, "name");
  if (!name || name->empty()) return;
  const std::string type = Attribute(text, element, "type").value_or("");
  const std::string value = Attribute(text, element, "value").value_or("");
  // Reset and submit inputs add no field. A checkbox gives two alternatives, and a radio button
  // gives its value for merging later. Every other type gives one fixed pair, so a text input q
  // with no value gives "q=".
  if (type == "reset" || type == "submit") return;
  if (type == "checkbox") {
    walk.form.AddCheckbox(*name);
  } else if (type == "radio") {
    walk.form.AddRadio(*name, value);
  } else {
    walk.form.AddField(*name, value);
  }
}

void TkxPageAnalyzer::Meta(std::string_view text, const TkxElementExCore& element) {
  const std::string key = MetaKey(text, element);
  if (key.empty()) return;
  const std::optional<std::string> content_value = Attribute(text, element, "content");
  const std::string_view content = content_value ? std::string_view(*content_value) : std::string_view();
  if (key == "refresh") {
    if (!content_value) return;
    const TkxMetaRefresh refresh = TkxHtmlDocUtilities::ParseMetaRefresh(content);
    std::string_view address = Unquoted(TrimBlanks(refresh.Address));
    // A refresh without an address points at the page itself.
    if (address.empty()) address = page_address_;
    // A refresh with no delay counts as a redirect and marks the page's state. Any other delay
    // reports the address as a source.
    if (refresh.Delay == 0) {
      SetStateBits(kCrawlStateMetaRefreshSeen);
      Report(address, TkxRelationKind::Redirect, true);
    } else {
      Report(address, TkxRelationKind::Source, true);
    }
  } else if (key == "revisit-after" || key == "revisit") {
    // The count is clamped to the uint16 range, so "7 months" (302400 minutes) is stored as 65535.
    const uint16_t minutes = static_cast<uint16_t>(std::clamp<int64_t>(RevisitMinutes(content), 0, 65535));
    TkxWriteLock hold(*page_.RecordLock);
    record_->RevisitAfterMins = minutes;
  } else if (key == "last-modified") {
    {
      TkxReadLock hold(*page_.RecordLock);
      // A date already stored, such as one from the headers, is kept. Values below 1.0 count as
      // unset, both here and for the parsed date.
      if (record_->LastModified >= 1.0) return;
    }
    const double date = ParseHttpDate(TrimBlanks(content));
    if (date < 1.0) return;
    TkxWriteLock hold(*page_.RecordLock);
    record_->LastModified = date;
  } else if (key == "content-language") {
    const uint8_t found = LanguageCode(TrimBlanks(content));
    TkxWriteLock hold(*page_.RecordLock);
    // The check and the write happen under the same write lock, so a language set in the meantime
    // is not replaced.
    if (record_->LanguageCode <= 1) record_->LanguageCode = found;
  } else if ((key == "description" && s_.StoreContentDescs) || (key == "keywords" && s_.StoreContentKeys)) {
    const std::string_view trimmed = TrimBlanks(content);
    // The record gets the text converted by RecordText, while the spelling count reads the trimmed
    // page text.
    const std::string stored = RecordText(trimmed);
    {
      TkxWriteLock hold(*page_.RecordLock);
      if (key == "description") {
        record_->SetDescription(stored);
      } else {
        record_->SetKeywords(stored);
      }
    }
    CountSpelling(trimmed);
  }
}

void TkxPageAnalyzer::Param(std::string_view text, const TkxElementExCore& element) {
  const std::string name = LowerCase(Attribute(text, element, "name").value_or(""));
  const std::string value = Attribute(text, element, "value").value_or("");
  // These parameter names carry an address in their value.
  if (name == "code" || name == "movie" || name == "url" || name == "src" || name == "data") {
    Report(value, TkxRelationKind::Source, true);
    return;
  }
  if (name != "flashvars") return;
  std::string_view rest = value;
  // Splits the value at "&" and lower-cases each key. So "streamName=clip&thumbSrc=t.jpg" reports
  // "clip.flv" and "t.jpg". Parts without "=" are skipped.
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view part = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = LowerCase(part.substr(0, equals));
    const std::string_view var = part.substr(equals + 1);
    if (key == "streamname") {
      std::string stream(var);
      if (UriGetExtension(stream).empty()) stream += ".flv";
      Report(stream, TkxRelationKind::Source, true);
    } else if (key == "videosrc" || key == "thumbsrc") {
      Report(var, TkxRelationKind::Source, true);
    }
  }
}

void TkxPageAnalyzer::EventAttributes(std::string_view text, const TkxElementExCore& element) {
  if (!s_.SearchLinksJavascript) return;
  for (const TkxElementExAttrData& attribute : element.Attributes) {
    if (!attribute.Valid) continue;
    AnalyzeEventAttribute(TkxLowerCaseName(Reader::AttributeName(text, attribute)).View(),
                          Reader::AttributeValueView(text, attribute));
  }
}

void TkxPageAnalyzer::RuleReferences(std::string_view text, int32_t code, const TkxElementExCore& element,
                                     bool follow) {
  // An element for which IsHostHint holds reports no rule references at all.
  if (IsHostHint(text, code, element)) return;
  // The rules of the tag's own code run first, then the rules for every tag.
  for (const std::span<const TkxReferenceRule> rules : {ReferenceRulesOf(code), ReferenceRulesOfEveryTag()}) {
    for (const TkxReferenceRule& rule : rules) RuleReference(text, rule, element, follow);
  }
}

void TkxPageAnalyzer::RuleReference(std::string_view text, const TkxReferenceRule& rule,
                                    const TkxElementExCore& element, bool follow) {
  if (!RuleApplies(rule, s_, follow)) return;
  const std::optional<std::string> value = Attribute(text, element, rule.Attribute);
  // A fragment names a part of this page (an SVG symbol), not another file.
  if (!value || TrimBlanks(*value).starts_with('#')) return;
  // rule.Value tells how to read the attribute: as one address, as an href that may hold script,
  // as a list of srcset candidates, or as a background that may be a style.
  switch (rule.Value) {
    case TkxRuleValue::Address:
      Report(*value, rule.Kind, true);
      break;
    case TkxRuleValue::Href:
      AnalyzeHref(*value);
      break;
    case TkxRuleValue::Candidates:
      // Each candidate is given as an offset and length into the attribute value, so the addresses
      // are reported as slices of the value.
      for (const auto& [at, length] : SrcSetAddresses(*value)) {
        Report(std::string_view(*value).substr(at, length), rule.Kind, true);
      }
      break;
    case TkxRuleValue::Background:
      if (IsStyleValue(*value)) {
        AnalyzeStyleSheet(*value);
      } else {
        Report(*value, rule.Kind, true);
      }
      break;
  }
}

void TkxPageAnalyzer::AnalyzeHref(std::string_view value) {
  const std::string_view href = TrimBlanks(value);
  // The "javascript:" prefix is matched in any case, so "JavaScript:go('a.html')" hands
  // "go('a.html')" to the script search. Such an href is never reported as a link, even with
  // SearchLinksJavascript off.
  if (href.size() >= 11 && LowerCase(href.substr(0, 11)) == "javascript:") {
    if (s_.SearchLinksJavascript) AnalyzeScript(href.substr(11));
    return;
  }
  Report(href, TkxRelationKind::Link, true);
}

void TkxPageAnalyzer::AnalyzeEventAttribute(std::string_view lower, std::string_view value) {
  if (!s_.SearchLinksJavascript) return;
  // Only these five handlers are read as script, after any "javascript:" prefix is removed. A
  // style attribute is read as a style sheet, and all other attributes are ignored.
  if (lower == "onchange" || lower == "onclick" || lower == "onmouseout" || lower == "onmouseover" ||
      lower == "onmousemove") {
    if (value.size() >= 11 && LowerCase(value.substr(0, 11)) == "javascript:") value.remove_prefix(11);
    AnalyzeScript(value);
  } else if (lower == "style") {
    AnalyzeStyleSheet(value);
  }
}

}  // namespace velmora
