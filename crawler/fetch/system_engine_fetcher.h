#pragma once

// The system engine: libcurl, keeping its connections between requests and taking the
// proxy from the environment (http_proxy, https_proxy, no_proxy).

#include <memory>
#include <string>

#include "crawler/fetch/web_fetcher.h"

namespace velmora {

class TkxSystemClient;

// The system engine (libcurl, with the environment's proxy settings).
class TkxSystemEngineFetcher : public TkxWebFetcher {
 public:
  TkxSystemEngineFetcher();
  ~TkxSystemEngineFetcher() override;

  TkxFetcherClass ClassType() const override { return TkxFetcherClass::SystemEngine; }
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

}  // namespace velmora
