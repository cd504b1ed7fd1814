#pragma once

// The web fetchers. The common class parses raw header text and decodes content into
// text for both engines; the engines send the requests:
//  - the socket engine (TkxWebPageContentFetcher_HttpPaths__Indy) with the built-in
//    client TkxHttp, keeping its connection between requests when persistent;
//  - the system engine (TkxWebPageContentFetcher_HttpPaths__WinInet) with libcurl,
//    keeping its connections between requests and taking the proxy from the
//    environment (http_proxy, https_proxy, no_proxy).
// Both speak HTTPS, verify certificates against the system's trust store (or the one
// SSL_CERT_FILE / SSL_CERT_DIR name) unless AllowInvalidCertificates, and send the
// session's cookies.
// Neither follows a redirect: the target is reported in RedirectTarget and the session
// queues it. Failures become response codes; nothing raises out of a request.

#include <memory>
#include <string>

#include "crawler/fetch/content_fetcher.h"

namespace velmora {

class TkxHttp;
class TkxSystemClient;
enum class TkxHttpOutcome : uint8_t;

class TkxWebPageContentFetcher_HttpPaths____Core : public TkxWebPageContentFetcher_HttpPaths__Root {
 public:
  // GetContent or PostContent, then the content decoded into text.
  const char* GetText(const std::string& address) override;
  std::string GetTextString(const std::string& address) override;
  const char* PostText(const std::string& address, const std::string& data, bool multipart) override;
  std::string PostTextString(const std::string& address, const std::string& data, bool multipart) override;
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpCore; }

  // Takes raw response header text (status line first): response code, header text,
  // redirect target (whatever AllowRedirects says), last-modified time, announced
  // kinds, content length and language. Header names are matched with their case.
  void ParseHeaders(const std::string& raw);
};

// The system engine (libcurl, with the environment's proxy settings).
class TkxWebPageContentFetcher_HttpPaths__WinInet : public TkxWebPageContentFetcher_HttpPaths____Core {
 public:
  TkxWebPageContentFetcher_HttpPaths__WinInet();
  ~TkxWebPageContentFetcher_HttpPaths__WinInet() override;

  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpWinInet; }
  // HEAD, on a kept connection.
  void Probe(const std::string& address) override;
  // GET into the content stream, on a kept connection.
  std::string& GetContent(const std::string& address) override;

 private:
  // One request to the current address with the settings' credentials, time-outs, TLS
  // checking and cookies; a GET's body goes into the content stream or, when large, the
  // spilled content. No header text means rcCommError.
  void SystemExchange(bool head);
  // With cookies allowed (or without settings): the Cookie header for `address`, and
  // the cookies a response set, kept in the session's shared store under its lock, or
  // in this fetcher's own store when the session has none.
  std::string CookieHeaderFor(const std::string& address);
  void TakeCookies(const std::string& address, const std::string& raw_headers);
  bool CookiesOn() const;

  std::unique_ptr<TkxSystemClient> FClient;
  std::unique_ptr<TkxCookieStore> FOwnCookies;
};

// The built-in socket engine.
class TkxWebPageContentFetcher_HttpPaths__Indy : public TkxWebPageContentFetcher_HttpPaths____Core {
 public:
  TkxWebPageContentFetcher_HttpPaths__Indy();
  ~TkxWebPageContentFetcher_HttpPaths__Indy() override;

  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpIndy; }
  // Drops the HTTP client and its connection and makes a new one; the request procedure
  // asks for this after a socket error. The new client keeps this fetcher's time-outs,
  // redirect and cookie settings, user agent, compression and persistence.
  virtual void RecreateClient();

  bool GetAllowCookies() override;
  void SetAllowCookies(bool allow) override;
  bool GetAllowRedirects() override;
  void SetAllowRedirects(bool allow) override;
  TkxCookieStore* GetCookieStore() override;
  void SetCookieStore(TkxCookieStore* store) override;
  std::string GetUserAgent() override;
  void SetUserAgent(const std::string& user_agent) override;
  int32_t GetTimeOutConnect() override;
  void SetTimeOutConnect(int32_t ms) override;
  int32_t GetTimeOutRead() override;
  void SetTimeOutRead(int32_t ms) override;
  // Per-request settings: user agent, basic authentication, proxy.
  void SetAddress(const std::string& address) override;
  void ApplySettings() override;
  bool GetAllowGZip() override;
  void SetAllowGZip(bool allow) override;
  bool GetPersistent() override;
  void SetPersistent(bool persistent) override;
  // Copies the session's shared cookies in.
  void BeginRequests() override;
  // Closes a connection that is not to be kept.
  void EndRequests() override;
  void Probe(const std::string& address) override;
  std::string& GetContent(const std::string& address) override;
  std::string& PostContent(const std::string& address, const std::string& data, bool multipart) override;

  // The client, for the session-level posts that share its settings.
  TkxHttp& Client() { return *FHttp; }

 private:
  void CreateClient();
  // Accept headers, custom headers, cookie sharing and TLS as ApplySettings sets them.
  void ApplyClientHeaders();
  void CopySharedCookiesIn();
  // One request with the client; fills every field of the fetcher.
  void Send(const std::string& method, const std::string& address, const std::string& body,
            const std::string& content_type);
  void TakeResponse(TkxHttpOutcome outcome, bool with_body);

  std::unique_ptr<TkxHttp> FHttp;
  bool FAllowRedirects = true;
  bool FCompressorCreated = false;
};

}  // namespace velmora
