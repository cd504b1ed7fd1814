#pragma once

// The web fetchers. The common class decodes content into text for both engines; the
// engines themselves send the requests.
//
// The engines' request code (the built-in socket client and the system libcurl client)
// is not built in yet: until it is, their requests behave as the plain fetcher's and
// leave the response code at rcNoRequest.

#include <string>

#include "crawler/fetch/content_fetcher.h"

namespace velmora {

class TkxWebPageContentFetcher_HttpPaths____Core : public TkxWebPageContentFetcher_HttpPaths__Root {
 public:
  // GetContent or PostContent, then the content decoded into text.
  const char* GetText(const std::string& address) override;
  std::string GetTextString(const std::string& address) override;
  const char* PostText(const std::string& address, const std::string& data, bool multipart) override;
  std::string PostTextString(const std::string& address, const std::string& data, bool multipart) override;
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpCore; }
};

// The system engine (libcurl, with the system's proxy settings).
class TkxWebPageContentFetcher_HttpPaths__WinInet : public TkxWebPageContentFetcher_HttpPaths____Core {
 public:
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpWinInet; }
};

// The built-in socket engine.
class TkxWebPageContentFetcher_HttpPaths__Indy : public TkxWebPageContentFetcher_HttpPaths____Core {
 public:
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::HttpIndy; }
  // Drops the HTTP client and its connection and makes a new one; the request procedure
  // asks for this after a socket error.
  virtual void RecreateClient();
};

}  // namespace velmora
