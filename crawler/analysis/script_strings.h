#pragma once

// The second phase of the script search: the strings of assignments, array literals and
// call arguments (kScriptStatementExpression, then kScriptStringExpression in each part).
// Shared by the link search and the link conversion of saved scripts, so both take the
// same strings at the same places.

#include <cstddef>
#include <functional>
#include <string_view>

namespace velmora {

// Calls `found` with the 0-based start in `text` and the text of every non-empty string,
// in order. The calls of page-tracking code and RegExp(...) are passed over.
void FindScriptStrings(std::string_view text,
                       const std::function<void(std::size_t start, std::string_view string)>& found);

}  // namespace velmora
