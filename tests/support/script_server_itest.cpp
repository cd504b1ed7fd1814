/*
 * Exercises the loopback test servers over raw sockets. A small client helper sends one request
 * and reads until the server closes, and three tests drive it: ScriptServer answers, records
 * requests and scripts a mid-body reset; its tunnel pipes a CONNECT through to a second server;
 * and UnacceptingPort leaves a connection attempt pending.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback.h"
#include "tests/support/script_server.h"

namespace velmora::test {
namespace {

// Sends `request` and reads until the server closes; the second value is false when
// the connection ended with a reset.
std::pair<std::string, bool> Exchange(uint16_t port, const std::string& request) {
  const int fd = ConnectToLoopback(port);
  if (fd < 0) return {"", false};
  // The whole request goes out in one write, so in the CONNECT test the tunneled GET can arrive
  // together with the CONNECT head as the early bytes that are forwarded upstream first.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string response;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) response.append(buffer, static_cast<std::size_t>(n));
  // recv returns 0 on an orderly close and -1 when the peer resets, so any non-zero last value
  // marks the exchange as cut.
  const bool clean = n == 0;
  close(fd);
  return {response, clean};
}

TEST(ScriptServer, AnswersRecordsAndScriptsFailures) {
  ScriptServer server([](const ScriptRequest& request) {
    ScriptResponse response;
    if (request.target == "/reset") {
      response.body = std::string(1000, 'x');
      // The head still announces all 1000 bytes through Content-Length, while only 100 body bytes
      // are sent before the reset.
      response.reset_after_body_bytes = 100;
    } else {
      response.headers.push_back({"Set-Cookie", "a=1"});
      response.body = request.method + " " + request.target + " " + request.body;
    }
    return response;
  });
  // The lowercase connection header asks the server to close after answering, so Exchange's read
  // loop ends on a clean close instead of waiting on a kept-alive connection.
  const auto [ok, ok_clean] =
      Exchange(server.port(), "POST /form HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nconnection: close\r\n\r\nabc");
  EXPECT_TRUE(ok_clean);
  EXPECT_NE(ok.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
  EXPECT_NE(ok.find("Set-Cookie: a=1\r\n"), std::string::npos);
  EXPECT_NE(ok.find("\r\n\r\nPOST /form abc"), std::string::npos);

  const auto [cut, cut_clean] = Exchange(server.port(), "GET /reset HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_FALSE(cut_clean);
  EXPECT_NE(cut.find("Content-Length: 1000"), std::string::npos);
  // The response size minus the offset of the blank line, minus its 4 bytes, leaves only the body
  // bytes that got through before the reset.
  EXPECT_EQ(cut.size() - cut.find("\r\n\r\n") - 4, 100u);

  ASSERT_EQ(server.request_count(), 2u);
  // The request sent "connection" in lowercase, so finding it as "CONNECTION" shows that the
  // lookup ignores case.
  EXPECT_EQ(server.requests()[0].Header("CONNECTION"), "close");
  EXPECT_EQ(server.requests()[0].body, "abc");
}

TEST(ScriptServer, TunnelsConnectToAnotherLoopbackServer) {
  ScriptServer target([](const ScriptRequest&) {
    ScriptResponse response;
    response.body = "behind the proxy";
    return response;
  });
  // With the tunnel enabled, the CONNECT itself is answered by the server and not by this handler,
  // which only returns a default response.
  ScriptServer proxy([](const ScriptRequest&) { return ScriptResponse{}; });
  proxy.EnableTunnel();
  const std::string authority = "127.0.0.1:" + std::to_string(target.port());
  const auto [response, clean] =
      Exchange(proxy.port(), "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority +
                                 "\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // The proxy's 200 and the target's body come back on the one client connection, which shows that
  // the bytes behind the CONNECT head reached the target.
  EXPECT_NE(response.find("200 Connection established"), std::string::npos);
  EXPECT_NE(response.find("behind the proxy"), std::string::npos);
}

TEST(UnacceptingPort, ConnectionAttemptsHang) {
  UnacceptingPort port;
  const int fd = ConnectToLoopback(port.port(), SOCK_NONBLOCK);
  ASSERT_GE(fd, 0);
  // POLLOUT is raised once a non-blocking connect completes or fails, so a zero return after 300
  // ms means the attempt is still pending.
  pollfd waiting{fd, POLLOUT, 0};
  EXPECT_EQ(poll(&waiting, 1, 300), 0) << "the connection completed although the queue was full";
  close(fd);
}

}  // namespace
}  // namespace velmora::test
