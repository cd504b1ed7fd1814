/*
 * Searches a lower-cased copy of the script for each search word in turn and takes the value
 * written right after it: an optional "=", then an optional quote or escaped quote, up to the next
 * quote, comma, closing bracket or semicolon.
 */
#include "crawler/analysis/script_words.h"

#include <iterator>
#include <string>

#include "crawler/analysis/link_search_expressions.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"

namespace velmora {

void FindScriptWordCandidates(std::string_view text, bool skip_window_open,
                              const std::function<void(std::size_t start, std::string_view candidate)>& found) {
  const std::string lower = LowerCase(text);
  // With skip_window_open the first search word is passed over.
  for (std::size_t w = skip_window_open ? 1 : 0; w < std::size(kScriptSearchWords); ++w) {
    const std::string_view word = kScriptSearchWords[w];
    for (std::size_t from = 0;;) {
      const std::size_t at = lower.find(word, from);
      // At least three characters must follow the word, because the value's first characters are
      // read without further bounds checks.
      if (at == std::string::npos || text.size() - (at + word.size()) < 3) break;
      std::size_t start = at + word.size();
      // Only a value written right after the word: "location.href = x" is not taken.
      if (text[start] != '"' && text[start] != '\'' && text[start] != '=') {
        from = start;
        continue;
      }
      ++start;
      if (text[start] == '"' || text[start] == '\'') {
        ++start;
      } else if (text[start] == '\\' && start + 1 < text.size() &&
                 (text[start + 1] == '"' || text[start + 1] == '\'')) {
        start += 2;
      }
      const std::size_t end = FindFirstOfSet(text, "'\",);", start);
      if (end == std::string_view::npos) break;
      // A semicolon before any quote, comma or bracket means the statement ended without such a
      // value, so nothing is taken there.
      if (text[end] == ';') {
        from = end + 1;
        continue;
      }
      found(start, text.substr(start, end - start));
      // The next search starts at the closing character, so "='a.html'" yields "a.html" once.
      from = end;
    }
  }
}

}  // namespace velmora
