#pragma once

// A copy of the last scan's website data, kept until the project is saved: a crash or
// a power cut after a long scan in the window then loses nothing. Each project has its
// own folder below the recovery root, named by a hash of the project file's path (a
// new project without a file has one too); its marker file is written last, so a
// folder without it is a copy cut short and is never offered.

#include <ctime>
#include <optional>
#include <string>

#include "sitedata/data_file_set.h"

namespace velmora {

struct TScanRecovery {
  std::string Folder;       // ends with "/"
  std::string ProjectPath;  // empty for a project that had no file
  std::time_t ScanEnded = 0;
};

// The folder of `project_path`'s copy below `recovery_root` (ending with "/").
std::string ScanRecoveryFolder(const std::string& recovery_root, const std::string& project_path);

// Writes `data` and then the marker into the folder of `project_path` (created as
// needed), every file atomically. False when any file could not be written; the
// marker is then not written.
bool WriteScanRecovery(const std::string& recovery_root, const std::string& project_path, std::time_t scan_ended,
                       const WebsiteData& data, const DataFileOptions& options);

// The newest complete copy that is still worth offering. A copy whose project file was
// written after the scan ended is out of date and is removed on the way.
std::optional<TScanRecovery> FindScanRecovery(const std::string& recovery_root);

WebsiteData LoadScanRecovery(const TScanRecovery& recovery, const DataFileOptions& options,
                             TkxSharedStringsOptmizer_Core* shared_strings);

// Removes the folder and everything in it; a missing folder is no error.
void RemoveScanRecovery(const std::string& folder);

}  // namespace velmora
