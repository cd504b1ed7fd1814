/*
 * A threaded HTTP/1.1 test server on loopback: one acceptor thread starts a thread per connection.
 * Each connection thread reads requests with ReadRequest, records them in requests_, asks the
 * handler for a ScriptResponse and writes it with SendResponse, whose result decides whether the
 * connection stays open. When a tunnel is set, CONNECT requests are relayed to a loopback port
 * instead. mutex_ guards requests_, open_fds_ and connections_, and the destructor uses stopping_
 * plus a shutdown of every socket to unblock and join all threads.
 */
#include "tests/support/script_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "foundation/ascii_text.h"
#include "tests/support/loopback.h"

namespace velmora::test {
namespace {

int ListenOnLoopback(int backlog, uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) close(fd);
    throw std::runtime_error("cannot listen on loopback");
  }
  // Port 0 in the bind lets the kernel choose; getsockname reads the chosen port back into `port`.
  port = ntohs(address.sin_port);
  return fd;
}

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; partial sends
    // loop until every byte is out.
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::string& text) {
  return SendAll(fd, text.data(), text.size());
}

void Sleep(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Closes with an RST instead of a FIN.
void Reset(int fd) {
  // A zero linger time makes close discard unsent data and send a reset.
  const linger hard{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  close(fd);
}

// Reads one request from `fd`, keeping bytes of the next one in `pending`. False when
// the client closed the connection.
bool ReadRequest(int fd, std::string& pending, ScriptRequest& request) {
  char buffer[8192];
  std::size_t end;
  while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  const std::string head = pending.substr(0, end);
  pending.erase(0, end + 4);
  std::size_t line_end = head.find("\r\n");
  const std::string first = head.substr(0, line_end);
  const std::size_t sp1 = first.find(' ');
  // The first and last spaces split the request line, so "GET /a b HTTP/1.1" keeps "/a b" as its
  // target.
  const std::size_t sp2 = first.rfind(' ');
  request.method = first.substr(0, sp1);
  request.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  request.version = first.substr(sp2 + 1);
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos)
      request.headers.emplace_back(line.substr(0, colon), std::string(TrimSpaceTabCrLf(line.substr(colon + 1))));
  }
  const std::string length = request.Header("Content-Length");
  // Header returns the first match; a request without Content-Length has no body.
  const std::size_t body_size = length.empty() ? 0 : std::stoul(length);
  while (pending.size() < body_size) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  request.body = pending.substr(0, body_size);
  // Bytes past the body stay in pending for the next request on this connection.
  pending.erase(0, body_size);
  return true;
}

// Sends what `response.stream` gives until it ends or the client stops reading.
void SendStream(int fd, const ScriptResponse& response) {
  std::string piece;
  while (response.stream(piece) && SendAll(fd, piece)) piece.clear();
}

// Sends `response`; false when the connection must end afterwards.
bool SendResponse(int fd, const ScriptRequest& request, const ScriptResponse& response) {
  Sleep(response.delay_before_ms);
  if (!response.raw.empty()) {
    if (SendAll(fd, response.raw) && response.stream) SendStream(fd, response);
    return false;
  }
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
  for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (!response.omit_content_length) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  // Any of these ends the connection: the response asks for it, there is no Content-Length so only
  // closing can mark the end, or the client asked through Connection: close or HTTP/1.0.
  const bool close_after = response.close_after || response.omit_content_length ||
                           EqualsNoCase(request.Header("Connection"), "close") || request.version == "HTTP/1.0";
  if (close_after) head += "Connection: close\r\n";
  head += "\r\n";
  if (!SendAll(fd, head)) return false;
  if (request.method == "HEAD") return !close_after;
  std::size_t to_send = response.body.size();
  if (response.reset_after_body_bytes >= 0)
    to_send = std::min(to_send, static_cast<std::size_t>(response.reset_after_body_bytes));
  // With a delay inside the body, a 4000-byte body goes out as 2000 bytes, the pause, then 2000
  // more.
  const std::size_t half = response.delay_inside_body_ms > 0 ? to_send / 2 : to_send;
  if (!SendAll(fd, response.body.data(), half)) return false;
  Sleep(response.delay_inside_body_ms);
  if (!SendAll(fd, response.body.data() + half, to_send - half)) return false;
  // A reset response never keeps the connection; Serve sees reset_after_body_bytes and closes with
  // an RST.
  if (response.reset_after_body_bytes >= 0) return false;
  if (response.stream) {
    SendStream(fd, response);
    return false;
  }
  return !close_after;
}

}  // namespace

std::string ScriptRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualsNoCase(key, name)) return value;
  return {};
}

ScriptServer::ScriptServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = ListenOnLoopback(64, port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

ScriptServer::~ScriptServer() {
  // Order matters: stopping_ and shutting down the listener end accept4 in AcceptLoop, and joining
  // the acceptor first means no connection thread is added after the swap.
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  close(listener_);
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    // Shutdown wakes Serve threads blocked in recv; they are joined outside the lock because each
    // one takes mutex_ before it ends.
    for (int fd : open_fds_) shutdown(fd, SHUT_RDWR);
    threads.swap(connections_);
  }
  for (std::thread& thread : threads) thread.join();
}

std::string ScriptServer::base_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::vector<ScriptRequest> ScriptServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t ScriptServer::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

void ScriptServer::AcceptLoop() {
  while (!stopping_) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // While stopping_ is set, a failed accept4 comes from the listener's shutdown; otherwise the
      // loop retries.
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    open_fds_.push_back(fd);
    connections_.emplace_back([this, fd] { Serve(fd); });
  }
}

void ScriptServer::Serve(int fd) {
  std::string pending;
  bool keep = true;
  bool reset = false;
  while (keep && !stopping_) {
    ScriptRequest request;
    if (!ReadRequest(fd, pending, request)) break;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    // When a tunnel is set, the connection becomes a relay and serves no further requests.
    if (request.method == "CONNECT" && tunnel_) {
      if (SendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n")) Tunnel(fd, request.target, pending);
      break;
    }
    const ScriptResponse response = handler_(request);
    keep = SendResponse(fd, request, response);
    // Only the last response decides how the socket is closed.
    reset = response.reset_after_body_bytes >= 0;
  }
  {
    std::lock_guard lock(mutex_);
    // The descriptor leaves open_fds_ before it is closed, so the destructor never shuts down a
    // number the system may have handed out again.
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  }
  if (reset) {
    Reset(fd);
  } else {
    close(fd);
  }
}

void ScriptServer::Tunnel(int client, const std::string& authority, const std::string& early_bytes) {
  const std::size_t colon = authority.rfind(':');
  // For "localhost:8443" the port after the last colon is 8443; the host part is not used, and the
  // connection always goes to 127.0.0.1.
  const uint16_t port = static_cast<uint16_t>(std::stoi(authority.substr(colon + 1)));
  const int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = LoopbackAddress(port);  // tests tunnel to loopback only
  if (connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(upstream);
    return;
  }
  // Bytes the client sent right after the CONNECT head were already read into pending and must
  // reach upstream first.
  if (!SendAll(upstream, early_bytes)) {
    close(upstream);
    return;
  }
  pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
  char buffer[16384];
  // The 200 ms poll timeout lets the loop notice stopping_; a closed side or a failed send ends
  // the relay.
  while (!stopping_ && poll(fds, 2, 200) >= 0) {
    bool ended = false;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0 || !SendAll(fds[1 - i].fd, buffer, static_cast<std::size_t>(n))) ended = true;
    }
    if (ended) break;
  }
  close(upstream);
}

UnacceptingPort::UnacceptingPort() {
  listener_ = ListenOnLoopback(0, port_);
  // With a backlog of 0 the kernel queues about one connection; once the queue is
  // full, further SYNs are dropped and the client keeps waiting.
  for (int i = 0; i < 3; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address = LoopbackAddress(port_);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers_.push_back(fd);
  }
  // The short sleep gives the filler handshakes time to land in the queue before a test connects.
  Sleep(50);
}

UnacceptingPort::~UnacceptingPort() {
  for (int fd : fillers_) close(fd);
  close(listener_);
}

}  // namespace velmora::test
