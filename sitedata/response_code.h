#pragma once

// Outcome of a request as one byte: an index into a fixed table of 61 codes, the HTTP
// status codes the crawler knows plus its own outcome codes -19 to 0 (time-outs, socket
// errors, deduced redirects, placeholder records, bodies over the size limit, refused or
// unfinished TLS handshakes). The indexes 0-52 are ordered by code; the codes from -12
// down came later and take the indexes from 53 up (-12 53, -13 54, ... -19 60), so every
// older index keeps its meaning.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr uint8_t kResponseCodeCount = 61;
inline constexpr uint8_t kResponseIndexTooLarge = 53;   // -12 "rcResponseTooLarge"
inline constexpr uint8_t kResponseIndexTlsFirst = 54;   // -13 "rcTlsCertificateExpired", to -19 at 60
inline constexpr uint8_t kResponseIndexUnknown = 9;     // -2 "rcUnknownResult"
inline constexpr uint8_t kResponseIndexNoRequest = 10;  // -1 "rcNoRequest", every new record
inline constexpr uint8_t kResponseIndexVirtual = 11;    // 0 "rcVirtualItem"

// Codes outside the table (-2 itself, 1 to 99, 418, ...) give kResponseIndexUnknown.
uint8_t ResponseCodeToIndex(int code);
// Only the low seven bits of the index count; index 9 and indexes above 60 give -2.
int ResponseIndexToCode(uint8_t index);
// Decimal text of the code ("404", "-1"); indexes outside the table give "-2".
std::string ResponseIndexToText(uint8_t index);
// Description of the table ("Not Found", "rcNoRequest"); unknown codes give "rcUnknownResult".
std::string_view ResponseCodeDescription(int code);
std::string_view ResponseIndexDescription(uint8_t index);
// Description, a space and the decimal code: "Not Found 404", "rcNoRequest -1".
std::string ResponseCodeCaption(int code);
std::string ResponseIndexCaption(uint8_t index);

// Redirects the crawler follows: -11, -9, -8, 301, 302, 303, 307.
bool ResponseIndexIsRedirect(uint8_t index);
// Outcomes without a server response: -19 to -13, -10, -7, -6, -5, -4, -3, -1, 0.
bool ResponseIndexIsNoResponse(uint8_t index);

}  // namespace velmora
