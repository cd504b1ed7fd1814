#pragma once

// A hash for unordered containers keyed by std::string that also looks up by
// std::string_view, without building a key string for every lookup.

#include <functional>
#include <string_view>

namespace velmora {

struct TkxTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace velmora
