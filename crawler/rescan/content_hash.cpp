/*
 * Computes the SHA-256 digest of a body with OpenSSL and spells it as lower-case hex, the name
 * under which kept originals are stored and compared.
 */
#include "crawler/rescan/content_hash.h"

#include <openssl/evp.h>

namespace velmora {

std::string ContentHash(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // A failed digest gives an empty string, which KeptBody treats as no hash at all.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte gives two digits, high nibble first: 0x3A becomes "3a".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0xF];
  }
  return text;
}

}  // namespace velmora
