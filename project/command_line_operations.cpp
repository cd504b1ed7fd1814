/*
 * Splits a command line into the long options of TCommandLineOperations and the remaining
 * arguments, then checks that the options fit together. LongOptionReader walks the arguments once.
 * Its option handlers move the shared index forward when they take a value from the next argument,
 * and the first problem ends the walk. ParseCommandLineOperations then checks the combinations in
 * a fixed order, so the first conflict found is the one reported. An empty text means the options
 * can be used.
 */
#include "project/command_line_operations.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace velmora {
namespace {

// A project is named by an argument that starts with ":", as in ":site.ini"; an empty argument is
// never one.
bool IsProjectArgument(const std::string& arg) {
  return !arg.empty() && arg.front() == ':';
}

// Reads the long options of one command line, one argument at a time.
class LongOptionReader {
 public:
  LongOptionReader(const std::vector<std::string>& args, TCommandLineOperations& ops) : args_(args), ops_(ops) {}

  // The index i_ is a member because Value, Operand and the mirror branch move it past the
  // arguments they take, and the loop's increment then steps past those too. Single-dash switches,
  // project arguments, "--help" and "--version" go to Others in their order. Everything after "--"
  // goes there unread. The name keeps its "--" and is cut at the first "=", so "--save-to=out"
  // gives the name "--save-to" and the inline value "out".
  std::string Run() {
    for (i_ = 0; i_ < args_.size() && problem_.empty(); ++i_) {
      const std::string& arg = args_[i_];
      if (arg == "--") {
        ops_.Others.insert(ops_.Others.end(), args_.begin() + static_cast<std::ptrdiff_t>(i_) + 1, args_.end());
        break;
      }
      if (!arg.starts_with("--") || arg == "--help" || arg == "--version") {
        ops_.Others.push_back(arg);
        continue;
      }
      const std::size_t equals = arg.find('=');
      name_ = arg.substr(0, equals);
      // Cleared for each argument, so an inline value of the previous option never counts for this
      // one.
      inline_value_.reset();
      if (equals != std::string::npos) inline_value_ = arg.substr(equals + 1);
      Option();
    }
    return problem_;
  }

 private:
  void Option() {
    if (name_ == "--force") {
      Switch(ops_.Force);
    } else if (name_ == "--no-robots") {
      Switch(ops_.NoRobots);
    } else if (name_ == "--render") {
      Switch(ops_.Render);
    } else if (name_ == "--save-to") {
      Value(ops_.SaveTo);
    } else if (name_ == "--export-sitemap") {
      Value(ops_.SitemapFile);
    } else if (name_ == "--export-csv") {
      Value(ops_.CsvFile);
    } else if (name_ == "--export-changes") {
      Value(ops_.ChangesFile);
    } else if (name_ == "--new-project") {
      // Once is checked first, so a second "--new-project" is reported before any argument is
      // taken. FILE then comes from Value and ADDRESS from the following argument; "--new-project
      // p.ini" with nothing after it ends with the "requires FILE and ADDRESS" problem.
      if (!Once(ops_.NewProject)) return;
      ops_.NewProject = true;
      if (Value(ops_.NewProjectFile) && !Operand(ops_.Address)) {
        problem_ = "option '--new-project' requires FILE and ADDRESS";
      }
    } else if (name_ == "--mirror") {
      if (!Once(ops_.Mirror)) return;
      ops_.Mirror = true;
      // The folder is optional: the next argument is one unless it is a switch or a project.
      if (Value(ops_.Address) && i_ + 1 < args_.size() && !args_[i_ + 1].starts_with("-") &&
          !IsProjectArgument(args_[i_ + 1])) {
        ops_.MirrorFolder = args_[++i_];
      }
    } else {
      // Any other "--" name ends the walk, so a misspelt long option is never passed on among the
      // others.
      problem_ = "unrecognized option '" + name_ + "'";
    }
  }

  void Switch(bool& flag) {
    // An inline value sets the problem; Once then returns false and the flag stays unset.
    if (inline_value_) problem_ = "option '" + name_ + "' doesn't allow an argument";
    if (Once(flag)) flag = true;
  }

  // Also returns false when an earlier step has already set a problem, so callers can chain it
  // after other checks.
  bool Once(bool already) {
    if (already) problem_ = "option '" + name_ + "' given twice";
    return problem_.empty();
  }

  // The option's value, after "=" or in the next argument.
  bool Value(std::string& target) {
    // An option that fills a text counts as given once its text is non-empty.
    if (!target.empty()) {
      problem_ = "option '" + name_ + "' given twice";
      return false;
    }
    if (inline_value_) {
      target = *inline_value_;
    } else if (i_ + 1 < args_.size()) {
      // The next argument is taken whatever it looks like, so "--save-to --force" makes "--force"
      // the folder.
      target = args_[++i_];
    }
    // Both "--save-to=" and a final "--save-to" with nothing after it end here.
    if (target.empty()) problem_ = "option '" + name_ + "' requires an argument";
    return problem_.empty();
  }

  bool Operand(std::string& target) {
    // Unlike Value, a missing operand sets no problem; the caller words it.
    if (i_ + 1 >= args_.size() || args_[i_ + 1].empty()) return false;
    target = args_[++i_];
    return true;
  }

  const std::vector<std::string>& args_;
  TCommandLineOperations& ops_;
  std::size_t i_ = 0;
  std::string name_;
  std::optional<std::string> inline_value_;
  std::string problem_;
};

}  // namespace

// ops is reset first, so nothing of an earlier parse survives, even when a problem is returned.
// After a problem from the reader, the combination checks are skipped.
std::string ParseCommandLineOperations(const std::vector<std::string>& args, TCommandLineOperations& ops) {
  ops = TCommandLineOperations{};
  if (std::string problem = LongOptionReader(args, ops).Run(); !problem.empty()) return problem;
  // A project counts only when it stays among the other arguments; one taken as an option's value
  // is not seen here.
  const bool project_given = std::any_of(ops.Others.begin(), ops.Others.end(), IsProjectArgument);
  if (ops.NewProject && ops.Mirror) return "--new-project and --mirror cannot be combined";
  // For example, "--force" or "--save-to out" alone ends here, while with "--mirror site.org"
  // either one passes.
  if ((ops.Force || !ops.SaveTo.empty()) && !ops.MakesProject()) {
    return "--save-to and --force go with --new-project or --mirror";
  }
  if (ops.NoRobots && !ops.Mirror) return "--no-robots goes with --mirror";
  if (ops.Render && !ops.Mirror) return "--render goes with --mirror";
  if (ops.MakesProject() && project_given) {
    return "--new-project and --mirror make their own project; a :PROJECT cannot be given as well";
  }
  // "--export-csv out.csv :site.ini" passes this check, while "--export-csv out.csv" alone does
  // not.
  if (ops.Exports() && !ops.MakesProject() && !project_given) {
    return "an export needs a project: :PROJECT, --new-project or --mirror";
  }
  return {};
}

std::string CommandLineOperationsUsage() {
  return "Starting from an address (no window; -hide is implied):\n"
         "      --new-project FILE ADDRESS\n"
         "                 write the project file FILE (readable by you only) with a new\n"
         "                 project's settings for ADDRESS: http://, https://, a host name,\n"
         "                 or a local folder; switches given too (-scan, -save) then work\n"
         "                 on it\n"
         "      --save-to FOLDER\n"
         "                 the folder of the offline copy of the new project\n"
         "      --force    replace an existing project file\n"
         "      --mirror ADDRESS [FOLDER]\n"
         "                 make FOLDER (default: the host name) with the project file\n"
         "                 project.ini, scan the site, save the offline copy in FOLDER/copy\n"
         "                 and the website data in FOLDER/project, then exit. The mirror\n"
         "                 obeys the site's robots.txt (its Disallow rules) and starts from\n"
         "                 the pages of the sitemaps robots.txt names (else /sitemap.xml)\n"
         "      --no-robots\n"
         "                 the mirror ignores robots.txt's Disallow rules\n"
         "      --render   the mirror also loads each page in headless Chromium, so that\n"
         "                 the links and files its scripts make are found and copied\n"
         "\n"
         "Exports, after the project is opened and any scan has ended:\n"
         "      --export-sitemap FILE\n"
         "                 an XML sitemap (sitemaps.org) of the internal pages that answered\n"
         "                 200, leaving out pages marked noindex, left out by an output\n"
         "                 filter, or disallowed for this program by robots.txt (known\n"
         "                 whenever the scan read robots.txt: RobotsFileHitTest=1, as a new\n"
         "                 project has it, RobotsFileObey=1 or ReadSitemaps=1), and, when\n"
         "                 the project obeys them, pages whose canonical link names another\n"
         "                 address (RobotsLinkObeyCanonical=1).\n"
         "                 <lastmod> is the page's last-modified time in UTC; <priority> is\n"
         "                 the importance score (0-10) divided by 10, one decimal;\n"
         "                 <changefreq> from the change-frequency score (0-10): from 8\n"
         "                 daily, from 5 weekly, from 2 monthly, below 2 yearly. Over 50,000\n"
         "                 addresses or 50 MB the pages go to numbered parts beside FILE\n"
         "                 (sitemap-1.xml, sitemap-2.xml, ... for sitemap.xml) and FILE\n"
         "                 becomes their sitemap index, which names them below the site's\n"
         "                 root address. Addresses over 2,048 characters are left out.\n"
         "      --export-csv FILE\n"
         "                 every address record of the website data as CSV (RFC 4180,\n"
         "                 UTF-8, CRLF): the internal addresses, then the external ones.\n"
         "                 A project made here keeps every external address for it; an\n"
         "                 existing project has them when it collects all external\n"
         "                 addresses (CollectWebsiteDataExAllCats=1), and otherwise only\n"
         "                 the other hosts' resources its saved copy uses\n"
         "      --export-changes FILE\n"
         "                 what the scan changed since the project's previous scan, as CSV\n"
         "                 (RFC 4180, UTF-8, CRLF): address, change (new, changed,\n"
         "                 unchanged, gone, failed), old and new code, old and new size,\n"
         "                 old and new last-modified time (UTC). Needs a scan in this run\n"
         "                 of a project scanned before\n";
}

}  // namespace velmora
