// What every search of a page shares: reporting references, record texts and bits,
// spelling counts, and the content search.

#include "crawler/analysis/page_analyzer.h"

#include <algorithm>

#include "crawler/analysis/page_text.h"
#include "crawler/analysis/tag_table.h"
#include "crawler/workers/work_items.h"
#include "foundation/read_write_lock.h"
#include "foundation/text_mode.h"
#include "parsing/doc_custom_search.h"
#include "parsing/sgml_doc_utilities.h"
#include "parsing/spelling.h"
#include "parsing/symbol_table.h"
#include "sitedata/uri_info.h"

namespace velmora {

TkxPageAnalyzer::TkxPageAnalyzer(Page page) : page_(std::move(page)), s_(*page_.Settings), record_(page_.Item->Record) {
  TkxReadLock hold(*page_.RecordLock);
  page_address_.assign(record_->GetFullAddress());
  charset_ = record_->CharsetCode;
  spelling_errors_ = record_->ValidationErrorsSpelling;
}

int32_t TkxPageAnalyzer::TagCode(std::string_view name) const {
  // The trie also answers for names that only begin with a tag's ("header" for "head"),
  // so its answer must agree with the tag's own code. Most elements of a page (div, span,
  // p, li) are no tag of the table: they are told by that code alone, without walking the
  // trie that every worker shares and counts its hits in.
  const int32_t own = TagCodeOf(name);
  return own > 0 && page_.Tags->FindSymbol(TkxLowerCaseName(name).View()) == own ? own : 0;
}

void TkxPageAnalyzer::Report(std::string_view text, TkxRelationKind kind, bool decode) {
  // A page names a few thousand addresses, nearly all without references or bytes to
  // convert: those pass on as they stand.
  std::string decoded;
  if (decode && text.find('&') != std::string_view::npos) {
    decoded = TkxSgmlDocUtilities::DecodeEntities(text, DecodingCharset(charset_));
    text = decoded;
  }
  std::string converted;
  const std::string_view address = PageTextInCodePage(text, charset_, converted);
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // An empty reference would only name the page itself.
  if (std::all_of(address.begin(), address.end(), blank)) return;
  page_.AddFoundLink(address, kind);
}

std::string TkxPageAnalyzer::RecordText(std::string_view text) const {
  return PageTextToUtf8(text, charset_);
}

void TkxPageAnalyzer::CountSpelling(std::string_view text) {
  if (s_.CharsTable == nullptr) return;
  CountMisspellings(PageTextToCodePage(text, charset_), s_.CharsTable, spelling_errors_);
}

void TkxPageAnalyzer::StoreSpellingErrors() {
  if (s_.CharsTable == nullptr) return;
  TkxWriteLock hold(*page_.RecordLock);
  record_->ValidationErrorsSpelling = spelling_errors_;
}

void TkxPageAnalyzer::SetStateBits(CrawlStateWord bits) {
  TkxWriteLock hold(*page_.RecordLock);
  record_->CrawlState = record_->CrawlState | bits;
}

CrawlStateWord TkxPageAnalyzer::StateBits() const {
  TkxReadLock hold(*page_.RecordLock);
  return record_->CrawlState;
}

void TkxPageAnalyzer::SearchContent(std::string_view text) {
  const auto& names = s_.SearchContentNames;
  const auto& patterns = s_.SearchContentPatterns;
  if (names.empty() || names.size() != patterns.size() || record_->Extension == nullptr) return;
  std::string result;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int count = TkxDocCustomSearch::CountContentMatches(text, patterns[i]);
    if (count <= 0) continue;
    if (!result.empty()) result.push_back(';');
    result.append(names[i]).append("=").append(std::to_string(count));
  }
  const std::string stored = RecordText(result);
  TkxWriteLock hold(*page_.RecordLock);
  record_->Extension->SetSearchStrings(stored);
}

}  // namespace velmora
