#pragma once

// The link extraction of one page: HTML, style sheets, scripts and Flash movies are
// searched for references, which go to the crawl session one by one, and the page facts
// found on the way (robots hints, canonical and refresh redirects, base address, title,
// description, keywords, language, revisit interval, last-modified time, spelling
// errors, content-search counts) are written to the page's record.
//
// One analyzer per analysed page, used by one worker thread. Record fields are written
// under the record's write lock; the tag table is only read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"
#include "crawler/options/crawl_state.h"
#include "parsing/sgml_element.h"

namespace velmora {

class TkxMultiReadExclusiveWrite_CounterLock;
class TkxScriptCandidates;
class TkxSymbolTable;
class TkxUriInfo;
struct TkxAnalyzeLinkItem;
struct TkxReferenceRule;

class TkxPageAnalyzer {
 public:
  // Receives each found reference: character references already decoded where the page's
  // markup asks for it, and the text converted from the page's character set to the
  // code page, so it can be cleaned at once.
  using FoundLinkSink = std::function<void(std::string_view text, TkxRelationKind kind)>;

  struct Page {
    const TkxWebSiteLinksFetcher_Options* Settings = nullptr;  // prepared (scope filters)
    TkxAnalyzeLinkItem* Item = nullptr;                        // its Record is the page
    TkxMultiReadExclusiveWrite_CounterLock* RecordLock = nullptr;
    TkxSymbolTable* Tags = nullptr;  // filled by FillTagTable
    FoundLinkSink AddFoundLink;
  };

  explicit TkxPageAnalyzer(Page page);

  // The references and facts of an HTML text: a head pass (robots hints, base address,
  // canonical link) and then the main pass over every element.
  void AnalyzeHtml(std::string_view text);
  // url(...) in any rule, image-set() strings and @import rules.
  void AnalyzeStyleSheet(std::string_view text);
  // The module specifiers, then addresses assigned to locations or opened in windows;
  // with SearchLinksJavascriptEx also the strings of assignments, arrays and call
  // arguments. All but the specifiers are reported as guesses (the item's Guessing flag
  // is set meanwhile). `convertible`, when given, receives the strings the conversion
  // of this text rewrites.
  void AnalyzeScript(std::string_view text, TkxScriptCandidates* convertible = nullptr);
  // Only the module specifiers (module_imports.h): all that is read of another host's
  // script, whose guesses would only send requests there.
  void AnalyzeModuleSpecifiers(std::string_view text, TkxScriptCandidates* convertible = nullptr);
  // The icons a web app manifest names (manifest_icons.h).
  void AnalyzeManifest(std::string_view text);
  // Converts the item's content (a Flash movie) with ExternalFlashTool and analyses
  // the converter's output as HTML.
  void AnalyzeFlash();
  // The counts of SearchContentPatterns in the page text, stored on the record.
  void SearchContent(std::string_view text);

  // The script and style handling of one attribute (by its lower-cased name).
  void AnalyzeEventAttribute(std::string_view lower, std::string_view value);
  // An href: a "javascript:" address is searched as a script, anything else is a link.
  void AnalyzeHref(std::string_view value);

  // Whether a text found by the style-sheet or (`script`) script search is reported.
  static bool IsLinkCandidate(std::string_view text, bool script, const TkxWebSiteLinksFetcher_Options& settings);
  // Whether a text of a script looks like an address: none of the characters of code
  // (blanks, brackets, asterisks, commas, quotes...), and a path (of an absolute address
  // too) that ends in the delimiter or names a file with a listed extension, which a name
  // without a folder must take from the well-known file types. A `location` value (given
  // to the location or to window.open) may also be any absolute address or a
  // root-relative path without extension.
  static bool IsScriptAddress(std::string_view text, bool location, const TkxWebSiteLinksFetcher_Options& settings);

  // Spelling errors are counted here and written to the record by this call.
  void StoreSpellingErrors();

 private:
  struct WalkState;

  void HeadPass(std::string_view text, WalkState& walk);
  void MainPass(std::string_view text, WalkState& walk);
  void StartTag(std::string_view text, int32_t code, TkxElementExCore& element, WalkState& walk);
  void HtmlLanguage(std::string_view text, const TkxElementExCore& element);
  void Anchor(std::string_view text, const TkxElementExCore& element);
  void ImageOrTableAttributes(std::string_view text, const TkxElementExCore& element, bool image);
  void FormChoice(std::string_view text, int32_t code, const TkxElementExCore& element, WalkState& walk);
  void EndTag(int32_t code, WalkState& walk);
  void Meta(std::string_view text, const TkxElementExCore& element);
  void Param(std::string_view text, const TkxElementExCore& element);
  void Input(std::string_view text, const TkxElementExCore& element, WalkState& walk);
  // Every valid attribute through AnalyzeEventAttribute.
  void EventAttributes(std::string_view text, const TkxElementExCore& element);
  // The references the rule table gives for the element's tag (reference_rules.h).
  void RuleReferences(std::string_view text, int32_t code, const TkxElementExCore& element, bool follow);
  void RuleReference(std::string_view text, const TkxReferenceRule& rule, const TkxElementExCore& element, bool follow);
  // One string of a script's statements, at `start` of the script.
  void ScriptString(std::size_t start, std::string_view candidate, TkxScriptCandidates* convertible);
  // Moves on to the end of a raw-text element; false (nothing consumed) without one.
  bool RawTextContent(std::string_view text, std::string_view lower_name, TkxElementExCore& element, int32_t& position,
                      std::string_view& content);

  // Hands a reference on; `decode` decodes character references first.
  void Report(std::string_view text, TkxRelationKind kind, bool decode);
  void CountSpelling(std::string_view text);
  // A text of the page as the record keeps it (UTF-8).
  std::string RecordText(std::string_view text) const;
  int32_t TagCode(std::string_view name) const;
  void SetStateBits(CrawlStateWord bits);
  CrawlStateWord StateBits() const;

  Page page_;
  const TkxWebSiteLinksFetcher_Options& s_;
  TkxUriInfo* record_;
  std::string page_address_;
  uint8_t charset_ = 0;  // of the text being analysed
  uint8_t spelling_errors_ = 0;
};

}  // namespace velmora
