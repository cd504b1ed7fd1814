/*
 * Replaces table entries in one left-to-right pass. A set of first bytes lets the search skip
 * straight to positions where some entry could start.
 */
#include "foundation/ascii_text.h"

#include <algorithm>

namespace velmora {

std::string ReplaceInOnePass(std::string_view text, std::span<const TextReplacement> table) {
  std::string starts;  // the first bytes of the entries, to jump over plain text
  // Each entry adds its first byte to the set only once; `front()` is why an entry's `from` must
  // not be empty.
  for (const TextReplacement& entry : table)
    if (starts.find(entry.from.front()) == std::string::npos) starts += entry.from.front();
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = FindFirstOfSet(text, starts); at != std::string_view::npos;
       at = FindFirstOfSet(text, starts, at)) {
    const std::string_view rest = text.substr(at);
    const auto entry =
        std::find_if(table.begin(), table.end(), [rest](const TextReplacement& e) { return rest.starts_with(e.from); });
    // A byte from the set matched no whole entry, so the search steps one byte on; the skipped
    // text is copied later from `done`.
    if (entry == table.end()) {
      ++at;
      continue;
    }
    // Copies the plain run since the last replacement, then the replacement; `done` moves past the
    // matched `from`.
    out.append(text.substr(done, at - done)).append(entry->to);
    at += entry->from.size();
    done = at;
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace velmora
