#include "tests/support/nginx_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::test {
namespace {

const char* NginxBinary() {
  for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"})
    if (access(candidate, X_OK) == 0) return candidate;
  throw std::runtime_error("nginx is not installed (scripts/install-deps installs it)");
}

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("no free loopback port");
  }
  close(fd);
  return ntohs(address.sin_port);
}

bool LoopbackPortAccepts(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in address = Loopback(port);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}

NginxServer::NginxServer(const std::filesystem::path& root, const std::string& extra_server_config) {
  const std::string binary = NginxBinary();
  port_ = FreeLoopbackPort();
  const std::string work = work_.path().string();
  const std::string config =
      "daemon off;\n"
      "master_process off;\n"
      "worker_processes 1;\n"
      "pid " +
      work +
      "/nginx.pid;\n"
      "error_log " +
      work +
      "/error.log warn;\n"
      "events { worker_connections 256; }\n"
      "http {\n"
      "  include /etc/nginx/mime.types;\n"
      "  default_type application/octet-stream;\n"
      "  access_log off;\n"
      "  client_body_temp_path " +
      work +
      "/body;\n"
      "  proxy_temp_path " +
      work +
      "/proxy;\n"
      "  fastcgi_temp_path " +
      work +
      "/fastcgi;\n"
      "  uwsgi_temp_path " +
      work +
      "/uwsgi;\n"
      "  scgi_temp_path " +
      work +
      "/scgi;\n"
      "  server {\n"
      "    listen 127.0.0.1:" +
      std::to_string(port_) +
      ";\n"
      "    server_name localhost;\n"
      "    root " +
      std::filesystem::absolute(root).string() + ";\n" + extra_server_config +
      "\n  }\n"
      "}\n";
  work_.Write("nginx.conf", config);

  std::vector<std::string> args = {binary, "-p", work + "/", "-c", work + "/nginx.conf"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, binary.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start nginx");

  for (int attempt = 0; attempt < 200; ++attempt) {
    if (LoopbackPortAccepts(port_)) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("nginx exited at start: " + error_log());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  Stop();
  throw std::runtime_error("nginx did not accept connections: " + error_log());
}

NginxServer::~NginxServer() {
  Stop();
}

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGQUIT);
  int status = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string NginxServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string NginxServer::error_log() const {
  return work_.Read("error.log");
}

}  // namespace velmora::test
