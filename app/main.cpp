// The velmora executable: the desktop window, or with "-hide" (or an option that starts
// from an address or exports) the command line's work without any window. The window is
// a module loaded only for a run that shows it (ui/window_module.h).

#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "project/command_line.h"
#include "project/command_line_operations.h"
#include "project/program_folders.h"
#include "ui/window_module.h"

namespace {

// Runs the window from its module; without a usable module the program says what is
// missing and fails, as it does without a display.
int RunWindowModule(int& argc, char** argv, const std::vector<std::string>& args) {
  constexpr const char* kModuleFile = VELMORA_WINDOW_MODULE;
  const std::string path = velmora::FindProgramModule(velmora::ProgramFolderOfExecutable(), kModuleFile);
  std::string problem;
  if (path.empty()) {
    problem = std::string(kModuleFile) + " is not installed with the program";
  } else if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); module == nullptr) {
    problem = dlerror();
  } else if (void* entry = dlsym(module, velmora::kRunWindowSymbol); entry == nullptr) {
    problem = dlerror();
  } else {
    // The module stays loaded until the program ends: its objects live that long.
    return reinterpret_cast<decltype(&VelmoraRunWindow)>(entry)(argc, argv, args, std::cerr);
  }
  std::cerr << "velmora: cannot open the window: " << problem << "; run with -hide to work without a window"
            << std::endl;
  return velmora::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  // glibc gives every new thread an arena of its own, up to eight per core, and each keeps
  // the memory its thread freed: a scan's workers would hold tens of megabytes they no
  // longer use. One arena per core still lets the workers allocate side by side.
  mallopt(M_ARENA_MAX, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
  std::vector<std::string> args(argv + 1, argv + argc);
  velmora::TCommandLineOperations operations;
  const bool headless = !velmora::ParseCommandLineOperations(args, operations).empty() || operations.Any();
  if (!headless && velmora::CommandLineWantsWindow(args)) return RunWindowModule(argc, argv, args);
  return velmora::RunVelmora(args, "velmora", std::cout, std::cerr);
}
