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

// A secure connection that never carried a request: the certificate was refused or the
// handshake failed or did not finish. No byte of an answer came, so nothing is saved.
inline constexpr int kTlsCertificateExpired = -13;  // past its "not after" date
inline constexpr int kTlsHostMismatch = -14;        // made out for other names or addresses
inline constexpr int kTlsSelfSigned = -15;          // signed by itself and not trusted
inline constexpr int kTlsUntrustedIssuer = -16;     // its chain ends at no trusted authority
inline constexpr int kTlsHandshakeTimeout = -17;    // connected, but no handshake within the connect time-out
inline constexpr int kTlsProtocolRefused = -18;     // no common protocol version or cipher, or the server's alert
inline constexpr int kTlsCertificateInvalid = -19;  // refused for any other reason (not yet valid, bad signature)

constexpr bool IsTlsFailure(int code) {
  return code <= kTlsCertificateExpired && code >= kTlsCertificateInvalid;
}

// The request broke off in transport (socket, time-out, decompression, TLS): no answer
// to judge the page by, and one a later resume may get (a renewed certificate, or the
// project set to accept invalid ones).
constexpr bool IsTransportFailure(int code) {
  if (IsTlsFailure(code)) return true;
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
