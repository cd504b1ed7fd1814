#pragma once

// Exactly sized text buffers for the address records. A record holds millions of
// short texts, so each one is a single heap block [32-bit length][bytes][0] reached
// through one pointer to its first byte; an empty text is no block at all (nullptr).
// The bytes stay zero-terminated so the pointer can be handed to C string functions.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmora {

// Returns a new block holding `text`, or nullptr when it is empty.
char* UriTextNew(std::string_view text);
// Frees a block made by UriTextNew; nullptr is accepted.
void UriTextFree(char* text);

inline std::string_view UriTextView(const char* text) {
  if (text == nullptr) return {};
  uint32_t length;
  std::memcpy(&length, text - sizeof(uint32_t), sizeof length);
  return {text, length};
}

// Frees `old_text` and returns a new block holding `text` (for assigning a field).
inline char* UriTextReplace(char* old_text, std::string_view text) {
  char* fresh = UriTextNew(text);
  UriTextFree(old_text);
  return fresh;
}

}  // namespace velmora
