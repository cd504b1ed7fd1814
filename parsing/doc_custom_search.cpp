/*
 * Steps one pattern through a copy of the input text kept in the object, match by match. The first
 * FindNext after construction or Restart searches from the start of the text, and every later one
 * resumes at next_position_, a 1-based position.
 */
#include "parsing/doc_custom_search.h"

#include <algorithm>

namespace velmora {

TkxDocCustomSearch::TkxDocCustomSearch() {
  regex_.SetModifiers("gis");
}

void TkxDocCustomSearch::SetPattern(std::string_view expression, int group_index) {
  regex_.SetExpression(expression);
  group_index_ = group_index;
}

void TkxDocCustomSearch::Restart() {
  regex_.SetInput(input_text_);
  first_search_pending_ = true;
  next_position_ = 1;
}

void TkxDocCustomSearch::FindNext() {
  match_text_.clear();
  found_ = false;
  if (regex_.Expression().empty()) return;
  if (first_search_pending_) {
    found_ = regex_.ExecText(input_text_);
    next_position_ = 1;
    first_search_pending_ = false;
  } else {
    found_ = regex_.ExecPos(next_position_);
  }
  if (!found_) return;

  int group = group_index_;
  // The position falls back to the whole match, but the text is still read from the chosen group,
  // which then gives an empty text.
  if (regex_.MatchPos(group) < 0) group = 0;  // the chosen group did not take part
  match_text_ = regex_.Match(group_index_);
  const int position = regex_.MatchPos(group);
  const int length = regex_.MatchLen(group);
  // Example: a group at position 5 with length 3 gives 7, its last character; length 0 or 1 gives
  // 6. The max keeps the next start after the whole match's first character.
  const int next = length > 1 ? position + length - 1 : position + 1;
  next_position_ = std::max(next, regex_.MatchPos(0) + 1);
}

std::string TkxDocCustomSearch::CollectMatches(bool separate) {
  count_ = 0;
  std::string result;
  for (FindNext(); found_; FindNext()) {
    // Empty matches are neither counted nor appended.
    if (match_text_.empty()) continue;
    ++count_;
    result += match_text_;
    if (separate && static_cast<unsigned char>(match_text_.back()) > ' ') result += ' ';
  }
  found_ = count_ > 0;
  return result;
}

int TkxDocCustomSearch::CountContentMatches(std::string_view page_text, std::string_view expression) {
  TkxDocCustomSearch search;
  search.SetPattern(expression, 0);
  search.SetInputText(page_text);
  // The concatenated matches become the new input, and Restart searches them from position 1.
  search.SetInputText(search.CollectMatches(false));
  search.Restart();
  int count = 0;
  for (search.FindNext(); search.Found() && !search.MatchText().empty(); search.FindNext()) ++count;
  return count;
}

}  // namespace velmora
