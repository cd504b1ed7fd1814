/*
 * Parses the classic switches and ":PROJECT" arguments into flags on TModuleShared, then drives a
 * host through them in a fixed order: open the project, scan and wait for the scan to end, then
 * save. ParseAppParams must run before RunAppParams, as it resolves the project path and sets
 * GoOn. A "Stop scan" can clear GoOn while the scan runs. Project paths are tried against a list
 * of folders, and the last argument that resolves wins. The texts for --help and --version are
 * built here too.
 */
#include "project/classic_switches.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <string_view>

#include "foundation/ascii_text.h"
#include "project/command_line_operations.h"
#include "project/program_log.h"
#include "text/program_identity.h"

namespace velmora {
namespace {

// The switches of the hidden tool pages: accepted, without effect here.
constexpr std::string_view kToolSwitches[] = {
    "exportsitemapcsv", "exportexternalcsv", "buildxml",     "buildnewsxml", "buildmobilexml",
    "buildvideoxml",    "buildimagexml",     "buildcodexml", "buildrss",     "buildtext",
    "buildtemplate",    "buildaspnet",       "build",        "buildall",     "robotstxt",
    "upload",           "uploadall",         "ping"};

bool IsSwitch(const std::string& argument) {
  // A leading '-' and no ':' make a switch, so "-scan" counts while a lone "-" and "-a:b" do not.
  return argument.size() > 1 && argument.front() == '-' && argument.find(':') == std::string::npos;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  // An empty candidate, which JoinFolder gives for an unset folder, is never a file; the error
  // code keeps is_regular_file from throwing.
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string JoinFolder(const std::string& folder, const std::string& path) {
  // An unset folder gives an empty candidate, so it is skipped instead of being tried as "/" +
  // path.
  if (folder.empty()) return {};
  return folder.back() == '/' ? folder + path : folder + "/" + path;
}

// "stop" followed by digits; anything else that follows gives no limit.
int32_t ParseTimeLimit(std::string_view digits) {
  int32_t seconds = 0;
  // The whole rest must be decimal digits. "stop30" gives 30, while "stop", "stop30s", an
  // overflowing number or a negative one such as "stop-5" give 0.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (error != std::errc() || end != digits.data() + digits.size() || seconds < 0) return 0;
  return seconds;
}

}  // namespace

std::string ResolveProjectPath(const std::string& argument, const TProjectPathFolders& folders) {
  std::string path = argument;
  // Backslashes become '/' before any lookup, so "projects\shop.ini" is tried as
  // "projects/shop.ini".
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return {};
  // The first candidate that is an existing regular file wins. With empty folders, as in the early
  // parse, only the path as given is tried, and the filesystem takes it relative to the current
  // directory.
  for (const std::string& candidate :
       {path, JoinFolder(folders.WorkingFolder, path), JoinFolder(folders.DataRootProjects, path),
        JoinFolder(folders.ProgramProjects, path), JoinFolder(folders.ProgramFolder, path)}) {
    if (FileExists(candidate)) return candidate;
  }
  return {};
}

void TModuleShared::ParseAppParams(const std::vector<std::string>& args, const TProjectPathFolders& folders,
                                   TkxLogging* log) {
  GoOn = false;
  std::vector<std::string> trimmed;
  trimmed.reserve(args.size());
  for (const std::string& arg : args) trimmed.emplace_back(TrimBlanks(arg));

  // This first pass reads "hide" and "exit" on their own, wherever they stand among the arguments.
  for (const std::string& arg : trimmed) {
    if (!IsSwitch(arg)) continue;
    const std::string name = AsciiLowerCase(arg.substr(1));
    if (name == "hide") Hide = true;
    if (name == "exit") Exit = true;
  }

  for (const std::string& arg : trimmed) {
    if (!arg.empty() && arg.front() == ':') {
      ProjectPathGiven = true;
      try {
        // Every ":" argument sets ProjectPathGiven, but only one that resolves replaces
        // ProjectPath. So the last one that resolves wins, and a later one that does not resolve
        // keeps the earlier path.
        const std::string resolved = ResolveProjectPath(arg.substr(1), folders);
        if (!resolved.empty()) ProjectPath = resolved;
      } catch (const std::exception& error) {
        if (log != nullptr) {
          const TkxLogSender sender{"TModuleShared.ParseAppParams", {}, false};
          log->Log(&sender, &error, arg, std::nullopt);
        }
      }
      continue;
    }
    if (!IsSwitch(arg)) continue;
    const std::string name = AsciiLowerCase(arg.substr(1));
    if (name == "scan") {
      Scan = true;
    } else if (name == "save") {
      Save = true;
    } else if (name.starts_with("stop")) {
      TimeLimitSeconds = ParseTimeLimit(std::string_view(name).substr(4));
    } else if (name == "-help") {
      ShowHelp = true;
    } else if (name == "-version") {
      ShowVersion = true;
    }
    // "hide" and "exit" were read above; the tool-page switches and any other are ignored.
  }
  if (!Scan) TimeLimitSeconds = 0;
  GoOn = true;
}

TCommandLineOutcome TModuleShared::RunAppParams(TCommandLineHost& host) {
  if (ProjectPathGiven) {
    // The file is checked again at run time: parsing may have found nothing, or the file may be
    // gone since.
    if (ProjectPath.empty() || !FileExists(ProjectPath)) return TCommandLineOutcome::ProjectMissing;
    // An unreadable project is not scanned or saved: saving would replace its settings.
    if (!host.OpenProject(ProjectPath)) return TCommandLineOutcome::ProjectMissing;
  }
  TCommandLineOutcome outcome = TCommandLineOutcome::Done;
  if (Scan) {
    // A failed start does not end the run. The loop still waits while ScanRunning is true and
    // -save still runs, but the outcome stays ScanNotStarted even when saving fails.
    if (!host.StartScan()) outcome = TCommandLineOutcome::ScanNotStarted;
    while (host.ScanRunning()) host.WaitForScanStep();
  }
  // GoOn cleared by "Stop scan" during the wait ends the run before the save.
  if (!GoOn.load()) return TCommandLineOutcome::StoppedByUser;
  if (Save && !host.SaveProject() && outcome == TCommandLineOutcome::Done) outcome = TCommandLineOutcome::SaveFailed;
  return outcome;
}

std::string CommandLineUsage(const std::string& program_name) {
  return "Usage: " + program_name +
         " [SWITCH]... [:PROJECT]\n"
         "  or:  " +
         program_name +
         " --mirror ADDRESS [FOLDER] [--no-robots]\n"
         "  or:  " +
         program_name +
         " --new-project FILE ADDRESS [--save-to FOLDER] [--force] [SWITCH]...\n"
         "Crawl a website described by a project file and save an offline copy.\n"
         "\n"
         "  :PROJECT     the project file to open (tried as given, in the working folder,\n"
         "               in the data root's and the program's \"projects\" folders)\n"
         "  -scan        scan the project's website and wait for the scan to end\n"
         "  -save        save the project and its website data files afterwards\n"
         "  -stopSECS    stop the scan after SECS seconds (only together with -scan)\n"
         "  -hide        show no window; end the program when the work is done\n"
         "  -exit        end the program when the work is done\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n" +
         CommandLineOperationsUsage() +
         "\n"
         "Switches are case-insensitive and may come in any order. Examples:\n"
         "  " +
         program_name +
         " -scan -save -exit -hide :shop.ini\n"
         "  " +
         program_name +
         " --mirror https://www.example.com/ example\n"
         "  " +
         program_name +
         " -scan -save -hide :shop.ini --export-sitemap sitemap.xml --export-csv shop.csv\n"
         "\n"
         "Exit status: 0 when the work asked for was done; 2 when the project file does\n"
         "not exist or cannot be read; 3 when the scan could not start; 4 when saving\n"
         "failed, a file of the offline copy or an export could not be written; 1 for any\n"
         "other trouble (a bad option, a project file that exists without --force, no\n"
         "display without -hide).\n";
}

std::string CommandLineVersion() {
  return std::string(kProgramNameShort) + " " + std::string(kProgramVersion) + "\nCopyright (C) " +
         std::string(kCopyrightTime) + " " + std::string(kCopyrightHolders) + "\n";
}

}  // namespace velmora
