// The table of response codes and its conversions.

#include "sitedata/response_code.h"

#include <array>

namespace velmora {
namespace {

struct ResponseCodeEntry {
  int code;
  std::string_view description;
};

constexpr std::array<ResponseCodeEntry, kResponseCodeCount> kTable = {{
    {-11, "rcMetaRefreshRedirect"},
    {-10, "rcCommErrorSocket"},
    {-9, "rcRedirectIndexFileDirRoot"},
    {-8, "rcRedirectCanonical"},
    {-7, "rcCommErrorDecompress"},
    {-6, "rcTimeoutRead"},
    {-5, "rcTimeoutConnect"},
    {-4, "rcCommError"},
    {-3, "rcTimeoutGeneric"},
    {-2, "rcUnknownResult"},
    {-1, "rcNoRequest"},
    {0, "rcVirtualItem"},
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Moved Temporarily (Found)"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {306, "Switch Proxy"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Temporarily Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    // A body longer than the size limit, or one that inflates past it or past a sane
    // ratio: the request ended early and its partial content is dropped.
    {-12, "rcResponseTooLarge"},
    // A secure connection refused or never finished: the reason, so that a user sees
    // which certificate or server to look at.
    {-13, "rcTlsCertificateExpired"},
    {-14, "rcTlsHostMismatch"},
    {-15, "rcTlsSelfSigned"},
    {-16, "rcTlsUntrustedIssuer"},
    {-17, "rcTlsHandshakeTimeout"},
    {-18, "rcTlsProtocolRefused"},
    {-19, "rcTlsCertificateInvalid"},
}};

constexpr std::size_t kOrderedCount = kResponseIndexTooLarge;
constexpr int kLaterCount = kResponseCodeCount - kResponseIndexTooLarge;

constexpr uint8_t Significant(uint8_t index) {
  return index & 0x7F;
}

}  // namespace

uint8_t ResponseCodeToIndex(int code) {
  // The later codes count down from -12 at the table's end.
  if (code <= kTable[kResponseIndexTooLarge].code && code > kTable[kResponseIndexTooLarge].code - kLaterCount) {
    return static_cast<uint8_t>(kResponseIndexTooLarge + (kTable[kResponseIndexTooLarge].code - code));
  }
  // The older part of the table is ordered by code, so a binary search finds it.
  std::size_t low = 0;
  std::size_t high = kOrderedCount;
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (kTable[middle].code < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < kOrderedCount && kTable[low].code == code) return static_cast<uint8_t>(low);
  return kResponseIndexUnknown;
}

int ResponseIndexToCode(uint8_t index) {
  const uint8_t significant = Significant(index);
  return significant < kTable.size() ? kTable[significant].code : -2;
}

std::string ResponseIndexToText(uint8_t index) {
  return std::to_string(ResponseIndexToCode(index));
}

std::string_view ResponseCodeDescription(int code) {
  return kTable[ResponseCodeToIndex(code)].description;
}

std::string_view ResponseIndexDescription(uint8_t index) {
  return ResponseCodeDescription(ResponseIndexToCode(index));
}

std::string ResponseCodeCaption(int code) {
  std::string caption(ResponseCodeDescription(code));
  caption += ' ';
  caption += std::to_string(code);
  return caption;
}

std::string ResponseIndexCaption(uint8_t index) {
  return ResponseCodeCaption(ResponseIndexToCode(index));
}

bool ResponseIndexIsRedirect(uint8_t index) {
  switch (Significant(index)) {
    case 0:
    case 2:
    case 3:
    case 22:
    case 23:
    case 24:
    case 28:
      return true;
    default:
      return false;
  }
}

bool ResponseIndexIsNoResponse(uint8_t index) {
  switch (Significant(index)) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
      return true;
    default:
      return Significant(index) >= kResponseIndexTlsFirst && Significant(index) < kResponseCodeCount;
  }
}

}  // namespace velmora
