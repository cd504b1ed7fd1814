/*
 * Remembers a searched text by its size and its std::hash fingerprint, so Describes can tell
 * whether a later text is the same before the stored spans are reused.
 */
#include "crawler/analysis/script_candidates.h"

#include <functional>

namespace velmora {

TkxScriptCandidates::TkxScriptCandidates(std::string_view text) : size_(text.size()), hash_(Fingerprint(text)) {}

bool TkxScriptCandidates::Describes(std::string_view text) const {
  return text.size() == size_ && Fingerprint(text) == hash_;
}

uint64_t TkxScriptCandidates::Fingerprint(std::string_view text) {
  return std::hash<std::string_view>{}(text);
}

}  // namespace velmora
