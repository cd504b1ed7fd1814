#pragma once

// The "Quick presets..." menu of the scan page.

#include <cstdint>

#include "project/project_options.h"

namespace velmora {

enum class TScannerPreset : uint8_t {
  RestoreDefaults,     // "Restore defaults"
  AddVideoFiles,       // "Add video files" (the four image extensions)
  AddMultimediaFiles,  // "Add multimedia files"
  AddCompressedFiles,  // "Add compressed files"
  AddExecutableFiles,  // "Add executable files"
  WebApplication,      // "Web application": pages are rendered with their scripts
};

// `miScannerPresetsClick`: restores the new-project defaults, or appends the preset's
// extensions to the output extension list without creating duplicates.
void ApplyScannerPreset(TProjectOptions& options, TScannerPreset preset, const TProjectDefaultsContext& defaults);

}  // namespace velmora
