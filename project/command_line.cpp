/*
 * Runs the program without a window, for the command line. RunVelmora parses the long options and
 * answers --help and --version before touching any folder. It then makes a --new-project or
 * --mirror project and hands the other arguments to TModuleShared, which drives a HeadlessProgram
 * standing in for the main window. Afterwards it prints the scan summary, writes the exports and
 * maps the outcome to an exit status. HeadlessProgram loads the program options when built and
 * saves them, with the current project, when destroyed.
 */
#include "project/command_line.h"

#include <unistd.h>

#include <chrono>
#include <ostream>

#include "foundation/ini_file.h"
#include "foundation/shared_strings.h"
#include "project/address_commands.h"
#include "project/classic_switches.h"
#include "project/command_line_operations.h"
#include "project/program_folders.h"
#include "project/program_log.h"
#include "project/program_options.h"
#include "project/project_file.h"
#include "project/project_question.h"
#include "project/response_code_tally.h"
#include "project/running_marker.h"
#include "project/scan_controller.h"
#include "project/scan_progress.h"
#include "sitedata/change_report.h"
#include "sitedata/render_note.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"
#include "text/language_controller.h"
#include "text/language_startup.h"

namespace velmora {
namespace {

constexpr std::string_view kMainWindowSection = "TFormFront";
// How long one wait for the scan's end lasts between progress updates.
constexpr auto kWaitStep = std::chrono::milliseconds(250);

bool Checked(const IniFile& ini, std::string_view action, bool default_value) {
  // "ALI_Options_X" reads the key "ALI_Options_X.Checked" in the main window's "TFormFront"
  // section.
  return ini.ReadBool(kMainWindowSection, std::string(action) + ".Checked", default_value);
}

std::string WorkingFolder() {
  std::error_code error;
  const std::filesystem::path cwd = std::filesystem::current_path(error);
  // An unreadable working directory gives an empty folder, which ResolveProjectPath then skips.
  if (error) return {};
  std::string folder = cwd.string();
  // The trailing '/' is what TProjectPathFolders expects of each folder.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The program without its window: everything the command line needs, set up as the
// window's start-up would.
class HeadlessProgram : public TCommandLineHost {
 public:
  HeadlessProgram(const TkxProgramFolders& folders, std::ostream& err)
      : folders_(folders),
        err_(err),
        progress_(err, ::isatty(STDERR_FILENO) == 1),
        questions_(&log_, err),
        project_(options_, program_, data_, questions_, language_, TProjectDefaultsContext::FromFolders(folders)),
        scan_(options_, data_, questions_, language_, &log_,
              TScanJobFolders{folders.ExternalToolsPath(), folders.TempPath(), folders.LogsMiscPath()}) {
    log_.SetLogFile(folders.ProgramLogFile());
    // Program options are loaded before the language controller, which takes its culture from
    // them.
    program_.Load(folders.OptionsFile(), folders.ProgramPath());
    program_.PruneReopenList();
    StartLanguageController(language_, TkxlgStartupSettings{folders.TransPath(), program_.LanguageCulture,
                                                            folders.ProgramLogFile(), folders.DataPath()});
    const IniFile options_ini = LoadOptionsIni(folders.OptionsFile(), folders.ProgramPath());
    // The main window's data-file and analysis options come from the same options file, with the
    // main window's defaults.
    ReadMainWindowDataOptions(options_ini, project_.DataFiles, scan_.WindowOptions);
    project_.Log = &log_;
    project_.SharedStrings = &strings_;
    // Preparing a project runs the scan controller's preparation into a scratch options object,
    // which is then dropped.
    project_.Events.Prepare = [this](TProjectOptions&) {
      TkxWebSiteLinksFetcher_Options scratch;
      scan_.Prepare(false, scratch);
    };
    scan_.SharedStrings = &strings_;
    scan_.Hidden = true;
    // The window starts with a new project holding the defaults.
    project_.Open({}, true);
  }

  ~HeadlessProgram() override {
    // The open project's path is stored as the current project before the program options are
    // written. RunVelmora keeps this object in a block that ends before it returns, so this runs
    // first.
    program_.CurrentProject = options_.FilePath;
    program_.Save(folders_.OptionsFile(), folders_.ProgramPath());
  }

  void SetTimeLimit(int32_t seconds) { scan_.TimeLimitSeconds = seconds; }
  TkxLogging* Log() { return &log_; }

  bool OpenProject(const std::string& path) override {
    // The current project is closed even when opening `path` then fails.
    project_.Close();
    return project_.Open(path, false);
  }

  bool StartScan() override {
    // The progress display starts before the scan, whether or not the scan then starts.
    progress_.Start();
    return scan_.Start();
  }

  bool ScanRunning() override { return scan_.ScanRunning(); }

  void WaitForScanStep() override {
    scan_.WaitForRunEnd(kWaitStep);
    const TkxFetchProgressCounters counters = scan_.Counters();
    const int64_t elapsed = scan_.ElapsedMs();
    // Counters and elapsed time are read before Poll runs the program's pending work, and then
    // drawn.
    scan_.Poll();
    progress_.Step(counters, elapsed);
  }

  bool SaveProject() override {
    // Without a file name the error goes to the headless question handler and the save counts as
    // failed.
    if (options_.FilePath.empty()) {
      // The window would ask for a name; nobody can answer here.
      questions_.Ask(TProjectQuestionKind::Error, TProjectQuestionButtons::Ok,
                     "The project has no file name, so it was not saved.");
      return false;
    }
    return project_.Save(options_.FilePath);
  }

  // Says nothing when no scan ran: a scan refused in its preparation may still have
  // started its clock, and a summary with "saved copy" would read as success.
  void ReportScanEnd(TCommandLineOutcome outcome) {
    if (outcome == TCommandLineOutcome::ScanNotStarted || outcome == TCommandLineOutcome::ProjectMissing) return;
    // A zero clock with all-zero counters means no scan ran.
    if (scan_.ElapsedMs() == 0 && scan_.Counters() == TkxFetchProgressCounters{}) return;
    progress_.End();
    err_ << ScanProgressPlainLine(scan_.Counters(), scan_.ElapsedMs()) << " (done)" << std::endl;
    err_ << "velmora: internal " << ResponseCodeTally(data_.Internal.get()) << std::endl;
    err_ << "velmora: external " << ResponseCodeTally(data_.External.get()) << std::endl;
    if (data_.Changes != nullptr) err_ << "velmora: changes: " << ChangeReportCounts(*data_.Changes) << std::endl;
    if (!data_.RenderNotes.empty())
      err_ << "velmora: rendered with scripts: " << RenderTally(data_.RenderNotes) << std::endl;
    if (!scan_.ScanLogPath().empty()) err_ << "velmora: scan log: " << scan_.ScanLogPath() << std::endl;
    // The copy lines follow only when the project saves files.
    if (options_.SaveFilesPath.empty()) return;
    const TkxSaveTally tally = scan_.SaveTally();
    err_ << "velmora: saved copy: " << options_.SaveFilesPath << " (" << tally.Files << " files";
    if (tally.Failed > 0) err_ << ", " << tally.Failed << " could not be written: " << tally.FirstReason;
    err_ << ")" << std::endl;
    // What is missing from the copy, so the user knows what to fetch again.
    for (const std::string& path : tally.NotWritten) err_ << "velmora: not written: " << path << std::endl;
    // The tally can hold fewer paths than failures: with 5 failures and 3 listed paths, "2 more"
    // is printed.
    if (tally.Failed > static_cast<int64_t>(tally.NotWritten.size())) {
      err_ << "velmora: not written: " << tally.Failed - static_cast<int64_t>(tally.NotWritten.size())
           << " more (the program log names each)" << std::endl;
    }
  }

  // Some file of the offline copy could not be written in the last scan.
  bool CopyIncomplete() const { return scan_.SaveTally().Failed > 0; }
  const WebsiteData& Data() const { return data_; }
  const std::string& SaveFolder() const { return options_.SaveFilesPath; }

 private:
  // Members are built in this order. log_, program_, language_, questions_, options_ and data_
  // must stay above project_ and scan_, which take references to them; progress_ and questions_
  // use err_.
  const TkxProgramFolders& folders_;
  std::ostream& err_;
  TScanProgress progress_;
  TkxLogging log_;
  TProgramOptions program_;
  TkxlgLanguageController language_;
  TkxSharedStringsOptmizer_Core strings_;
  TProjectQuestionsHeadless questions_;
  TProjectOptions options_;
  WebsiteData data_;
  TProjectFile project_;
  TScanController scan_;
};

int ExitStatus(TCommandLineOutcome outcome) {
  // StoppedByUser, and any value outside the enum, fall through to kExitFailure.
  switch (outcome) {
    case TCommandLineOutcome::Done:
      return kExitDone;
    case TCommandLineOutcome::ProjectMissing:
      return kExitProjectMissing;
    case TCommandLineOutcome::ScanNotStarted:
      return kExitScanNotStarted;
    case TCommandLineOutcome::SaveFailed:
      return kExitSaveFailed;
    case TCommandLineOutcome::StoppedByUser:
      break;
  }
  return kExitFailure;
}

}  // namespace

void ReadMainWindowDataOptions(const IniFile& ini, DataFileOptions& data_files, TScanWindowOptions& scan) {
  // Each option defaults to true except Auto_Calc_Data_Summary_Ext.
  data_files.Fast = Checked(ini, "ALI_Options_SpeedSaveLoadXML", true);
  data_files.WithAnalysisData = Checked(ini, "ALI_Options_EnableSaveLoadWebsiteData", true);
  data_files.InternalOnly = Checked(ini, "ALI_Options_SaveLoadSitemapDataOnly", true);
  scan.CalcUrlImportance_Noself = Checked(ini, "ALI_Options_CalcUrlImportance_Noself", true);
  scan.CalcUrlImportance_Reduce = Checked(ini, "ALI_Options_CalcUrlImportance_Reduce", true);
  scan.Auto_Calc_Data_Summary_Ext = Checked(ini, "ALI_Options_Auto_Calc_Data_Summary_Ext", false);
}

bool CommandLineWantsWindow(const std::vector<std::string>& args) {
  TModuleShared early;
  // Parsed with no folders and no log, so only paths as given are tried; only the window-related
  // flags of the result are used.
  early.ParseAppParams(args, TProjectPathFolders{}, nullptr);
  return !early.Hide && !early.ShowHelp && !early.ShowVersion;
}

int RunVelmora(const std::vector<std::string>& args, const std::string& program_name, std::ostream& out,
               std::ostream& err) {
  TCommandLineOperations ops;
  if (const std::string problem = ParseCommandLineOperations(args, ops); !problem.empty()) {
    err << program_name << ": " << problem << "\nTry '" << program_name << " --help' for more information."
        << std::endl;
    return kExitFailure;
  }
  std::vector<std::string> work = ops.Others;
  TModuleShared early;
  {
    // "--help" and "--version" need no folders and touch no files.
    early.ParseAppParams(work, TProjectPathFolders{}, nullptr);
    if (early.ShowHelp) {
      out << CommandLineUsage(program_name);
      return kExitDone;
    }
    if (early.ShowVersion) {
      out << CommandLineVersion();
      return kExitDone;
    }
    // Without -hide, this entry needs at least one long option; otherwise it refuses, since it
    // shows no window.
    if (!early.Hide && !ops.Any()) {
      err << program_name << ": this entry runs only without a window; run with -hide (see --help)" << std::endl;
      return kExitFailure;
    }
  }

  TkxRunningMarker marker;
  const TkxProgramFolders folders =
      TkxProgramFolders::Settle(ProgramFolderOfExecutable(), TkxFolderEnvironment::FromProcess());
  if (ops.MakesProject()) {
    std::string project_file;
    const std::string problem =
        MakeCommandLineProject(ops, TProjectDefaultsContext::FromFolders(folders), WorkingFolder(), project_file);
    if (!problem.empty()) {
      err << program_name << ": " << problem << std::endl;
      return kExitFailure;
    }
    err << program_name << ": project file: " << project_file << std::endl;
    // A mirror run always scans and saves. The project path added after this comes last among the
    // ":" arguments, so it wins over any other one.
    if (ops.Mirror) work.insert(work.end(), {"-scan", "-save"});
    // The new project is the one any further work is done on.
    if (ops.Mirror || early.Scan || early.Save || ops.Exports()) work.push_back(":" + project_file);
  }
  TModuleShared module;
  int status = kExitDone;
  {
    HeadlessProgram program(folders, err);
    // The real parse tries project paths in the working folder, the data root's projects, the
    // program's "projects" and the program folder, and logs problems to the program log.
    module.ParseAppParams(work,
                          TProjectPathFolders{WorkingFolder(), folders.ProjectsPath(),
                                              folders.ProgramPath() + "projects/", folders.ProgramPath()},
                          program.Log());
    // The limit is handed over before the run, so the scan starts with it; it is 0 when -scan was
    // absent.
    program.SetTimeLimit(module.TimeLimitSeconds);
    const TCommandLineOutcome outcome = module.RunAppParams(program);
    if (outcome == TCommandLineOutcome::ProjectMissing) {
      err << program_name << ": the project file was not found or could not be read; nothing was scanned" << std::endl;
    }
    program.ReportScanEnd(outcome);
    status = ExitStatus(outcome);
    // A copy with unwritten files turns an otherwise clean run into the save-failed status.
    if (status == kExitDone && program.CopyIncomplete()) status = kExitSaveFailed;
    // Exports are written only after a clean run, from the data the scan left.
    if (status == kExitDone && ops.Exports() && !WriteCommandLineExports(ops, program.Data(), program_name, err)) {
      status = kExitSaveFailed;
    }
    if (ops.Mirror && status == kExitDone) {
      // The open address is printed only for a mirror that finished cleanly.
      err << program_name << ": open " << OfflineCopyAddress(program.SaveFolder()) << std::endl;
    }
  }
  return status;
}

}  // namespace velmora
