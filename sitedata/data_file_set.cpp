/*
 * Saves and loads a scan's whole data set. It covers the shared file (read for its importance
 * scale factor and last scan update), a response-facts file, and a core file plus, with analysis
 * data, an extended file for the internal list and, unless InternalOnly is set, for the external
 * list. Saving copies each tree into a temporary list, writes it through atomic streams, keeps
 * going after a failure and collects the failed paths. Loading must read both core files before
 * the extended ones, because the ID and path indexes built from the core lists resolve the
 * extended entries; the lists are then turned into trees.
 */
#include "sitedata/data_file_set.h"

#include "foundation/ascii_text.h"
#include "foundation/code_tables.h"
#include "foundation/ini_file.h"
#include "foundation/text_mode.h"
#include "sitedata/change_report.h"
#include "sitedata/data_file_output.h"
#include "sitedata/data_file_reader.h"
#include "sitedata/data_file_values.h"
#include "sitedata/response_facts.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

// The text between "<name>" and "</name>", or nullopt.
std::optional<std::string_view> Between(std::string_view text, std::string_view name) {
  // The match uses the first opening tag and the first closing tag after it, so a tag that carries
  // attributes is not matched.
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t value = start + open.size();
  const std::size_t end = text.find(close, value);
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(value, end - value);
}

// Notes a file that could not be written; false when it was not.
bool Written(bool ok, const std::filesystem::path& path, std::vector<std::filesystem::path>* failed_files) {
  // failed_files may be null, and the result is passed through unchanged.
  if (!ok && failed_files != nullptr) failed_files->push_back(path);
  return ok;
}

bool WriteListFiles(const std::filesystem::path& folder, const TkxUriTree& tree, std::string_view core_name,
                    std::string_view extended_name, const DataFileOptions& options, const DataFileProgress& progress,
                    std::vector<std::filesystem::path>* failed_files) {
  TkxUriList list;  // shares the tree's records without owning them
  TreeToList(tree, list);
  bool ok = false;
  {
    // The stream is scoped, so an uncommitted temporary file is removed before the extended file
    // is written.
    TkxAtomicFileStream stream(folder / core_name);
    // Commit runs only after a successful write, so a failed write leaves the previous file in
    // place.
    ok = Written(WriteCoreFile(list, stream, options.Fast, progress) && stream.Commit(), folder / core_name,
                 failed_files);
  }
  if (options.WithAnalysisData) {
    TkxAtomicFileStream stream(folder / extended_name);
    // The extended file is still attempted when the core file failed, and ok becomes the AND of
    // both results.
    ok = Written(WriteExtendedFile(list, stream, options.Fast, progress) && stream.Commit(), folder / extended_name,
                 failed_files) &&
         ok;
  }
  return ok;
}

}  // namespace

void LoadDataSharedText(TkxUriContainerBox& box, std::string_view text) {
  // Text lacking "<data>" or "<structure>" leaves the box untouched.
  if (text.find("<data>") == std::string_view::npos || text.find("<structure>") == std::string_view::npos) return;
  const auto factor = Between(text, "importancestatsscorescalefactor");
  // A missing scale factor reads as -1, and a missing last scan update reads as 0.
  box.ImportanceScaleFactor = factor ? TkxUriCommons::XmlTextToFloat(TrimBlanks(*factor), -1.0) : -1.0;
  const auto last_scan = Between(text, "lastscanupdate");
  box.LastScanUpdate = last_scan ? XmlTextToDateTime(*last_scan) : 0;
}

void LoadDataSharedFile(TkxUriContainerBox& box, const std::filesystem::path& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  // An unreadable file leaves the box as it was.
  if (!bytes) return;
  LoadDataSharedText(box, SystemCodePageIsUtf8() ? *bytes : Utf8ToCodePage(*bytes));
}

bool SaveWebsiteDataFiles(const std::filesystem::path& folder, const TkxUriContainerBox& box,
                          const TkxUriTree* internal_tree, const TkxUriTree* external_tree,
                          const DataFileOptions& options, const DataFileProgress& progress,
                          std::vector<std::filesystem::path>* failed_files) {
  // Every file is attempted in turn. A failure does not stop the others; it only makes the result
  // false.
  bool ok = Written(SaveDataSharedFile(box, folder / kDataSharedFileName), folder / kDataSharedFileName, failed_files);
  if (internal_tree != nullptr) {
    ok = WriteListFiles(folder, *internal_tree, kInternalCoreFileName, kInternalExtendedFileName, options, progress,
                        failed_files) &&
         ok;
  }
  // With InternalOnly, the external files are skipped even when a tree is given.
  if (!options.InternalOnly && external_tree != nullptr) {
    ok = WriteListFiles(folder, *external_tree, kExternalCoreFileName, kExternalExtendedFileName, options, progress,
                        failed_files) &&
         ok;
  }
  return ok;
}

bool SaveResponseFacts(const std::filesystem::path& folder, const TkxResponseFactsTable& responses) {
  return SaveResponseFactsFile(folder / kResponseFactsFileName, responses);
}

WebsiteData::WebsiteData()
    : Box(std::make_unique<TkxUriContainerBox>()),
      Internal(std::make_unique<TkxUriTree>()),
      External(std::make_unique<TkxUriTree>()),
      Responses(std::make_unique<TkxResponseFactsTable>()) {
  Internal->Name = "links-hotarea";
  External->Name = "links-external";
}

WebsiteData::WebsiteData(WebsiteData&&) noexcept = default;
WebsiteData& WebsiteData::operator=(WebsiteData&&) noexcept = default;
WebsiteData::~WebsiteData() = default;

bool SaveWebsiteData(const std::filesystem::path& folder, const WebsiteData& data, const DataFileOptions& options,
                     const DataFileProgress& progress, std::vector<std::filesystem::path>* failed_files) {
  bool saved = SaveWebsiteDataFiles(folder, *data.Box, data.Internal.get(), data.External.get(), options, progress,
                                    failed_files);
  // Response facts are saved after the list files, and a failure is recorded the same way as for
  // the other files.
  if (!SaveResponseFacts(folder, *data.Responses)) {
    if (failed_files != nullptr) failed_files->push_back(folder / kResponseFactsFileName);
    saved = false;
  }
  return saved;
}

WebsiteData LoadWebsiteDataFiles(const std::filesystem::path& folder, const DataFileOptions& options,
                                 TkxSharedStringsOptmizer_Core* shared_strings, const DataFileProgress& progress) {
  WebsiteData data;
  LoadDataSharedFile(*data.Box, folder / kDataSharedFileName);
  *data.Responses = LoadResponseFactsFile(folder / kResponseFactsFileName);

  TkxUriList internal;
  internal.SharedStrings = shared_strings;
  TkxUriList external;
  external.SharedStrings = shared_strings;
  // Core reads pass null indexes, so records are appended and header values stored. A missing file
  // leaves the list empty.
  ReadDataFile(internal, folder / kInternalCoreFileName, options.Fast, nullptr, progress);
  internal.SetCompareMode(kUriCompareStructure);
  internal.SetSorted(true);
  if (!options.InternalOnly) {
    ReadDataFile(external, folder / kExternalCoreFileName, options.Fast, nullptr, progress);
    external.SetCompareMode(kUriCompareAddressExtern);
    external.SetSorted(true);
  }

  if (options.WithAnalysisData) {
    // The ID indexes come from the path indexes that the core reads filled, so they can only be
    // built after both core files are read.
    TkxUriListInternal_ID internal_ids;
    TkxUriListInternal_ID external_ids;
    BuildIdIndex(internal.PathIndex, internal_ids);
    BuildIdIndex(external.PathIndex, external_ids);
    // Both extended reads share one set of indexes, so an entry can be resolved in either list.
    const DataFileIndexes indexes{&external_ids, &internal_ids, &external.PathIndex, &internal.PathIndex};
    ReadDataFile(internal, folder / kInternalExtendedFileName, options.Fast, &indexes, progress);
    if (!options.InternalOnly) {
      ReadDataFile(external, folder / kExternalExtendedFileName, options.Fast, &indexes, progress);
    }
  }

  // The external list is converted even under InternalOnly, when nothing was read into it.
  ListToTree(internal, *data.Internal, true, progress, true);
  ListToTree(external, *data.External, false, progress, true);
  return data;
}

}  // namespace velmora
