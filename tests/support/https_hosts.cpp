/*
 * Starts one nginx for several HTTPS hosts through ServeSite. Each host gets a loopback address by
 * its index and an /etc/hosts line, and all hosts share one certificate pair made for their names.
 * Stop or the destructor ends the server once.
 */
#include "tests/support/https_hosts.h"

#include <utility>

#include "tests/support/serve_site.h"

namespace velmora::test {
namespace {

std::string LoopbackAddress(std::size_t index) {
  return "127.0.0." + std::to_string(index + 1);
}

}  // namespace

HttpsHosts::HttpsHosts(const std::vector<HttpsHost>& hosts) {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> entries;
  std::vector<std::string> arguments = {"start", "--access-log"};
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    names.push_back(hosts[i].name);
    entries.emplace_back(LoopbackAddress(i), hosts[i].name);
  }
  certificates_ = MakeTestCertificates(work_.path(), names);
  arguments.insert(arguments.end(), {"--tls", certificates_.server.string(), certificates_.key.string()});
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    arguments.insert(arguments.end(), {"--host", hosts[i].name, LoopbackAddress(i),
                                       std::filesystem::absolute(hosts[i].root).string(), hosts[i].config.string()});
  }
  arguments.push_back((work_.path() / "nginx").string());
  // If ServeSite or stoi throws below, the destructor does not run, but names_ as a constructed
  // member is still destroyed and removes its lines.
  names_ = std::make_unique<HostsFileEntries>(entries);
  port_ = static_cast<uint16_t>(std::stoi(ServeSite(arguments)));
  running_ = true;
}

HttpsHosts::~HttpsHosts() {
  try {
    Stop();
  } catch (const std::exception&) {
    // The server goes with its work folder either way; a destructor must not throw.
  }
}

std::vector<HttpsHost> HttpsHosts::ModernWebFixture(const std::filesystem::path& source_dir) {
  const std::filesystem::path fixture = source_dir / "tests/fixtures/modern-web";
  std::vector<HttpsHost> hosts;
  for (const char* host : {"www", "cdn", "fonts"}) {
    // "cdn" becomes cdn.fixture.test, serving fixture/cdn with the directives from
    // fixture/cdn.conf.
    hosts.push_back({std::string(host) + ".fixture.test", fixture / host, fixture / (std::string(host) + ".conf")});
  }
  return hosts;
}

std::string HttpsHosts::url(const std::string& name) const {
  return "https://" + name + ":" + std::to_string(port_) + "/";
}

std::string HttpsHosts::access_log(const std::string& name) const {
  return work_.Read("nginx/access-" + name + ".log");
}

std::string HttpsHosts::error_log() const {
  return work_.Read("nginx/error.log");
}

void HttpsHosts::Stop() {
  // running_ makes a second call, such as the destructor's after an early Stop, do nothing.
  if (!running_) return;
  running_ = false;
  ServeSite({"stop", (work_.path() / "nginx").string()});
}

}  // namespace velmora::test
