#pragma once

// A trie from names to small codes, used to classify tag names with one walk per tag.
// Names are registered and looked up as given (callers lower-case tag names first).
// Filled before use and then only read; FindSymbol's hit counting is safe to run on many
// threads at once.

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

struct TkxSymbolNode;
using TkxSymbolNodeList = std::vector<TkxSymbolNode>;

struct TkxSymbolNode {
  uint8_t Character = 0;
  TkxSymbolNodeList Children;  // empty for a leaf
  int32_t Code = 0;            // 0: no name ends here
  uint32_t Hits = 0;
  uint32_t SubtreeHits = 0;
};

class TkxSymbolTable {
 public:
  // Empty names are ignored; a name added again takes the new code.
  void AddSymbol(int32_t code, std::string_view name);

  // The code of `name`, 0 when unknown. The walk stops early at a leaf, so a longer name
  // whose leading part is a registered leaf name gets that name's code ("header" finds
  // "head" unless "header" or a longer "head..." name is registered too).
  int32_t FindSymbol(std::string_view name);

  // Cuts every branch that leads to a single name down to its first node, so each name
  // is then identified by its shortest distinguishing prefix.
  void CompactSymbols();

  // Orders every child list by the hits below it, most first, so that frequent names
  // are found after fewer comparisons.
  void ReorderByHits();

  const TkxSymbolNodeList& Roots() const { return roots_; }

 private:
  TkxSymbolNodeList roots_;
};

}  // namespace velmora
