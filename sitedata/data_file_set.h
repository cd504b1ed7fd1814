#pragma once

// The five website data files of a project's data folder, saved from and loaded into
// the container box and the two trees.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "sitedata/data_file_writer.h"
#include "sitedata/render_note.h"

namespace velmora {

class TkxSharedStringsOptmizer_Core;
class TkxUriContainerBox;
class TkxUriTree;
class TkxResponseFactsTable;
struct TkxChangeReport;

inline constexpr std::string_view kDataSharedFileName = "data-shared.xml";
inline constexpr std::string_view kInternalCoreFileName = "hotarea-normal.xml";
inline constexpr std::string_view kInternalExtendedFileName = "hotarea-normal-ex.xml";
inline constexpr std::string_view kExternalCoreFileName = "external-normal.xml";
inline constexpr std::string_view kExternalExtendedFileName = "external-normal-ex.xml";

// The three options of the main window that steer the files (all on by default).
struct DataFileOptions {
  bool Fast = true;              // "Fast storage of analysis data"
  bool WithAnalysisData = true;  // "Includes website analysis data": the two extended files
  bool InternalOnly = true;      // the external files are neither written nor read
};

// Reads "data-shared.xml" text into the box: nothing is set without "<data>" and
// "<structure>"; otherwise the scale factor (-1 when missing or not a number) and the
// last scan time (0 when missing or unreadable).
void LoadDataSharedText(TkxUriContainerBox& box, std::string_view text);
// Reads the file; a missing or unreadable file sets nothing.
void LoadDataSharedFile(TkxUriContainerBox& box, const std::filesystem::path& path);

// Writes the response facts file of `folder` atomically; false when it failed.
bool SaveResponseFacts(const std::filesystem::path& folder, const TkxResponseFactsTable& responses);

// Writes the files into `folder` (which must exist), each atomically. A missing tree
// writes no files of its own. False when any file could not be written; the other
// files are still written, and `failed_files` (when given) receives the paths of those
// that were not.
bool SaveWebsiteDataFiles(const std::filesystem::path& folder, const TkxUriContainerBox& box,
                          const TkxUriTree* internal_tree, const TkxUriTree* external_tree,
                          const DataFileOptions& options, const DataFileProgress& progress,
                          std::vector<std::filesystem::path>* failed_files = nullptr);

// A fresh box and two trees owning their records ("links-hotarea" by path,
// "links-external" flat).
struct WebsiteData {
  WebsiteData();
  WebsiteData(WebsiteData&&) noexcept;
  WebsiteData& operator=(WebsiteData&&) noexcept;
  ~WebsiteData();
  std::unique_ptr<TkxUriContainerBox> Box;
  std::unique_ptr<TkxUriTree> Internal;
  std::unique_ptr<TkxUriTree> External;
  // What the scan learned of its answers beyond the records (response_facts.h).
  std::unique_ptr<TkxResponseFactsTable> Responses;
  // What the last scan changed since the one before it (change_report.h); null when it
  // had none to compare with. Not saved.
  std::unique_ptr<TkxChangeReport> Changes;
  // The pages the last scan rendered with their scripts. Not saved.
  std::vector<TkxRenderNote> RenderNotes;
};

// Reads the files of `folder` into fresh containers; missing files leave them empty.
// The response facts come from their own file beside the data files.
// Writes the data files and the response facts of `data` into `folder` (which must
// exist), each atomically, like SaveWebsiteDataFiles; the response facts file joins the
// failed ones when it could not be written.
bool SaveWebsiteData(const std::filesystem::path& folder, const WebsiteData& data, const DataFileOptions& options,
                     const DataFileProgress& progress, std::vector<std::filesystem::path>* failed_files = nullptr);

WebsiteData LoadWebsiteDataFiles(const std::filesystem::path& folder, const DataFileOptions& options,
                                 TkxSharedStringsOptmizer_Core* shared_strings, const DataFileProgress& progress);

}  // namespace velmora
