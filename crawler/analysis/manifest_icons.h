#pragma once

// The files a web app manifest (JSON) names: the `src` of every entry of an `icons` or
// `screenshots` list, at any depth (a shortcut's icons too). Shared by the link search
// and the conversion of saved manifests. Text that is no JSON ends the search where it
// stops making sense; nothing is thrown.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

struct TkxManifestSource {
  std::size_t Position = 0;  // 0-based, of the string's content (inside its quotes)
  std::size_t Length = 0;    // of the content as written, escapes included
  std::string Address;       // the content with its escapes decoded
};

void FindManifestSources(std::string_view text, const std::function<void(const TkxManifestSource& source)>& found);

// `address` as the content of a JSON string.
std::string JsonStringContent(std::string_view address);

}  // namespace velmora
