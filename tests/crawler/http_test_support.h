#pragma once

// Helpers of the web engine tests: fetchers of either engine over loopback servers, and
// a self-signed certificate made with the openssl program at test time.

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "crawler/fetch/http_fetcher.h"
#include "crawler/options/crawl_options.h"
#include "sitedata/response_code.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {

inline TkxWebSiteLinksFetcher_Options HttpTestOptions(TkxScannerEngine engine) {
  TkxWebSiteLinksFetcher_Options options;
  options.ScannerEngine = engine;
  options.UserAgentID = "velmora-test";
  options.AllowRedirects = true;
  options.AllowCookies = true;
  options.ConnectTryCount = 1;
  options.ConnectTryWait = 0;
  options.TimeOutConnect = 5000;
  options.TimeOutRead = 5000;
  return options;
}

inline std::unique_ptr<TkxWebPageContentFetcher> MakeWebFetcher(const TkxWebSiteLinksFetcher_Options& options) {
  std::unique_ptr<TkxWebPageContentFetcher> fetcher;
  if (options.ScannerEngine == TkxScannerEngine::HttpSystem) {
    fetcher = std::make_unique<TkxWebPageContentFetcher_HttpPaths__WinInet>();
  } else {
    fetcher = std::make_unique<TkxWebPageContentFetcher_HttpPaths__Indy>();
  }
  fetcher->SetSettings(&options);
  fetcher->ApplySettings();
  return fetcher;
}

inline int CodeOf(TkxWebPageContentFetcher& fetcher) {
  return ResponseIndexToCode(fetcher.GetResponseCode());
}

inline const char* EngineName(TkxScannerEngine engine) {
  return engine == TkxScannerEngine::HttpSystem ? "SystemEngine" : "SocketEngine";
}

// A certificate for 127.0.0.1 signed by itself, valid for two days.
class SelfSignedCertificate {
 public:
  SelfSignedCertificate() {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key() + "' -out '" + certificate() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
  }
  std::string certificate() const { return (dir_.path() / "cert.pem").string(); }
  std::string key() const { return (dir_.path() / "key.pem").string(); }

 private:
  TempDir dir_;
};

// nginx server lines that add an HTTPS listener on `port` with `certificate`.
inline std::string TlsListenConfig(uint16_t port, const SelfSignedCertificate& certificate) {
  return "listen 127.0.0.1:" + std::to_string(port) + " ssl;\n" + "ssl_certificate " + certificate.certificate() +
         ";\nssl_certificate_key " + certificate.key() + ";\n";
}

}  // namespace velmora::test
