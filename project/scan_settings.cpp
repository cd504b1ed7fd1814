/*
 * Moves values between the project options and the crawl settings record by walking the project
 * file's key and list tables. Each entry pairs a member pointer to an option with a member pointer
 * to the record field it fills, and entries with a null record pointer stay project-only.
 * FillScanSettings copies options into the record and then sets the fields the record holds in
 * another form. TakeCrawlDefaults copies a fresh record's values back into the options.
 */
#include "project/scan_settings.h"

#include "project/project_file_format.h"

namespace velmora {
namespace {

// Disk conversion uses a backslash and HTTP conversion a slash; None gives empty text, meaning
// links are left unconverted.
std::string LinkConversionDelimiter(TProjectLinkConversion conversion) {
  switch (conversion) {
    case TProjectLinkConversion::Disk:
      return "\\";
    case TProjectLinkConversion::Http:
      return "/";
    case TProjectLinkConversion::None:
      break;
  }
  return {};
}

}  // namespace

void FillScanSettings(const TProjectOptions& options, TkxWebSiteLinksFetcher_Options& settings) {
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    if (key.FillsFlag != nullptr) settings.*key.FillsFlag = options.*key.Flag;
    if (key.FillsNumber != nullptr) settings.*key.FillsNumber = options.*key.Number;
    if (key.FillsText != nullptr) settings.*key.FillsText = options.*key.Text;
  }
  for (const TProjectListSection& list : ProjectListSections()) {
    // Each list is copied whole; a section with no record field stays project-only.
    if (list.Fills != nullptr) settings.*list.Fills = options.*list.List;
  }
  // Runs after the table loops, so these derived values win over any table entry filling the same
  // field.
  settings.SaveFilesLinkConversion = LinkConversionDelimiter(options.SaveFilesLinkConversion);
  settings.SaveFilesLinkExtConversionHtml = options.SaveFilesLinkExtConversionHtml ? ".html" : "";
  // The file is read whenever any of the three flags is set, because obeying its rules or its
  // crawl delay needs it.
  settings.RobotsFileHitTest = options.RobotsFileHitTest || options.RobotsFileObey || options.RobotsFileObey_CrawlDelay;
  // IsDiskRoot reads the record, so it depends on fields set before this call.
  if (settings.IsDiskRoot()) settings.DirIndexFileNamesIsDup = false;
  // The tool path reaches the record only when both switches are on; otherwise it is empty.
  settings.SSLToolPath = (options.ExternalSSLToolEnabled && options.ExternalSSLToolLegal) ? options.SSLToolPath : "";
  settings.TidyToolPath = options.TidyToolPath;
  settings.StoreRefsCatOther = options.StoreRefsCatOther;
  settings.StoreResponseHeadersText = options.StoreResponseHeadersText;
}

void TakeCrawlDefaults(TProjectOptions& options) {
  // A default-constructed record supplies the defaults. Only flags, numbers and texts are reset;
  // lists are left alone.
  const TkxWebSiteLinksFetcher_Options defaults;
  for (const TProjectScannerKey& key : ProjectScannerKeys()) {
    if (key.FillsFlag != nullptr) options.*key.Flag = defaults.*key.FillsFlag;
    if (key.FillsNumber != nullptr) options.*key.Number = defaults.*key.FillsNumber;
    // The user-agent text names this program, which the crawler does not know.
    if (key.FillsText != nullptr && key.Kind != TProjectKeyKind::UserAgent) options.*key.Text = defaults.*key.FillsText;
  }
}

}  // namespace velmora
