#pragma once

// The facts the About window's "Data" page lists, and support staff ask for: program,
// build, library versions, folders, the options file and the program log.

#include <string>
#include <utility>
#include <vector>

#include "project/program_folders.h"

namespace velmora {

using TAboutDataRows = std::vector<std::pair<std::string, std::string>>;

TAboutDataRows CollectAboutData(const TkxProgramFolders& folders);

}  // namespace velmora
