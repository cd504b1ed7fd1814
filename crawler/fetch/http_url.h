#pragma once

// An absolute web address taken apart for a request.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct TkxHttpUrl {
  bool Https = false;
  std::string Host;    // as written, without brackets around an IPv6 address
  uint16_t Port = 80;  // the written port, else 443 or 80
  std::string Target;  // path and query, beginning with "/"; never the fragment
  // "host" or "host:port" when the port is not the scheme's default (the Host header).
  std::string HostHeader() const;
};

// False when `address` is not an absolute "http://" or "https://" address with a host
// and a valid port.
bool ParseHttpUrl(std::string_view address, TkxHttpUrl& out);

}  // namespace velmora
