// The velmora executable: the desktop window, or with "-hide" (or an option that starts
// from an address or exports) the command line's work without any window.

#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "project/command_line.h"
#include "project/command_line_operations.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  // glibc gives every new thread an arena of its own, up to eight per core, and each keeps
  // the memory its thread freed: a scan's workers would hold tens of megabytes they no
  // longer use. One arena per core still lets the workers allocate side by side.
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
  std::vector<std::string> args(argv + 1, argv + argc);
  velmora::TCommandLineOperations operations;
  const bool headless = !velmora::ParseCommandLineOperations(args, operations).empty() || operations.Any();
  if (!headless && velmora::CommandLineWantsWindow(args)) {
    return velmora::RunVelmoraWindow(argc, argv, args, std::cerr);
  }
  return velmora::RunVelmora(args, "velmora", std::cout, std::cerr);
}
