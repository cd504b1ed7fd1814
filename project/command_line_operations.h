#pragma once

// The command line's long options for people who start from an address, and for
// exports: GNU style ("--name VALUE" or "--name=VALUE"). The classic switches
// ("-scan", ":PROJECT", ...) pass through untouched for TModuleShared.

#include <string>
#include <vector>

namespace velmora {

struct TCommandLineOperations {
  // --new-project FILE ADDRESS
  bool NewProject = false;
  std::string NewProjectFile;
  std::string Address;  // of --new-project or --mirror
  // --mirror ADDRESS [FOLDER]
  bool Mirror = false;
  std::string MirrorFolder;  // empty: the host name
  std::string SaveTo;        // --save-to FOLDER
  bool Force = false;        // --force
  bool NoRobots = false;     // --no-robots: the mirror ignores robots.txt
  bool Render = false;       // --render: the mirror renders pages with scripts
  std::string SitemapFile;   // --export-sitemap FILE
  std::string CsvFile;       // --export-csv FILE
  std::string ChangesFile;   // --export-changes FILE
  // The arguments that are none of the above, in their order.
  std::vector<std::string> Others;

  bool MakesProject() const { return NewProject || Mirror; }
  bool Exports() const { return !SitemapFile.empty() || !CsvFile.empty() || !ChangesFile.empty(); }
  bool Any() const { return MakesProject() || Exports(); }
};

// Splits `args` (without the program name) into the long options and the others.
// Returns the problem ("option '--mirror' requires an argument", "unrecognized option
// '--mirorr'", conflicting options), or an empty text. "--help" and "--version" are left
// among the others.
std::string ParseCommandLineOperations(const std::vector<std::string>& args, TCommandLineOperations& ops);

// The lines of "--help" that describe these options.
std::string CommandLineOperationsUsage();

}  // namespace velmora
