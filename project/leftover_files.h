#pragma once

// Temporary files that interrupted writes of earlier runs left behind.

#include <string>

namespace velmora {

// Removes, and returns how many it removed:
// - "<project file name>.tmp-XXXXXX" beside the project file and "<name>.xml.tmp-XXXXXX"
//   in its data folder, when older than a minute (no write takes that long, and the
//   names carry no process to ask);
// - ".~PID-N-<name>.tmp" anywhere below the save folder whose process PID is gone.
// Only these names of this program are touched, only in these folders; symbolic links
// are neither followed nor removed. Errors are ignored: a file that stays is harmless.
int RemoveLeftoverTemporaryFiles(const std::string& project_file, const std::string& data_folder,
                                 const std::string& save_folder);

}  // namespace velmora
