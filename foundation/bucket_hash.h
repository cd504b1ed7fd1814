#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// Bucket and lock indexes. Both hashes return a value in 0 .. n-1 (0 when n <= 1).

// The 32-bit identity of an address: pointers are 64 bits here, so the two halves are
// folded together with xor before hashing.
uint32_t PointerIdentity(const void* pointer);

// Scrambles the identity's bytes b0 (lowest) .. b3 into (c0, b1, c2, c3) with
// c0 = b0^b1^b2, c2 = b2^b3, c3 = b3^c0, then takes the value modulo n.
uint32_t PointerHash(const void* pointer, uint32_t n);

// xor of the text's whole little-endian 32-bit words, with the trailing L mod 4 bytes
// placed in reverse into the top bytes (last byte in bits 24-31), modulo n.
uint32_t StringHash(std::string_view text, uint32_t n);

// The smallest prime not below n (2 for n <= 2); bucket and lock counts are primes so
// that the hashes spread evenly.
uint32_t SmallestPrimeNotBelow(uint32_t n);

}  // namespace velmora
