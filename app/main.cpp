// The velmora executable. With "-hide" it runs the command line's work without any
// window; the desktop window arrives in a later build.

#include <iostream>
#include <string>
#include <vector>

#include "project/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return velmora::RunVelmora(args, "velmora", std::cout, std::cerr);
}
