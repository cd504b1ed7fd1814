/*
 * Turns the long command-line options into work. MakeCommandLineProject builds a project request
 * from the options and writes it, making the mirror folder first for --mirror.
 * WriteCommandLineExports later writes each export asked for from the loaded website data. Both
 * hand problems back as text or print them on a stream, so the caller picks the exit status.
 * OfflineCopyAddress gives the address that opens the saved copy.
 */
#include "project/address_commands.h"

#include <ctime>
#include <filesystem>
#include <ostream>

#include "project/changes_export.h"
#include "project/csv_export.h"
#include "project/export_records.h"
#include "project/new_project.h"
#include "project/sitemap_export.h"
#include "sitedata/change_report.h"
#include "sitedata/data_file_set.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A relative path is taken below the working folder and normalized, so "/home/u/" with "../x.ini"
// gives "/home/x.ini"; an absolute path replaces the folder, as std::filesystem's "/" does.
std::string Absolute(const std::string& working_folder, const std::string& path) {
  return (fs::path(working_folder) / path).lexically_normal().string();
}

}  // namespace

std::string MakeCommandLineProject(const TCommandLineOperations& ops, const TProjectDefaultsContext& defaults,
                                   const std::string& working_folder, std::string& project_file) {
  std::string problem;
  TNewProjectRequest request;
  request.Root = RootFromCommandLine(ops.Address, working_folder, problem);
  // The root address is checked first, so a bad address stops the work before any folder is made.
  if (!problem.empty()) return problem;
  request.Force = ops.Force;
  // Robots rules are obeyed only in a mirror run, and there only without --no-robots; a
  // --new-project project always gets false.
  request.ObeyRobots = ops.Mirror && !ops.NoRobots;
  request.RenderScripts = ops.Render;
  // External addresses are collected only when a CSV export, which lists them, is asked for.
  request.CollectExternal = !ops.CsvFile.empty();
  if (!ops.SaveTo.empty()) request.SaveTo = Absolute(working_folder, ops.SaveTo);
  if (ops.Mirror) {
    const fs::path folder =
        Absolute(working_folder, ops.MirrorFolder.empty() ? MirrorFolderName(request.Root) : ops.MirrorFolder);
    std::error_code error;
    // The error of create_directories is not looked at; the is_directory test that follows
    // decides, so a folder that already exists passes.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) return "cannot create the folder '" + folder.string() + "'";
    request.FilePath = (folder / kMirrorProjectFile).string();
    // --save-to wins; otherwise the copy goes to the "copy" folder beside the mirror's project
    // file.
    if (request.SaveTo.empty()) request.SaveTo = (folder / kMirrorCopyFolder).string();
  } else {
    request.FilePath = Absolute(working_folder, ops.NewProjectFile);
  }
  problem = WriteNewProject(request, defaults, std::time(nullptr));
  if (problem.empty()) {
    project_file = request.FilePath;
  } else if (ops.Mirror && !ops.Force && fs::exists(request.FilePath)) {
    // Added only when a mirror's project file already exists and --force was not given, pointing
    // to the classic switches that rescan it.
    problem += ", or scan the mirror again with: -scan -save -hide :" + request.FilePath;
  }
  return problem;
}

bool WriteCommandLineExports(const TCommandLineOperations& ops, const WebsiteData& data,
                             const std::string& program_name, std::ostream& err) {
  const std::vector<const TkxUriInfo*> internal = ExportedRecords(data.Internal.get());
  bool written = true;
  // Each export is reported on its own, and a failure does not stop the later ones; any failure
  // turns the result false.
  auto report = [&](const std::string& problem, const std::string& file, const std::string& what) {
    if (problem.empty()) {
      err << program_name << ": " << what << ": " << file << std::endl;
    } else {
      err << program_name << ": " << problem << std::endl;
      written = false;
    }
  };
  if (!ops.SitemapFile.empty()) {
    std::size_t pages = 0;
    const std::string problem = ExportSitemap(internal, ops.SitemapFile, TSitemapLimits{}, pages);
    report(problem, ops.SitemapFile, "sitemap of " + std::to_string(pages) + " pages");
  }
  if (!ops.CsvFile.empty()) {
    const std::vector<const TkxUriInfo*> external = ExportedRecords(data.External.get());
    report(ExportCsv(internal, external, ops.CsvFile, data.RenderNotes), ops.CsvFile,
           "CSV of " + std::to_string(internal.size() + external.size()) + " addresses");
  }
  if (!ops.ChangesFile.empty()) {
    if (data.Changes == nullptr) {
      // Without a change report the changes export counts as failed, with this problem text.
      report("no changes to export: no scan of a project scanned before ran", ops.ChangesFile, {});
    } else {
      report(ExportChanges(*data.Changes, ops.ChangesFile), ops.ChangesFile,
             "changes of " + std::to_string(data.Changes->Entries.size()) + " addresses");
    }
  }
  return written;
}

std::string OfflineCopyAddress(const std::string& save_folder) {
  std::error_code error;
  const fs::path start = fs::path(save_folder) / "index.html";
  const std::string path = fs::is_regular_file(start, error) ? start.string() : save_folder;
  return "file://" + UriPercentEncode(path, 1);
}

}  // namespace velmora
