#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace velmora::test {

// A real nginx serving `root` on a free loopback port for the lifetime of the object.
// It runs as one process of the current user (no master, no daemon) with every
// temporary file in a folder of its own, so tests need neither root nor /var.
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
  void Stop();

  TempDir work_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// Finds an unused TCP port on 127.0.0.1 (free when asked; a race with other processes
// is possible but harmless in tests).
uint16_t FreeLoopbackPort();
// True when a TCP connection to 127.0.0.1:`port` succeeds.
bool LoopbackPortAccepts(uint16_t port);

}  // namespace velmora::test
