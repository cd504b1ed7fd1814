// Writes the project file of a new project (every option and list at its default) that
// copies one web address into a save folder, for bench/modern_copy_bench.sh.
//   new_project_file <project file> <root address> <save folder> [disk|http]

#include <cstdio>
#include <string>

#include "foundation/ini_file.h"
#include "project/project_file_format.h"
#include "project/project_options.h"

int main(int argc, char** argv) {
  using namespace velmora;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <project file> <root address> <save folder> [disk|http]\n", argv[0]);
    return 2;
  }
  TProjectOptions options;
  options.RootPath = argv[2];
  options.SaveFilesPath = std::string(argv[3]) + "/";
  options.SaveFilesLinkConversion =
      argc > 4 && std::string(argv[4]) == "http" ? TProjectLinkConversion::Http : TProjectLinkConversion::Disk;
  IniFile ini;
  WriteProjectIni(options, {}, ini);
  return ini.SaveToFile(argv[1]) ? 0 : 1;
}
