#pragma once

// Orders of the path index of an address list.

#include <string_view>

namespace velmora {

// Directory-listing order of relative paths: within a directory the directory's own
// address comes first, then its files by name, then its subdirectories by name.
// Backslashes count as "/", slashes after the first "&", "?", "#" or "@" do not count
// as separators, and letters compare without regard to case (current text mode).
// Returns -1, 0 or 1.
int StructureCompare(std::string_view a, std::string_view b);

// Bytewise order, the shorter text first when one is a prefix of the other.
// Returns -1, 0 or 1.
int BytewiseCompare(std::string_view a, std::string_view b);

}  // namespace velmora
