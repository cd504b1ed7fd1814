#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace velmora::test {

// 127.0.0.1:`port`.
sockaddr_in LoopbackAddress(uint16_t port);
// A TCP socket connected to 127.0.0.1:`port`, or -1. `type_flags` are added to the socket
// type (SOCK_NONBLOCK: a connection still under way is returned too).
int ConnectToLoopback(uint16_t port, int type_flags = 0);
// Finds an unused TCP port on 127.0.0.1 (free when asked; a race with other processes
// is possible but harmless in tests).
uint16_t FreeLoopbackPort();
// True when a TCP connection to 127.0.0.1:`port` succeeds.
bool LoopbackPortAccepts(uint16_t port);

}  // namespace velmora::test
