/*
 * Builds the spelling table from word-list files and counts the words of page text that the table
 * does not hold. Each file line is trimmed, rebuilt from a shared-prefix count when the file is
 * front-coded, lower-cased, and passed through the same spell-word test that CountMisspellings
 * applies to the words NextWord finds, so dictionary entries and page words are judged alike. The
 * code-page check runs afresh on every call.
 */
#include "parsing/spelling.h"

#include <algorithm>
#include <array>

#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "parsing/byte_classes.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {

namespace {

// Code pages in which bytes 160-255 are accented letters that the dictionaries (plain
// word lists) cannot judge.
bool CodePageRejectsHighLetters() {
  static constexpr std::array<std::string_view, 9> kNames = {"cp850", "ibm850", "850",          "cp858", "ibm858",
                                                             "858",   "cp1252", "windows-1252", "1252"};
  const std::string name = LowerCase(SystemCodePage());
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

bool IsFrontCoded(const std::string& path) {
  // Only the part after the last "/" and before its first "." is tested. "en--cpd.txt" splits into
  // "en" and "cpd", so it is front-coded; "en-cpd.txt" is not.
  const std::size_t slash = path.find_last_of('/');
  std::string_view base = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  for (std::size_t start = 0;;) {
    const std::size_t dashes = base.find("--", start);
    if (base.substr(start, dashes == std::string_view::npos ? std::string_view::npos : dashes - start) == "cpd") {
      return true;
    }
    if (dashes == std::string_view::npos) return false;
    start = dashes + 2;
  }
}

// Byte length of the first `count` characters of `word` in the text mode.
std::size_t CharactersPrefix(std::string_view word, std::size_t count) {
  std::size_t bytes = 0;
  for (; count > 0 && bytes < word.size(); --count) bytes += CharLength(word, bytes);
  // The length of the last character can run past the end of a cut-off word, hence the clamp.
  return std::min(bytes, word.size());
}

bool IsSpellWordIn(std::string_view word, bool reject_high_letters) {
  for (char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (reject_high_letters && byte >= 160) return false;
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    // Bytes from 127 up pass. Any other byte below 127 that is not a letter, "`", "'" or "-" rules
    // the word out, so "e-mail" passes and "mp3" does not. An empty word passes, which is why
    // LoadDictionary checks for emptiness first.
    if (!letter && byte != '`' && byte != '\'' && byte != '-' && byte < 127) return false;
  }
  return true;
}

void LoadDictionary(const std::string& path, TkxCharsTable& table) {
  const bool reject_high_letters = CodePageRejectsHighLetters();
  const bool front_coded = IsFrontCoded(path);
  const std::string text = LoadUtf8TextFile(path);
  std::string previous;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t eol = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    while (!line.empty() && parsing_detail::IsBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && parsing_detail::IsBlank(line.back())) line.remove_suffix(1);
    std::string word;
    if (front_coded) {
      std::size_t shared = 0;
      std::size_t digits = 0;
      for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
        // The cap keeps a long run of digits from overflowing. A count larger than the previous
        // word takes all of it.
        shared = std::min<std::size_t>(shared * 10 + static_cast<std::size_t>(line[digits] - '0'), 1u << 20);
      }
      // The count is in characters, not bytes: after "walked", the line "4ing" gives "walk" plus
      // "ing", which is "walking".
      word.assign(previous, 0, CharactersPrefix(previous, shared));
      word.append(line.substr(digits));
      // previous keeps the word before lower-casing and is updated even when the word is rejected
      // below, so later lines build on exactly what the file spelled.
      previous = word;
    } else {
      word.assign(line);
    }
    LowerCaseInPlace(word);
    if (!word.empty() && IsSpellWordIn(word, reject_high_letters)) table.AddWord(word);
  }
}

}  // namespace

bool TkxAnyDocUtilities::IsSpellWord(std::string_view word) {
  return IsSpellWordIn(word, CodePageRejectsHighLetters());
}

void TkxAnyDocUtilities::LoadDictionaries(const std::vector<std::string>& paths, TkxCharsTable& table) {
  for (const std::string& path : paths) LoadDictionary(path, table);
}

void CountMisspellings(std::string_view text, const TkxCharsTable* table, uint8_t& spelling_errors) {
  if (!table || table->IsEmpty()) return;
  const bool reject_high_letters = CodePageRejectsHighLetters();
  unsigned count = spelling_errors;
  TkxWordCursor cursor;
  TkxWordBounds bounds;
  std::string word;
  // Counting stops at 255, which keeps the cast below in range. Words are lower-cased to match the
  // dictionary, and words that fail the spell-word test, such as numbers, are never counted.
  while (count < 255 && TkxSgmlDocReader::NextWord(text, cursor, bounds)) {
    word.assign(
        text.substr(static_cast<std::size_t>(bounds.Start), static_cast<std::size_t>(bounds.End - bounds.Start)));
    LowerCaseInPlace(word);
    if (IsSpellWordIn(word, reject_high_letters) && !table->HasWord(word)) ++count;
  }
  spelling_errors = static_cast<uint8_t>(count);
}

}  // namespace velmora
