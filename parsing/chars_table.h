#pragma once

// A byte trie used as a word set: the spelling dictionary. Words are stored as UTF-8.
// Filled and sorted on one thread, then read by any number of threads.

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

struct TkxCharsNode;
using TkxCharsNodeList = std::vector<TkxCharsNode>;

struct TkxCharsNode {
  uint8_t Byte = 0;
  bool EndOfWord = false;
  TkxCharsNodeList Children;  // empty for a leaf
};

class TkxCharsTable {
 public:
  // Removes every word; the table is unsorted again.
  void Clear();
  // Puts every child list in ascending byte order, after which lookups use binary search
  // and new bytes are inserted at their place.
  void SortAll();
  bool IsSorted() const { return sorted_; }
  bool IsEmpty() const { return roots_.empty(); }

  // Both take a word in the system code page.
  void AddWord(std::string_view word);
  bool HasWord(std::string_view word) const;

 private:
  void AddUtf8(std::string_view word);
  bool HasUtf8(std::string_view word) const;

  TkxCharsNodeList roots_;
  bool sorted_ = false;
};

}  // namespace velmora
