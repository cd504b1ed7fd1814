#pragma once

// What the script search of a whole script file found for its conversion: its module
// specifiers, the texts its first phase takes after the location and window.open words,
// and the strings of its second phase that the conversion rewrites (those that look like
// addresses, and those that hold markup). The conversion of the same text visits these only, instead of
// searching the whole file a second time; for a search index of several megabytes that
// search is most of the file's cost.
// The strings answer only for the text they were found in, so a file read back in
// another form is searched afresh.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

class TkxScriptCandidates {
 public:
  struct Span {
    std::size_t Position = 0;  // 0-based, in the text searched
    std::size_t Length = 0;
  };

  // None yet, for `text`.
  explicit TkxScriptCandidates(std::string_view text);

  void Add(std::size_t position, std::size_t length) { strings_.push_back({position, length}); }
  void AddWordValue(std::size_t position, std::size_t length) { word_values_.push_back({position, length}); }
  void AddModuleSpecifier(std::size_t position, std::size_t length) { specifiers_.push_back({position, length}); }
  // In the order the search found them.
  const std::vector<Span>& Strings() const { return strings_; }
  const std::vector<Span>& WordValues() const { return word_values_; }
  const std::vector<Span>& ModuleSpecifiers() const { return specifiers_; }
  // Whether `text` is the text searched (same size and hash).
  bool Describes(std::string_view text) const;

 private:
  static uint64_t Fingerprint(std::string_view text);

  std::size_t size_;
  uint64_t hash_;
  std::vector<Span> strings_;
  std::vector<Span> word_values_;
  std::vector<Span> specifiers_;
};

}  // namespace velmora
