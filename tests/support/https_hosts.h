#pragma once

// A site of several hosts as today's web has them (pages on one, style sheets and images
// on a CDN, fonts on a third): one nginx serves each host name over HTTPS and HTTP/2 on
// its own loopback address (127.0.0.1, .2, .3, ...) and one shared port, with a
// certificate from a test CA made at start, and the names resolved through /etc/hosts
// for as long as the object lives. Every host logs its requests with the connection
// they came on and whether the TLS session was reused.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/hosts_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_ca.h"

namespace velmora::test {

struct HttpsHost {
  std::string name;              // "www.fixture.test"
  std::filesystem::path root;    // the folder it serves
  std::filesystem::path config;  // nginx directives for its server block; empty for none
};

class HttpsHosts {
 public:
  // The i-th host listens on 127.0.0.(i+1). Throws std::runtime_error when openssl or
  // nginx fails, or /etc/hosts cannot be changed (see HostsFileEntries::Writable()).
  explicit HttpsHosts(const std::vector<HttpsHost>& hosts);
  ~HttpsHosts();
  HttpsHosts(const HttpsHosts&) = delete;
  HttpsHosts& operator=(const HttpsHosts&) = delete;

  // The hosts of tests/fixtures/modern-web: www, cdn and fonts.fixture.test.
  static std::vector<HttpsHost> ModernWebFixture(const std::filesystem::path& source_dir);

  uint16_t port() const { return port_; }
  // "https://<name>:<port>/"
  std::string url(const std::string& name) const;
  // The CA certificate a client must trust.
  const std::filesystem::path& authority() const { return certificates_.authority; }
  // The requests `name` answered so far, one line each: client, connection number, request
  // number on the connection, "r" when the TLS session was reused, the request line, the status.
  std::string access_log(const std::string& name) const;
  std::string error_log() const;
  // Stops the server early (a browser that opens the copy must find no site to fall back on).
  void Stop();

 private:
  TempDir work_;
  TestCertificates certificates_;
  std::unique_ptr<HostsFileEntries> names_;
  uint16_t port_ = 0;
  bool running_ = false;
};

}  // namespace velmora::test
