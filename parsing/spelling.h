#pragma once

// Spelling dictionaries and the misspelling count of page text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/chars_table.h"

namespace velmora {

class TkxAnyDocUtilities {
 public:
  // A word made of letters, "`", "'", "-" and bytes 127-255 only. With the code page
  // 850, 858 or 1252 a byte 160-255 (an accented letter there) disqualifies the word.
  static bool IsSpellWord(std::string_view word);

  // Adds the words of each UTF-8 word-list file, one word per line, lower-cased. A file
  // whose base name has a "--"-separated part "cpd" is front-coded: each line starts
  // with the count of leading characters shared with the previous word. The caller
  // sorts the table afterwards (SortAll).
  static void LoadDictionaries(const std::vector<std::string>& paths, TkxCharsTable& table);
};

// Adds the number of unknown spell words of `text` to `spelling_errors`, which stays at
// most 255. Nothing happens when `table` is null or empty.
void CountMisspellings(std::string_view text, const TkxCharsTable* table, uint8_t& spelling_errors);

}  // namespace velmora
