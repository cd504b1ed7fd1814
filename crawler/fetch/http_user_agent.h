#pragma once

#include <string_view>

namespace velmora {

// What a web fetcher without settings sends as its user agent.
inline constexpr std::string_view kFetcherDefaultUserAgent =
    "quorrel (+https://www.harnwick.example/developer/quorrel/)";

}  // namespace velmora
