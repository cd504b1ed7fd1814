/*
 * A byte trie that maps names to integer codes, with 0 meaning no code. AddSymbol grows the trie.
 * CompactSymbols shortens branches that lead to a single code. FindSymbol walks the trie and
 * counts a hit on the node where it stops. ReorderByHits uses those counts to move busy siblings
 * forward, which matters because FindChild scans each sibling list in order.
 */
#include "parsing/symbol_table.h"

#include <atomic>
#include <utility>

namespace velmora {

namespace {

TkxSymbolNode* FindChild(TkxSymbolNodeList& list, uint8_t c) {
  for (TkxSymbolNode& node : list) {
    if (node.Character == c) return &node;
  }
  return nullptr;
}

struct ChainState {
  bool chain = false;  // the subtree is a single line of nodes
  int codes = 0;       // codes in it, counted up to 2
  int32_t code = 0;
};

ChainState Compact(TkxSymbolNode& node) {
  ChainState below{true, 0, 0};
  for (TkxSymbolNode& child : node.Children) below = Compact(child);
  ChainState state;
  // A branch is collapsed only when it has at most one child all the way down and holds exactly
  // one code. With just "ab" = 5, first "b" and then "a" take code 5 and drop their children;
  // adding "a" = 3 gives two codes and keeps both nodes.
  state.chain = node.Children.size() <= 1 && below.chain;
  if (!state.chain) return state;
  state.codes = (node.Code != 0 ? 1 : 0) + below.codes;
  state.code = node.Code != 0 ? node.Code : below.code;
  if (state.codes > 2) state.codes = 2;
  if (state.codes == 1) {
    node.Code = state.code;
    node.Children.clear();
    node.Children.shrink_to_fit();
  }
  return state;
}

uint32_t Weight(const TkxSymbolNode& node) {
  return node.Hits + node.SubtreeHits;
}

// Bidirectional bubble sort, heaviest first; equal weights keep their order.
void SortByWeight(TkxSymbolNodeList& list) {
  std::size_t low = 0;
  std::size_t high = list.size();
  bool swapped = true;
  while (swapped && high - low > 1) {
    swapped = false;
    for (std::size_t i = low + 1; i < high; ++i) {
      // The strict comparison keeps equal weights in their order. The forward pass sinks the
      // lightest node to high, and the backward pass lifts the heaviest to low.
      if (Weight(list[i - 1]) < Weight(list[i])) {
        std::swap(list[i - 1], list[i]);
        swapped = true;
      }
    }
    --high;
    for (std::size_t i = high - 1; i > low; --i) {
      if (Weight(list[i - 1]) < Weight(list[i])) {
        std::swap(list[i - 1], list[i]);
        swapped = true;
      }
    }
    ++low;
  }
}

void Reorder(TkxSymbolNodeList& list) {
  for (TkxSymbolNode& node : list) {
    // Children are reordered first, so their SubtreeHits are current when the parent sums their
    // weights.
    Reorder(node.Children);
    node.SubtreeHits = 0;
    for (const TkxSymbolNode& child : node.Children) node.SubtreeHits += Weight(child);
  }
  SortByWeight(list);
}

}  // namespace

void TkxSymbolTable::AddSymbol(int32_t code, std::string_view name) {
  // A repeated name overwrites its code. A name stored with code 0 looks absent to FindSymbol.
  if (name.empty()) return;
  TkxSymbolNodeList* level = &roots_;
  TkxSymbolNode* node = nullptr;
  for (char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    node = FindChild(*level, byte);
    if (!node) {
      level->push_back(TkxSymbolNode{byte, {}, 0, 0, 0});
      node = &level->back();
    }
    level = &node->Children;
  }
  node->Code = code;
}

int32_t TkxSymbolTable::FindSymbol(std::string_view name) {
  TkxSymbolNodeList* level = &roots_;
  TkxSymbolNode* node = nullptr;
  for (char c : name) {
    node = FindChild(*level, static_cast<uint8_t>(c));
    if (!node) return 0;
    // A childless node ends the walk without comparing the remaining bytes. After compaction of a
    // trie that holds only "color", looking up "cat" stops at "c" and returns the code of "color".
    if (node->Children.empty()) break;
    level = &node->Children;
  }
  if (!node) return 0;
  // Workers share the table; the count is advisory, so a relaxed increment is enough.
  std::atomic_ref<uint32_t>(node->Hits).fetch_add(1, std::memory_order_relaxed);
  return node->Code;
}

void TkxSymbolTable::CompactSymbols() {
  for (TkxSymbolNode& node : roots_) Compact(node);
}

void TkxSymbolTable::ReorderByHits() {
  Reorder(roots_);
}

}  // namespace velmora
