#pragma once

// Temporary files that interrupted writes of earlier runs left behind.

#include <string>

namespace velmora {

// Removes, and returns how many it removed:
// - "<project file name>.tmp-PID-XXXXXX" beside the project file and
//   "<name>.xml.tmp-PID-XXXXXX" in its data folder,
// - ".~PID-N-<name>.tmp" anywhere below the save folder,
// each only when the process PID that was writing it has ended.
// Only these names of this program are touched, only in these folders; symbolic links
// are neither followed nor removed. Errors are ignored: a file that stays is harmless.
int RemoveLeftoverTemporaryFiles(const std::string& project_file, const std::string& data_folder,
                                 const std::string& save_folder);

}  // namespace velmora
