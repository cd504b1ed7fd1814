/*
 * Applies one quick preset of the scan page to the project options: a restore replaces them with
 * the new-project defaults, the four extension presets append to the output extension list, and
 * the web application preset only switches on script rendering.
 */
#include "project/scan_presets.h"

#include <initializer_list>
#include <string_view>

#include "project/scan_preparation.h"

namespace velmora {
namespace {

// Appends in the given order, then drops empty entries and later duplicates by exact comparison,
// so an extension already listed keeps its place and a preset applied twice adds nothing; a ".PNG"
// already listed still gets ".png" beside it.
void AppendExtensions(TProjectOptions& options, std::initializer_list<std::string_view> extensions) {
  for (std::string_view extension : extensions) options.ListPathExts.emplace_back(extension);
  RemoveDuplicatesAndEmpty(options.ListPathExts);
}

}  // namespace

void ApplyScannerPreset(TProjectOptions& options, TScannerPreset preset, const TProjectDefaultsContext& defaults) {
  switch (preset) {
    case TScannerPreset::RestoreDefaults:
      options.ApplyNewProjectDefaults(defaults);
      break;
    case TScannerPreset::AddVideoFiles:
      AppendExtensions(options, {".jpg", ".png", ".gif", ".bmp", ".mp4", ".m4v", ".webm", ".ogv", ".mov", ".vtt"});
      break;
    case TScannerPreset::AddMultimediaFiles:
      AppendExtensions(options, {".mp3", ".wav", ".mid", ".midi", ".ogg", ".oga", ".opus", ".m4a", ".flac"});
      break;
    case TScannerPreset::AddCompressedFiles:
      AppendExtensions(options,
                       {".zip", ".zipx", ".rar", ".arc", ".ace", ".7z", ".tar", ".gz", ".tgz", ".bz2", ".xz", ".zst"});
      break;
    case TScannerPreset::AddExecutableFiles:
      AppendExtensions(options, {".exe", ".jar"});
      break;
    case TScannerPreset::WebApplication:
      // Touches only the rendering flag; the extension list stays as it was.
      options.RenderScripts = true;
      break;
  }
}

}  // namespace velmora
