#pragma once

// The system's own response codes: requests that got no HTTP answer, shared by the web
// engines that set them and the retry procedure that reads them, and the redirects the
// crawl deduces itself. Their order in the saved code table lives in sitedata/response_code.

namespace velmora {

// The body (or its inflated form) passed the project's size limit or a sane ratio.
inline constexpr int kResponseTooLarge = -12;
inline constexpr int kCommErrorSocket = -10;
inline constexpr int kCommErrorDecompress = -7;
inline constexpr int kTimeoutRead = -6;
inline constexpr int kTimeoutConnect = -5;
inline constexpr int kCommError = -4;
inline constexpr int kTimeoutGeneric = -3;
inline constexpr int kUnknownResult = -2;
// Every record starts with this until it is requested.
inline constexpr int kNoRequest = -1;

// The request broke off in transport (socket, time-out, decompression): no answer to
// judge the page by, and one a later resume may get.
constexpr bool IsTransportFailure(int code) {
  switch (code) {
    case kCommErrorSocket:
    case kCommErrorDecompress:
    case kTimeoutRead:
    case kTimeoutConnect:
    case kCommError:
    case kTimeoutGeneric:
      return true;
    default:
      return false;
  }
}

// Redirects no server sent: a meta refresh, a canonical link, or a folder's index file
// that duplicates the folder itself.
inline constexpr int kMetaRefreshRedirect = -11;
inline constexpr int kRedirectIndexFileDirRoot = -9;
inline constexpr int kRedirectCanonical = -8;

}  // namespace velmora
