/*
 * Splits an absolute http or https address into scheme, host, port and request target, and
 * rebuilds the Host header from them. ParseHttpUrl fills `out` step by step and returns false at
 * the first problem, so `out` may be partly written on failure.
 */
#include "crawler/fetch/http_url.h"

#include <charconv>

#include "foundation/ascii_text.h"

namespace velmora {

// A colon in the host marks an IPv6 literal, which needs brackets: host ::1 on port 8080 gives
// "[::1]:8080", while example.org on 443 with https gives just "example.org".
std::string TkxHttpUrl::HostHeader() const {
  const bool v6 = Host.find(':') != std::string::npos;
  std::string text = v6 ? "[" + Host + "]" : Host;
  if (Port != (Https ? 443 : 80)) text += ":" + std::to_string(Port);
  return text;
}

bool ParseHttpUrl(std::string_view address, TkxHttpUrl& out) {
  const std::string head = AsciiLowerCase(address.substr(0, 8));
  std::size_t start;
  if (head.starts_with("https://")) {
    out.Https = true;
    start = 8;
  } else if (head.starts_with("http://")) {
    out.Https = false;
    start = 7;
  } else {
    return false;
  }
  // The authority ends at the first "/", "?" or "#".
  const std::size_t path_at = FindFirstOfSet(address, "/?#", start);
  std::string_view authority =
      address.substr(start, path_at == std::string_view::npos ? std::string_view::npos : path_at - start);
  // rfind drops user info up to the last "@", so a password containing "@" is skipped whole.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port_text;
  // A bracketed host must be closed, and may be followed only by ":" and a port.
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    out.Host = std::string(authority.substr(1, close - 1));
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return false;
      port_text = authority.substr(close + 2);
    }
  } else {
    const std::size_t colon = authority.find(':');
    out.Host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
  }
  if (out.Host.empty()) return false;
  out.Port = out.Https ? 443 : 80;
  if (!port_text.empty()) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // The port must be digits only and in 1 to 65535, so ":0", ":80x" and ":70000" all fail; an
    // empty port after ":" keeps the default.
    if (error != std::errc() || end != port_text.data() + port_text.size() || port == 0 || port > 65535) return false;
    out.Port = static_cast<uint16_t>(port);
  }
  std::string_view rest = path_at == std::string_view::npos ? std::string_view() : address.substr(path_at);
  rest = rest.substr(0, rest.find('#'));
  out.Target = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
  return true;
}

}  // namespace velmora
