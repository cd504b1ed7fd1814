#pragma once

// The first phase of the script search: texts given to the location or to window.open
// right after a search word ("location.href='a.html'", "window.open('b.html')"). Shared
// by the link search and the link conversion of saved scripts, so both take the same
// texts at the same places.

#include <cstddef>
#include <functional>
#include <string_view>

namespace velmora {

// Calls `found` with the 0-based start and the text of every candidate, as written (a
// trailing backslash included), in the order of the search words and then of position.
// `skip_window_open` leaves "window.open(" to the call search of the second phase.
void FindScriptWordCandidates(std::string_view text, bool skip_window_open,
                              const std::function<void(std::size_t start, std::string_view candidate)>& found);

}  // namespace velmora
