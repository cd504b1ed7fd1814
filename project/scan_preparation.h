#pragma once

// The preparation of a scan: turns the options of the open project into a crawl
// settings record. The root address and every list are validated and normalised in the
// project options themselves (the window shows the result), doubtful input is put to
// the user as a question, and the record is filled.
//
// It runs when a scan starts and when a project is opened; the checks that concern only
// a starting scan (Flash tool, validation services, TLS libraries) are skipped at open.

#include <string>
#include <vector>

#include "crawler/options/crawl_options.h"
#include "project/project_options.h"
#include "project/project_question.h"

namespace velmora {

class TkxlgLanguageController;

// What the preparation reads of the process environment.
struct TScanEnvironment {
  std::string Home;     // the user's home folder, empty when unknown
  std::string TempDir;  // TMPDIR, empty when unset

  static TScanEnvironment FromProcess();
};

struct TScanPreparationContext {
  TProjectQuestions* Questions = nullptr;       // required
  TkxlgLanguageController* Language = nullptr;  // required
  bool ScanStarting = false;                    // run the checks of a starting scan
  std::string ExternalToolsFolder;              // ends with "/"
  std::string DataRootTempFolder;               // the data root's "temp" folder, ends with "/"
  // "Enable usage of PageRank checking functionality" (not stored in the project).
  bool ToolGoogleEnablePageRank = false;
  TScanEnvironment Environment;
  // Nobody answers questions (a run from the command line): a choice the project lacks
  // is made for this scan only and not written into the options.
  bool Unattended = false;
};

// Runs the preparation over `options` and fills `record`. False when the user cancelled
// a question, when the root names a scheme no fetcher serves (mail, news, FTP...), or
// when a starting scan has no save folder it may write to. A starting scan creates a
// missing save folder; an empty one is filled only when the user agrees (unattended:
// the record gets the shared temporary folder, the options stay empty).
bool PrepareScanJob(TProjectOptions& options, const TScanPreparationContext& context,
                    TkxWebSiteLinksFetcher_Options& record);

// ---- Steps of the preparation that stand alone (exposed for their tests).

// The engine a scan of `root` uses for the project's engine choice ("auto": the disk
// engine for a local folder, else the built-in HTTP engine).
TkxScannerEngine ChooseEngine(TProjectScannerEngine engine, std::string_view root);

// Removes empty entries and later duplicates (exact comparison), keeping the order.
void RemoveDuplicatesAndEmpty(std::vector<std::string>& list);
// The alias order of the preparation: a deeper address before the address it extends.
void SortRootAliases(std::vector<std::string>& aliases);
// The final alias list: the root directory first, duplicates removed (ignoring case
// unless `case_sensitive`), and before every entry without a trailing `delimiter` a
// copy with it.
std::vector<std::string> FinalRootAliases(std::vector<std::string> aliases, const std::string& root_directory,
                                          bool case_sensitive, char delimiter);

// The four kinds of path filter an exclusion list is split into.
struct TScanPathFilters {
  std::vector<std::string> Text;
  std::vector<std::string> Paths;
  std::vector<std::string> SubPaths;
  std::vector<std::string> Regex;
};
// ":" starts a path filter; "::" a regular expression; a path filter ending with "*" is
// a sub-path filter; anything else (":" alone included) is a text filter.
TScanPathFilters SplitPathFilters(const std::vector<std::string>& entries);

// Walks `entries` ("name=pattern") from the last to the first; the last entry of each
// name wins and the earlier ones are deleted from `entries`.
void SplitContentSearches(std::vector<std::string>& entries, std::vector<std::string>& names,
                          std::vector<std::string>& patterns);

// Removes every entry after the first that contains `default_agent` or "Velmora".
void LimitUserAgents(std::vector<std::string>& agents, const std::string& default_agent);

}  // namespace velmora
