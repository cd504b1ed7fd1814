#include "tests/support/nginx_server.h"

#include "tests/support/serve_site.h"

namespace velmora::test {

NginxServer::NginxServer(const std::filesystem::path& root, const std::string& extra_server_config) {
  const std::string output = ServeSite({"start", "--server-config", extra_server_config,
                                        std::filesystem::absolute(root).string(), work_.path().string()});
  port_ = static_cast<uint16_t>(std::stoi(output));
}

NginxServer::~NginxServer() {
  try {
    ServeSite({"stop", work_.path().string()});
  } catch (const std::exception&) {
    // The server goes with its work folder either way; a destructor must not throw.
  }
}

std::string NginxServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string NginxServer::error_log() const {
  return work_.Read("error.log");
}

}  // namespace velmora::test
