/*
 * Turns addresses and texts into bucket or lock indexes below a count n, and finds primes for
 * sizing those counts. Both hashes take the modulo last, so any n gives an index in range.
 */
#include "foundation/bucket_hash.h"

#include <cstdint>

namespace velmora {

uint32_t PointerIdentity(const void* pointer) {
  const auto value = reinterpret_cast<uintptr_t>(pointer);
  return static_cast<uint32_t>(value) ^ static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
}

uint32_t PointerHash(const void* pointer, uint32_t n) {
  if (n <= 1) return 0;
  const uint32_t id = PointerIdentity(pointer);
  const uint32_t b0 = id & 0xFF;
  const uint32_t b1 = (id >> 8) & 0xFF;
  const uint32_t b2 = (id >> 16) & 0xFF;
  const uint32_t b3 = id >> 24;
  const uint32_t c0 = b0 ^ b1 ^ b2;
  const uint32_t c2 = b2 ^ b3;
  const uint32_t c3 = b3 ^ c0;
  // With identity bytes b0..b3 = 1, 2, 3, 4, c0 = 0, c2 = 7 and c3 = 4, so the value before the
  // modulo is 0x04070200.
  return (c0 | (b1 << 8) | (c2 << 16) | (c3 << 24)) % n;
}

uint32_t StringHash(std::string_view text, uint32_t n) {
  if (n < 1) n = 1;
  const size_t length = text.size();
  if (length == 0) return 0;
  const size_t tail = length % 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  uint32_t accumulator = 0;
  for (size_t k = 0; k < tail; ++k) {
    // For "abcde" the tail is 1: 'e' goes into bits 24-31, then the word "abcd" is xored in. Texts
    // shorter than four bytes use only the tail.
    accumulator |= static_cast<uint32_t>(bytes[length - 1 - k]) << (24 - 8 * k);
  }
  for (size_t offset = 0; offset + 4 <= length - tail; offset += 4) {
    accumulator ^= static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
                   (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
  }
  return accumulator % n;
}

uint32_t SmallestPrimeNotBelow(uint32_t n) {
  if (n <= 2) return 2;
  // n | 1 turns an even n into the next odd number, and only odd divisors from 3 are tried: 10
  // gives 11, and 9, divisible by 3, also gives 11.
  for (uint64_t candidate = n | 1u;; candidate += 2) {
    bool prime = true;
    for (uint64_t divisor = 3; divisor * divisor <= candidate; divisor += 2) {
      if (candidate % divisor == 0) {
        prime = false;
        break;
      }
    }
    if (prime) return static_cast<uint32_t>(candidate);
  }
}

}  // namespace velmora
