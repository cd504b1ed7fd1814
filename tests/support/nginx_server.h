#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/loopback.h"
#include "tests/support/temp_dir.h"

namespace velmora::test {

// A real nginx serving `root` on a free loopback port for the lifetime of the object,
// started and stopped by scripts/serve-site (as the demo and the benchmarks start it):
// one process of the current user with every file in a folder of its own, so tests
// need neither root nor /var.
// `extra_server_config` is pasted into the server block (locations, redirects...).
// Throws std::runtime_error when nginx is missing or does not come up.
class NginxServer {
 public:
  explicit NginxServer(const std::filesystem::path& root, const std::string& extra_server_config = "");
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>/"
  std::string base_url() const;
  // The error log, for failure messages.
  std::string error_log() const;

 private:
  TempDir work_;
  uint16_t port_ = 0;
};

}  // namespace velmora::test
