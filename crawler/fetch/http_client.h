#pragma once

// TkxHttp: the built-in HTTP/1.1 client of the socket engine (Boost.Beast over
// Boost.Asio, OpenSSL for TLS, zlib for compressed bodies). One request at a time,
// from one thread. It never follows a redirect: the response carries the status and
// its "Location" header, and the caller decides. Connections are kept open between
// requests unless the request asks for "Connection: close" or the server closes.
//
// The socket library stays inside the client's sources, so including this header is cheap.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crawler/fetch/body_sink.h"

namespace velmora {

class TkxCookieStore;
struct TkxCookie;

enum class TkxHttpOutcome : uint8_t {
  Done,             // a response was read (any status)
  ConnectTimeout,   // no connection within ConnectTimeout
  ReadTimeout,      // the server went quiet for ReadTimeout
  SocketError,      // refused, reset, closed too early, name not found
  DecompressError,  // the body did not inflate
  Failed,           // anything else (malformed response or body framing)
  TlsRefused,       // no secure connection: TlsFailure() tells why
  TooLarge,         // the body, or its inflated form, passed BodyLimit or a sane ratio
  TransferTimeout,  // the whole request took longer than TransferTimeout
  Aborted,          // ShouldAbort said so while the request ran
};

struct TkxHttpResponse {
  int Status = 0;  // 0: no response
  std::vector<std::pair<std::string, std::string>> Headers;
  // The first header of that name, compared without regard to case; empty when none.
  std::string Header(std::string_view name) const;
  // "Name: value" lines joined by CR LF.
  std::string RawHeaders() const;
};

class TkxHttp {
 public:
  TkxHttp();
  ~TkxHttp();
  TkxHttp(const TkxHttp&) = delete;
  TkxHttp& operator=(const TkxHttp&) = delete;

  // Time-outs in ms; 0 or less waits without limit. ConnectTimeout bounds the TCP
  // connection and the TLS handshake together (ReadTimeout the handshake when it is 0).
  int32_t ConnectTimeout = 10000;
  int32_t ReadTimeout = 15000;
  bool AllowCookies = true;
  std::string UserAgent;
  std::string Accept;
  std::string AcceptCharset;
  std::string AcceptEncoding = "identity";
  std::string AcceptLanguage;
  std::string Connection;     // "" keeps the connection, "close" closes it after each request
  std::string CustomHeaders;  // "Name: value" lines joined by CR LF
  // Validators of a copy made earlier ("If-Modified-Since: ..." and "If-None-Match: ..."
  // lines joined by CR LF), sent with GET requests only; the owner sets them per address.
  std::string Validators;
  bool BasicAuthentication = false;  // send Username/Password with every request
  std::string Username;
  std::string Password;
  std::string ProxyHost;  // empty: no proxy
  uint16_t ProxyPort = 0;
  std::string ProxyUsername;
  std::string ProxyPassword;
  int MaxAuthRetries = 3;
  bool Compressor = false;  // inflate gzip and deflate bodies
  // Certificate chain and host name against the trust store: the system's CA store, or
  // what SSL_CERT_FILE / SSL_CERT_DIR name when set (OpenSSL reads them).
  bool TlsVerify = true;
  // The whole request (connect, send, every read) in ms; 0 or less: no limit. The read
  // time-out still bounds each wait for the next bytes.
  int32_t TransferTimeout = 0;
  // The rules for a body of the Content-Type given (body_sink.h); without them bodies
  // are not limited and stay in memory. Inflated bodies count with their inflated size.
  TkxBodyRulesOf BodyRules;
  // Asked a few times a second while a request runs; true ends it (outcome Aborted).
  std::function<bool()> ShouldAbort;

  // Asked after a 401 with the credentials offered so far; returns true with new ones
  // to try again, false to stop.
  std::function<bool(std::string& username, std::string& password)> OnAuthorization;
  // Every cookie the server sets (after it entered this client's store, when cookies are on).
  std::function<void(const TkxCookie& cookie)> OnNewCookie;

  // The cookie store: the client's own (owned) at creation. SetCookieStore frees an
  // owned store and takes `store` (or none) without owning it.
  TkxCookieStore* CookieStore() const { return cookie_store_; }
  void SetCookieStore(TkxCookieStore* store);

  // Sends `method` to `address` (absolute http(s) address) with `body` when not empty,
  // and reads the response; its body goes into `content` (replaced), or past the rules'
  // bound into `spill` when one is given. HEAD reads the headers only. A request that
  // does not end Done keeps no body.
  TkxHttpOutcome Request(const std::string& method, const std::string& address, const std::string& body,
                         const std::string& content_type, std::string& content, TkxSpilledBody* spill = nullptr);
  const TkxHttpResponse& Response() const { return response_; }
  // What went wrong in the last request, for logs (no credentials).
  const std::string& ErrorText() const { return error_text_; }
  // After TlsRefused: the failure code (failure_codes.h) that names the reason, a
  // refused certificate or a handshake that did not finish within ConnectTimeout.
  int TlsFailure() const { return tls_failure_; }

  bool Connected() const;
  // Closes the connection and drops unread input; errors ignored.
  void Disconnect();

 private:
  TkxHttpOutcome Exchange(const std::string& method, const std::string& address, const std::string& body,
                          const std::string& content_type, TkxBodySink& sink);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  TkxCookieStore* cookie_store_ = nullptr;
  bool owns_cookie_store_ = false;
  TkxHttpResponse response_;
  std::string error_text_;
  int tls_failure_ = 0;
};

}  // namespace velmora
