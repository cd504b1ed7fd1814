#pragma once

// Helpers of the web engine tests: fetchers of either engine over loopback servers, and
// certificates made with the openssl program at test time (self-signed, or signed by a
// test certificate authority that a run trusts through SSL_CERT_FILE).

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "crawler/fetch/socket_engine_fetcher.h"
#include "crawler/fetch/system_engine_fetcher.h"
#include "crawler/options/crawl_options.h"
#include "sitedata/response_code.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/support/nginx_server.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {

inline TkxWebSiteLinksFetcher_Options HttpTestOptions(TkxScannerEngine engine) {
  TkxWebSiteLinksFetcher_Options options = MinimalCrawlSettings();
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

// A whole-site crawl from `root`index.html, every depth, over `connections`.
inline TkxWebSiteLinksFetcher_Options SiteCrawlOptions(const std::string& root, TkxScannerEngine engine,
                                                       int connections) {
  TkxWebSiteLinksFetcher_Options options = HttpTestOptions(engine);
  options.PathDelimiter = "/";
  options.RootAliases = {root};
  options.StartPaths = {root + "index.html"};
  options.MaxConnections = connections;
  options.ListDepthLevelPaths = -1;
  options.ScanDepthLevelPaths = -1;
  return options;
}

inline std::unique_ptr<TkxWebPageContentFetcher> MakeWebFetcher(const TkxWebSiteLinksFetcher_Options& options) {
  std::unique_ptr<TkxWebPageContentFetcher> fetcher;
  if (options.ScannerEngine == TkxScannerEngine::HttpSystem) {
    fetcher = std::make_unique<TkxSystemEngineFetcher>();
  } else {
    fetcher = std::make_unique<TkxSocketEngineFetcher>();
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

// A certificate and its key, as PEM files.
struct TlsFiles {
  std::string certificate;
  std::string key;
};

// A certificate authority made with the openssl program at test time (valid for two
// days), which signs server certificates. A run trusts it as a user's system would not:
// through SSL_CERT_FILE naming certificate() (ScopedCertificateFile below).
class TestCertificateAuthority {
 public:
  TestCertificateAuthority() {
    Run("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj '/CN=Velmora test CA' -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign -keyout '" +
        Path("ca.key") + "' -out '" + certificate() + "'");
  }
  std::string certificate() const { return Path("ca.pem"); }

  // A server certificate for the subjectAltName entries given ("IP:127.0.0.1,DNS:a.test").
  TlsFiles Issue(const std::string& stem, const std::string& alt_names) const {
    const TlsFiles files = Request(stem, alt_names);
    Run("openssl x509 -req -in '" + Path(stem + ".csr") + "' -CA '" + certificate() + "' -CAkey '" + Path("ca.key") +
        "' -CAcreateserial -days 2 -copy_extensions copy -out '" + files.certificate + "'");
    return files;
  }

  // The same, valid only on the first day of 2020: long expired.
  TlsFiles IssueExpired(const std::string& stem, const std::string& alt_names) const {
    const TlsFiles files = Request(stem, alt_names);
    // Only "openssl ca" takes dates in the past, and it wants a database and a
    // configuration of its own.
    dir_.Write(stem + ".index", "");
    dir_.Write(stem + ".serial", "01\n");
    dir_.Write(stem + ".cnf",
               "[ca]\ndefault_ca = test\n[test]\ndatabase = " + Path(stem + ".index") +
                   "\nnew_certs_dir = " + dir_.path().string() + "\nserial = " + Path(stem + ".serial") +
                   "\ndefault_md = sha256\npolicy = any\ncopy_extensions = copy\n[any]\ncommonName = supplied\n");
    Run("openssl ca -batch -notext -config '" + Path(stem + ".cnf") + "' -cert '" + certificate() + "' -keyfile '" +
        Path("ca.key") + "' -in '" + Path(stem + ".csr") +
        "' -startdate 20200101000000Z -enddate 20200102000000Z -out '" + files.certificate + "'");
    return files;
  }

 private:
  // A key and a signing request for the names given; the certificate is still to be signed.
  TlsFiles Request(const std::string& stem, const std::string& alt_names) const {
    const TlsFiles files{Path(stem + ".pem"), Path(stem + ".key")};
    Run("openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=" + stem +
        " -addext subjectAltName=" + alt_names + " -keyout '" + files.key + "' -out '" + Path(stem + ".csr") + "'");
    return files;
  }
  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }
  static void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("openssl failed: " + command);
    }
  }
  TempDir dir_;
};

// Sets SSL_CERT_FILE to `path` (or removes it) for its lifetime, restoring what was there
// before. Both engines read it when they load their trust store.
class ScopedCertificateFile {
 public:
  explicit ScopedCertificateFile(const std::optional<std::string>& path) {
    if (const char* old = std::getenv("SSL_CERT_FILE")) previous_ = old;
    Set(path);
  }
  ~ScopedCertificateFile() { Set(previous_); }
  ScopedCertificateFile(const ScopedCertificateFile&) = delete;
  ScopedCertificateFile& operator=(const ScopedCertificateFile&) = delete;

 private:
  static void Set(const std::optional<std::string>& path) {
    if (path) {
      ::setenv("SSL_CERT_FILE", path->c_str(), 1);
    } else {
      ::unsetenv("SSL_CERT_FILE");
    }
  }
  std::optional<std::string> previous_;
};

// nginx server lines that add an HTTPS listener on `port` with a certificate and key.
inline std::string TlsListenConfig(uint16_t port, const TlsFiles& files) {
  return "listen 127.0.0.1:" + std::to_string(port) + " ssl;\n" + "ssl_certificate " + files.certificate +
         ";\nssl_certificate_key " + files.key + ";\n";
}
inline std::string TlsListenConfig(uint16_t port, const SelfSignedCertificate& certificate) {
  return TlsListenConfig(port, TlsFiles{certificate.certificate(), certificate.key()});
}

}  // namespace velmora::test
