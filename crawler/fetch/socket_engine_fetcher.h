#pragma once

// The socket engine: the built-in client TkxHttp, keeping its connection between
// requests when persistent.

#include <memory>
#include <string>

#include "crawler/fetch/web_fetcher.h"

namespace velmora {

class TkxHttp;
enum class TkxHttpOutcome : uint8_t;

// The built-in socket engine.
class TkxSocketEngineFetcher : public TkxWebFetcher {
 public:
  TkxSocketEngineFetcher();
  ~TkxSocketEngineFetcher() override;

  TkxFetcherClass ClassType() const override { return TkxFetcherClass::SocketEngine; }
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
