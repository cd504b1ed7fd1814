/*
 * Stores words in a byte trie whose levels are vectors of child nodes, one node per byte of the
 * word's UTF-8 form. AddWord and HasWord first convert the word from the system code page with
 * AsUtf8, then AddUtf8 and HasUtf8 walk the trie one byte per level. Before SortAll every child
 * list is searched by linear scan and new bytes are appended; after it, lookups use binary search
 * and insertion goes to the sorted place. Clear drops every word and clears the sorted flag.
 */
#include "parsing/chars_table.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/text_mode.h"

namespace velmora {

namespace {

bool ByteBefore(const TkxCharsNode& node, uint8_t byte) {
  return node.Byte < byte;
}

// `List` is TkxCharsNodeList, const or not; the node pointer has the same constness.
template <typename List>
auto FindNode(List& list, uint8_t byte, bool sorted) -> decltype(&list.front()) {
  if (sorted) {
    const auto it = std::lower_bound(list.begin(), list.end(), byte, ByteBefore);
    // lower_bound gives the first node whose byte is not smaller; it counts as a hit only when its
    // byte is equal.
    return it != list.end() && it->Byte == byte ? &*it : nullptr;
  }
  for (auto& node : list) {
    if (node.Byte == byte) return &node;
  }
  return nullptr;
}

// The smallest first, then insertion sort behind it (the smallest acts as a sentinel).
void SortList(TkxCharsNodeList& list) {
  if (list.size() < 2) return;
  const auto smallest = std::min_element(list.begin(), list.end(),
                                         [](const TkxCharsNode& a, const TkxCharsNode& b) { return a.Byte < b.Byte; });
  std::swap(list.front(), *smallest);
  // After the swap the smallest node sits at index 0, so indexes 0 and 1 are already in order and
  // the inner loop needs no j > 0 test: it stops at index 0 at the latest. Example: bytes 5,2,9,1
  // become 1,2,9,5 and then 1,2,5,9.
  for (std::size_t i = 2; i < list.size(); ++i) {
    for (std::size_t j = i; list[j - 1].Byte > list[j].Byte; --j) std::swap(list[j - 1], list[j]);
  }
}

void SortTree(TkxCharsNodeList& list) {
  SortList(list);
  for (TkxCharsNode& node : list) SortTree(node.Children);
}

// The word in UTF-8; on a UTF-8 system the valid words need no conversion.
bool AsUtf8(std::string_view word, std::string& converted) {
  // False means the word is used as given, without a converted copy.
  if (SystemCodePageIsUtf8() && IsValidUtf8(word)) return false;
  converted = CodePageToUtf8(word);
  return true;
}

}  // namespace

void TkxCharsTable::Clear() {
  roots_.clear();
  sorted_ = false;
}

void TkxCharsTable::SortAll() {
  SortTree(roots_);
  sorted_ = true;
}

void TkxCharsTable::AddWord(std::string_view word) {
  std::string converted;
  AddUtf8(AsUtf8(word, converted) ? std::string_view(converted) : word);
}

bool TkxCharsTable::HasWord(std::string_view word) const {
  std::string converted;
  return HasUtf8(AsUtf8(word, converted) ? std::string_view(converted) : word);
}

void TkxCharsTable::AddUtf8(std::string_view word) {
  if (word.empty()) return;
  TkxCharsNodeList* level = &roots_;
  TkxCharsNode* node = nullptr;
  for (char c : word) {
    const auto byte = static_cast<uint8_t>(c);
    node = FindNode(*level, byte, sorted_);
    if (!node) {
      auto place = sorted_ ? std::lower_bound(level->begin(), level->end(), byte, ByteBefore) : level->end();
      // The new node is taken from insert's return value, because inserting into the vector can
      // move the siblings; `level` stays valid since the parent's list is not touched.
      node = &*level->insert(place, TkxCharsNode{byte, false, {}});
    }
    level = &node->Children;
  }
  // The word is not empty, so the loop ran at least once and `node` is the node of its last byte.
  node->EndOfWord = true;
}

bool TkxCharsTable::HasUtf8(std::string_view word) const {
  if (word.empty()) return false;
  const TkxCharsNodeList* level = &roots_;
  const TkxCharsNode* node = nullptr;
  for (char c : word) {
    node = FindNode(*level, static_cast<uint8_t>(c), sorted_);
    if (!node) return false;
    level = &node->Children;
  }
  // A stored word's prefix is found as a path but gives false unless a word ends at its last node.
  return node->EndOfWord;
}

}  // namespace velmora
