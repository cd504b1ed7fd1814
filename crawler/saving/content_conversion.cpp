// ConvertContent and the bookkeeping of replacements within one content.

#include "crawler/saving/content_conversion.h"

#include <algorithm>

#include "crawler/analysis/content_search.h"
#include "crawler/saving/saved_copy.h"

namespace velmora {

// The inner data copies the context (charset, record, addresses, candidates flag) but starts with
// no replacements, so its positions count from the start of `text`.
TkxFixContentToDisk_Data TkxFixContentToDisk_Data::Embedded(std::string_view text) const {
  TkxFixContentToDisk_Data inner;
  inner.ReEncoded = ReEncoded;
  inner.Charset = Charset;
  inner.Record = Record;
  inner.PageAddress = PageAddress;
  inner.BaseAddress = BaseAddress;
  inner.Content = text;
  inner.CandidatesOnly = CandidatesOnly;
  return inner;
}

// An unchanged text records nothing; `position` and the old length are byte offsets into Content.
void TkxFixContentToDisk_Data::Replace(std::size_t position, std::string_view old_text, std::string new_text) {
  if (old_text == new_text) return;
  Replacements.push_back({position, old_text.size(), std::move(new_text)});
}

// The piece sizes are summed first so the result is allocated once.
std::string TkxFixContentToDisk_Data::Result() const {
  if (Replacements.empty()) return std::string(Content);
  const std::vector<std::string_view> pieces = Pieces();
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string result;
  result.reserve(size);
  for (std::string_view piece : pieces) result.append(piece);
  return result;
}

std::vector<std::string_view> TkxFixContentToDisk_Data::Pieces() const {
  std::vector<const Replacement*> order;
  order.reserve(Replacements.size());
  for (const Replacement& replacement : Replacements) order.push_back(&replacement);
  // A stable sort keeps insertion order among equal positions: after a non-empty replacement, a
  // second one at the same position falls under the copied check and is dropped, while after a
  // zero-length insertion it is kept.
  std::stable_sort(order.begin(), order.end(),
                   [](const Replacement* a, const Replacement* b) { return a->Position < b->Position; });
  std::vector<std::string_view> pieces;
  pieces.reserve(2 * order.size() + 1);
  std::size_t copied = 0;
  for (const Replacement* replacement : order) {
    // A replacement inside text already replaced (never made by the converters) is dropped.
    if (replacement->Position < copied || replacement->Position + replacement->OldLength > Content.size()) continue;
    // For Content "abcdef" with (4,1,"X") and (1,2,"YZ"), the pieces are "a","YZ","d","X","f",
    // giving "aYZdXf".
    pieces.push_back(Content.substr(copied, replacement->Position - copied));
    pieces.push_back(replacement->NewText);
    copied = replacement->Position + replacement->OldLength;
  }
  pieces.push_back(Content.substr(copied));
  // The views point into Content and the stored new texts, so they are valid only while this
  // object and Content's source live.
  return pieces;
}

std::string TkxSavedCopy::ConvertContent(const TkxSavedRecordFacts& record, std::string_view text,
                                         const TkxScriptCandidates* script_candidates) {
  TkxFixContentToDisk_Data data;
  Convert(record, text, script_candidates, data);
  return data.Result();
}

void TkxSavedCopy::Convert(const TkxSavedRecordFacts& record, std::string_view text,
                           const TkxScriptCandidates* script_candidates, TkxFixContentToDisk_Data& data) {
  // Charsets 2 and 3 are both handled as charset 2 with ReEncoded set; any other charset passes
  // through unchanged.
  const bool unicode = record.Charset == 2 || record.Charset == 3;
  data.ReEncoded = unicode;
  data.Charset = unicode ? 2 : record.Charset;
  data.Record = &record;
  data.PageAddress = record.Address;
  data.Content = text;
  // The record's relative flag, content kind and settings pick the converter; any search kind not
  // listed is converted as HTML.
  switch (ContentSearchOf(record.Relative, record.ContentKind, s_)) {
    case TkxContentSearch::StyleSheet:
      ConvertStyleSheetLinks(*this, data);
      break;
    case TkxContentSearch::Script:
      // Candidates are passed on only when they describe this exact text, so a script is never
      // converted with candidates found in another text.
      ConvertScriptLinks(
          *this, data,
          script_candidates != nullptr && script_candidates->Describes(text) ? script_candidates : nullptr);
      break;
    case TkxContentSearch::Manifest:
      ConvertManifestLinks(*this, data);
      break;
    default:
      ConvertHtmlLinks(*this, data);
      break;
  }
}

}  // namespace velmora
