/*
 * Allocates and frees the length-prefixed text blocks. The returned pointer lies sizeof(uint32_t)
 * bytes past the start of the malloc block, so UriTextFree steps back by that much before calling
 * free. An empty text allocates nothing.
 */
#include "sitedata/uri_info_text.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

namespace velmora {

char* UriTextNew(std::string_view text) {
  if (text.empty()) return nullptr;
  // The limit keeps the length, header and terminator within the uint32 range the length field can
  // describe.
  if (text.size() > std::numeric_limits<uint32_t>::max() - sizeof(uint32_t) - 1) {
    throw std::length_error("text too long for a record field");
  }
  const auto length = static_cast<uint32_t>(text.size());
  auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + length + 1));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &length, sizeof length);
  char* bytes = block + sizeof(uint32_t);
  std::memcpy(bytes, text.data(), length);
  bytes[length] = '\0';
  return bytes;
}

void UriTextFree(char* text) {
  // Only pointers returned by UriTextNew, or nullptr, may be passed here; any other pointer would
  // be freed at a wrong address.
  if (text != nullptr) std::free(text - sizeof(uint32_t));
}

}  // namespace velmora
