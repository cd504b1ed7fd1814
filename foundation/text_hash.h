#pragma once

// Hash containers keyed by text that are searched with a std::string_view, without
// making a string of the key first.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace velmora {

struct TkxTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

using TkxTextSet = std::unordered_set<std::string, TkxTextHash, std::equal_to<>>;
template <class Value>
using TkxTextMap = std::unordered_map<std::string, Value, TkxTextHash, std::equal_to<>>;

}  // namespace velmora
