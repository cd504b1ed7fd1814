#pragma once

// The part both web engines share: raw header text parsed into the fetcher's fields and
// content decoded into text. The engines (system_engine_fetcher.h, socket_engine_fetcher.h)
// send the requests. Both speak HTTPS, verify certificates against the system's trust
// store (or the one SSL_CERT_FILE / SSL_CERT_DIR name) unless AllowInvalidCertificates,
// and send the session's cookies. Neither follows a redirect: the target is reported in
// RedirectTarget and the session queues it. Failures become response codes; nothing
// raises out of a request.

#include <string>

#include "crawler/fetch/content_fetcher.h"

namespace velmora {

class TkxWebFetcher : public TkxWebPageContentFetcher {
 public:
  // GetContent or PostContent, then the content decoded into text.
  const char* GetText(const std::string& address) override;
  std::string GetTextString(const std::string& address) override;
  const char* PostText(const std::string& address, const std::string& data, bool multipart) override;
  std::string PostTextString(const std::string& address, const std::string& data, bool multipart) override;
  TkxFetcherClass ClassType() const override { return TkxFetcherClass::Web; }

  // Takes raw response header text (status line first): response code, header text,
  // redirect target (whatever AllowRedirects says), last-modified time, announced
  // kinds, content length and language. Header names are matched with their case.
  void ParseHeaders(const std::string& raw);
};

}  // namespace velmora
