/*
 * Keeps and finds per-project copies of scanned website data below a recovery root.
 * WriteScanRecovery saves the data into a folder named by a hash of the project path, then writes
 * a marker holding that path and the scan's end time. FindScanRecovery reads the marker of every
 * subfolder and deletes copies whose project file was modified after the scan ended. Of the rest
 * it returns the one with the latest end time. LoadScanRecovery reads a found copy back, and
 * RemoveScanRecovery deletes a folder.
 */
#include "project/scan_recovery.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "foundation/ini_file.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarkerFile = "recovery.ini";
constexpr std::string_view kSection = "Recovery";

// FNV-1a: stable across builds and runs, unlike std::hash.
std::string PathHash(const std::string& path) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : path) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  // Sixteen zero-padded hex digits plus the terminating null, so every folder name has the same
  // length.
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(hash));
  return hex.data();
}

// True when the project file was written after the scan ended: its saved data are newer.
bool SavedSince(const TScanRecovery& recovery) {
  struct stat info {};
  // A missing project path or a failing stat counts as not saved, so the copy stays on offer.
  if (recovery.ProjectPath.empty() || ::stat(recovery.ProjectPath.c_str(), &info) != 0) return false;
  // Compared in whole seconds: a save within the same second as the scan's end does not make the
  // copy out of date.
  return info.st_mtime > recovery.ScanEnded;
}

std::optional<TScanRecovery> ReadMarker(const fs::path& folder) {
  IniFile marker;
  // A folder without a readable marker gives nothing, so copies cut short are skipped. A marker
  // lacking ScanEnded reads as 0.
  if (!marker.LoadFromFile(folder / kMarkerFile)) return std::nullopt;
  return TScanRecovery{folder.string() + "/", marker.ReadString(kSection, "ProjectPath", ""),
                       static_cast<std::time_t>(marker.ReadInteger(kSection, "ScanEnded", 0))};
}

}  // namespace

std::string ScanRecoveryFolder(const std::string& recovery_root, const std::string& project_path) {
  return recovery_root + PathHash(project_path) + "/";
}

bool WriteScanRecovery(const std::string& recovery_root, const std::string& project_path, std::time_t scan_ended,
                       const WebsiteData& data, const DataFileOptions& options) {
  const std::string folder = ScanRecoveryFolder(recovery_root, project_path);
  std::error_code error;
  // An older marker goes first: until the new one is written the copy is incomplete.
  fs::remove(fs::path(folder) / kMarkerFile, error);
  // The error checked below is the one create_directories leaves; it overwrites whatever remove
  // set.
  fs::create_directories(folder, error);
  if (error || !SaveWebsiteData(folder, data, options, {})) return false;
  IniFile marker;
  marker.WriteString(kSection, "ProjectPath", project_path);
  marker.WriteInteger(kSection, "ScanEnded", scan_ended);
  // Written last, readable by the owner only; until this succeeds the folder has no marker and
  // FindScanRecovery passes it by.
  return marker.SaveToFile(fs::path(folder) / kMarkerFile, 0600);
}

std::optional<TScanRecovery> FindScanRecovery(const std::string& recovery_root) {
  std::optional<TScanRecovery> newest;
  std::error_code error;
  // A missing or unreadable root sets the error and yields no entries, so nothing is found.
  for (const fs::directory_entry& entry : fs::directory_iterator(recovery_root, error)) {
    std::optional<TScanRecovery> found = entry.is_directory(error) ? ReadMarker(entry.path()) : std::nullopt;
    if (!found) continue;
    // Out-of-date copies are deleted while the loop runs. On equal end times the copy met first in
    // directory order is kept.
    if (SavedSince(*found)) {
      RemoveScanRecovery(found->Folder);
    } else if (!newest || found->ScanEnded > newest->ScanEnded) {
      newest = std::move(found);
    }
  }
  return newest;
}

WebsiteData LoadScanRecovery(const TScanRecovery& recovery, const DataFileOptions& options,
                             TkxSharedStringsOptmizer_Core* shared_strings) {
  return LoadWebsiteDataFiles(recovery.Folder, options, shared_strings, {});
}

void RemoveScanRecovery(const std::string& folder) {
  std::error_code error;
  // An empty folder text is ignored, so remove_all never runs on an empty path; its errors are
  // dropped.
  if (!folder.empty()) fs::remove_all(folder, error);
}

}  // namespace velmora
