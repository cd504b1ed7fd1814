#pragma once

// The iterator behind searching strings and code in pages: one pattern (modifiers "gis")
// stepped through an input text match by match.

#include <string>
#include <string_view>

#include "parsing/regex.h"

namespace velmora {

class TkxDocCustomSearch {
 public:
  TkxDocCustomSearch();

  // `group_index` selects which group's text is the result of a match.
  void SetPattern(std::string_view expression, int group_index);

  void SetInputText(std::string_view text) {
    input_text_.assign(text);
    regex_.SetInput(input_text_);  // the expression reads the text where it is kept
  }
  const std::string& InputText() const { return input_text_; }
  void SetFirstSearchPending(bool pending) { first_search_pending_ = pending; }
  bool FirstSearchPending() const { return first_search_pending_; }
  // Starts over on the input text from position 1.
  void Restart();

  // One search step. The next step starts on the last character of this match, so
  // consecutive matches may share one character; after a match of at most one
  // character it starts one character further, so every search moves on.
  // Throws EkxRegexError for an invalid expression; without an expression nothing is found.
  void FindNext();
  bool Found() const { return found_; }
  const std::string& MatchText() const { return match_text_; }

  // All remaining matches concatenated; with `separate`, a blank follows each match that
  // ends in a character above a blank. Count() then tells how many non-empty matches
  // were taken.
  std::string CollectMatches(bool separate);
  int Count() const { return count_; }

  // The count of one pattern in a page: the matches are collected, then counted again
  // over their concatenation.
  static int CountContentMatches(std::string_view page_text, std::string_view expression);

 private:
  int group_index_ = 0;
  TkxRegex regex_;
  bool first_search_pending_ = true;
  int next_position_ = 1;
  std::string input_text_;
  std::string match_text_;
  bool found_ = false;
  int count_ = 0;
};

}  // namespace velmora
