#pragma once

// Hands a file, folder or address to the program the desktop associates with it.

#include <string>

namespace velmora {

// Starts "xdg-open target" with posix_spawn (an argument vector, never a shell) and
// does not wait for it; the child is reaped in the background. False when it could not
// be started.
bool OpenWithDesktop(const std::string& target);

}  // namespace velmora
