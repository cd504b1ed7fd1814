/*
 * Starts nginx on a temporary folder with one redirect, checks a page, a 404 and the redirect over
 * raw HTTP, then checks that the port refuses once the server object is gone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/nginx_server.h"

namespace velmora::test {
namespace {

std::string RawGet(uint16_t port, const std::string& path) {
  const int fd = ConnectToLoopback(port);
  if (fd < 0) return {};
  // HTTP/1.0 makes the server close after its answer, so the read loop below ends at end of file.
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: localhost\r\n\r\n";
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return {};
  }
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) response.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return response;
}

TEST(NginxServer, ServesAFolderOnLoopbackAndStops) {
  TempDir site;
  site.Write("dir/page.html", "<p>hello</p>");
  uint16_t port = 0;
  {
    NginxServer server(site.path(), "location = /moved { return 301 /dir/page.html; }");
    port = server.port();
    EXPECT_EQ(server.base_url(), "http://127.0.0.1:" + std::to_string(port) + "/");
    const std::string page = RawGet(port, "/dir/page.html");
    EXPECT_NE(page.find("200 OK"), std::string::npos) << page;
    EXPECT_NE(page.find("<p>hello</p>"), std::string::npos);
    EXPECT_NE(RawGet(port, "/missing").find("404"), std::string::npos);
    // The expected Location prefix matches the Host header that RawGet sends.
    EXPECT_NE(RawGet(port, "/moved").find("Location: http://localhost:"), std::string::npos);
  }
  // The server object's destructor ran at the end of the block above, so the port should now
  // refuse connections.
  EXPECT_FALSE(LoopbackPortAccepts(port));
}

}  // namespace
}  // namespace velmora::test
