/*
 * Exports the module's C entry, passing everything to RunVelmoraWindow.
 */
#include "ui/window_module.h"

#include "ui/window_program.h"

int VelmoraRunWindow(int& argc, char** argv, const std::vector<std::string>& args, std::ostream& err) {
  return velmora::RunVelmoraWindow(argc, argv, args, err);
}
