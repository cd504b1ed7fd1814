#pragma once

// The desktop window is a module of its own that the program loads for a run with a
// window: the runs without one (the scheduled scans, --version) map no Qt library at all.
// The module carries its own copy of the core libraries and shows nothing but its entry,
// so neither copy can stand in for the other's; the module and the program come from one
// build, so the C++ arguments cross as they are. The program includes this header without
// Qt.

#include <iosfwd>
#include <string>
#include <vector>

// The module's one export: RunVelmoraWindow (ui/window_program.h).
extern "C" __attribute__((visibility("default"))) int VelmoraRunWindow(int& argc, char** argv,
                                                                       const std::vector<std::string>& args,
                                                                       std::ostream& err);

namespace velmora {

inline constexpr char kRunWindowSymbol[] = "VelmoraRunWindow";

}  // namespace velmora
