// The velmora executable: the desktop window, or with "-hide" (or an option that starts
// from an address or exports) the command line's work without any window.

#include <iostream>
#include <string>
#include <vector>

#include "project/command_line.h"
#include "project/command_line_operations.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  velmora::TCommandLineOperations operations;
  const bool headless = !velmora::ParseCommandLineOperations(args, operations).empty() || operations.Any();
  if (!headless && velmora::CommandLineWantsWindow(args)) {
    return velmora::RunVelmoraWindow(argc, argv, args, std::cerr);
  }
  return velmora::RunVelmora(args, "velmora", std::cout, std::cerr);
}
