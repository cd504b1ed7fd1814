#pragma once

// One request through the system HTTP client (libcurl): a fresh handle per request,
// no redirect following, the proxy from the environment (http_proxy, https_proxy,
// no_proxy, as curl reads them), no content decoding. Any thread may call it.

#include <cstdint>
#include <functional>
#include <string>

#include "crawler/fetch/body_sink.h"

namespace velmora {

struct TkxSystemRequest {
  bool Head = false;  // HEAD as HTTP/1.0; otherwise GET as HTTP/1.1
  std::string Address;
  std::string UserAgent;
  std::string Username;  // credentials for the server; unused when both are empty
  std::string Password;
  int32_t ConnectTimeout = 0;   // ms; 0 or less: curl's own limit
  int32_t ReadTimeout = 0;      // ms without a byte before giving up; 0 or less: none
  bool VerifyTls = true;        // certificate chain and host name against the system CA store
  int32_t TransferTimeout = 0;  // ms for the whole request; 0 or less: none
  // The rules for a body of the Content-Type given; none: no limit, memory only.
  TkxBodyRulesOf BodyRules;
  // Asked a few times a second while the request runs; true ends it.
  std::function<bool()> ShouldAbort;
};

// The raw header text of the final response (status line first, CR LF separated) and,
// for GET, its body as it arrived (read in pieces of 32 KiB) into `content`, or past the
// rules' bound into `spill` (when given). Headers stay empty when no response came.
// Returns 0 when the transfer completed, otherwise the failure code (failure_codes.h)
// that replaces the status: kResponseTooLarge past the body limit, kTimeoutGeneric past
// TransferTimeout or when aborted, kCommError for anything else (a broken connection, a
// framing error); the body is then dropped.
int SystemEngineRequest(const TkxSystemRequest& request, std::string& raw_headers, std::string& content,
                        TkxSpilledBody* spill = nullptr);

}  // namespace velmora
