// The velmora executable: the desktop window, or with "-hide" the command line's work
// without any window.

#include <iostream>
#include <string>
#include <vector>

#include "project/command_line.h"
#include "ui/window_program.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (velmora::CommandLineWantsWindow(args)) return velmora::RunVelmoraWindow(argc, argv, args, std::cerr);
  return velmora::RunVelmora(args, "velmora", std::cout, std::cerr);
}
