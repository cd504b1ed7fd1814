/*
 * Builds TkxSymbolTable tries of names mapped to codes and checks lookups. FindSymbol follows the
 * input character by character and returns the code held by the node where it stops, because
 * either the input ends or no branch matches, with 0 where no name ends. CompactSymbols lets a
 * prefix that picks a single branch stand for the whole name, and ReorderByHits sorts siblings by
 * the lookups counted through them.
 */
#include "parsing/symbol_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

// Codes start at 1 because FindSymbol returns 0 for no match.
enum Tag { kHead = 1, kHtml, kFrame, kMeta, kImg, kI, kIframe };

TkxSymbolTable TagTable() {
  TkxSymbolTable table;
  const std::vector<std::pair<Tag, std::string>> tags = {{kHead, "head"},    {kHtml, "html"}, {kFrame, "frame"},
                                                         {kMeta, "meta"},    {kImg, "img"},   {kI, "i"},
                                                         {kIframe, "iframe"}};
  for (const auto& [code, name] : tags) table.AddSymbol(code, name);
  return table;
}

TEST(SymbolTableTest, FindSymbolStopsAtLeavesAndInnerNodes) {
  TkxSymbolTable table = TagTable();
  // "header" walks h-e-a-d, finds no further branch and returns kHead; "hea" and "im" stop on
  // inner nodes that hold no code.
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"head", kHead},     {"header", kHead}, {"frameset", kFrame},
      {"metadata", kMeta}, {"i", kI},         {"iframe", kIframe},
      {"img", kImg},       {"IMG", 0},        {"h", 0},
      {"hea", 0},          {"x", 0},          {"", 0},
      {"im", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(table.FindSymbol(name), code) << name;

  // Adding a name again replaces its code, while an empty name stays unfindable.
  table.AddSymbol(42, "img");
  EXPECT_EQ(table.FindSymbol("img"), 42);
  table.AddSymbol(9, "");
  EXPECT_EQ(table.FindSymbol(""), 0);
}

TEST(SymbolTableTest, CompactSymbolsIdentifiesNamesByShortestPrefix) {
  TkxSymbolTable table = TagTable();
  // After compacting, "he" alone picks head, while "h" and "hx" still fail because head and html
  // share the h.
  table.CompactSymbols();
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"he", kHead}, {"head", kHead}, {"ht", kHtml}, {"hx", 0},       {"h", 0},  {"f", kFrame},       {"fun", kFrame},
      {"m", kMeta},  {"i", kI},       {"im", kImg},  {"if", kIframe}, {"ix", 0}, {"iframe", kIframe},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(table.FindSymbol(name), code) << name;
}

TEST(SymbolTableTest, ReorderByHitsPutsFrequentBranchesFirstAndKeepsTies) {
  TkxSymbolTable table;
  for (const char* name : {"a", "b", "c", "d", "ca", "cb"}) table.AddSymbol(static_cast<int32_t>(name[0]), name);
  table.FindSymbol("b");
  // Hits: b once, c's subtree twice through cb, a and d never, so c then b lead and the untouched
  // a and d keep their order, giving "cbad".
  for (int i = 0; i < 2; ++i) table.FindSymbol("cb");
  table.ReorderByHits();
  std::string order;
  for (const TkxSymbolNode& node : table.Roots()) order += static_cast<char>(node.Character);
  EXPECT_EQ(order, "cbad");
  const TkxSymbolNode& c = table.Roots()[0];
  EXPECT_EQ(c.SubtreeHits, 2u);
  EXPECT_EQ(c.Children[0].Character, 'b');
  // Lookups still find the moved nodes.
  EXPECT_EQ(table.FindSymbol("ca"), 'c');
  EXPECT_EQ(table.FindSymbol("d"), 'd');
}

}  // namespace
}  // namespace velmora
