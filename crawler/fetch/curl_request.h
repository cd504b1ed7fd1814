#pragma once

// Requests through the system HTTP client (libcurl): no redirect following, the proxy
// from the environment (http_proxy, https_proxy, no_proxy, as curl reads them), no
// content decoding. A TkxSystemClient keeps one curl handle for all its requests, so
// that connections stay open between them (with their TLS sessions, DNS answers and the
// loaded trust store) instead of one connection and one certificate load per request.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crawler/fetch/body_sink.h"

namespace velmora {

struct TkxSystemRequest {
  bool Head = false;  // HEAD, otherwise GET
  std::string Address;
  std::string UserAgent;
  std::string Username;  // credentials for the server; unused when both are empty
  std::string Password;
  std::string Cookie;                     // the Cookie header's value; empty: none
  std::vector<std::string> ExtraHeaders;  // further request header lines ("Name: value")
  int32_t ConnectTimeout = 0;             // ms; 0 or less: curl's own limit
  int32_t ReadTimeout = 0;                // ms without a byte before giving up; 0 or less: none
  bool VerifyTls = true;                  // certificate chain and host name against the trust store
  int32_t TransferTimeout = 0;            // ms for the whole request; 0 or less: none
  // The rules for a body of the Content-Type given; none: no limit, memory only.
  TkxBodyRulesOf BodyRules;
  // Asked a few times a second while the request runs; true ends it.
  std::function<bool()> ShouldAbort;
};

// The trust store is the system's CA store, or what the standard OpenSSL environment
// variables SSL_CERT_FILE (a bundle) and SSL_CERT_DIR (a hashed folder) name when set,
// exactly as the built-in engine's OpenSSL reads them.
class TkxSystemClient {
 public:
  TkxSystemClient();
  ~TkxSystemClient();
  TkxSystemClient(const TkxSystemClient&) = delete;
  TkxSystemClient& operator=(const TkxSystemClient&) = delete;

  // The raw header text of the final response (status line first, CR LF separated)
  // and, for GET, its body as it arrived (read in pieces of 32 KiB) into `content`, or
  // past the rules' bound into `spill` (when given). Headers stay empty when no response
  // came. Returns 0 when the transfer completed, otherwise the failure code
  // (failure_codes.h) that replaces the status: kResponseTooLarge past the body limit,
  // kTimeoutGeneric past TransferTimeout or when aborted, kCommError for anything else
  // (a broken connection, a framing error); the body is then
  // dropped. A secure connection refused or not made within ConnectTimeout (which bounds
  // the handshake too) gives its kTls* code instead. One request at a time, from one thread.
  int Request(const TkxSystemRequest& request, std::string& raw_headers, std::string& content,
              TkxSpilledBody* spill = nullptr);

 private:
  void* handle_ = nullptr;  // CURL*, kept out of this header
};

}  // namespace velmora
