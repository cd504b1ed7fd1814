#pragma once

// The hash that tells whether a body changed between two scans.

#include <string>
#include <string_view>

namespace velmora {

// SHA-256 of `bytes` as 64 lower-case hex digits.
std::string ContentHash(std::string_view bytes);

}  // namespace velmora
