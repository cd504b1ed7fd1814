#pragma once

// The module specifiers of a script: `import … from "…"`, `import "…"`, `export … from
// "…"` and `import("…")`. A browser loads only those that are addresses (beginning with
// "/", "./", "../" or a scheme); a bare name needs an import map and is no file of the
// site. Unlike the script search's texts these are certain references, not guesses.
// Shared by the link search and the conversion of saved scripts.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// Calls `found` with the 0-based start and the text of every specifier that is an
// address, in the order of the text.
void FindModuleSpecifiers(std::string_view text,
                          const std::function<void(std::size_t start, std::string_view specifier)>& found);

// The local form of a specifier as a module loader accepts it: a relative path that
// begins with neither "." nor "/" is a bare name to the loader and gets "./" in front.
std::string ModuleSpecifierPath(std::string path);

}  // namespace velmora
