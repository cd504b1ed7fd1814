#include "ui/start_copy_plan.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/ascii_text.h"
#include "project/new_project.h"
#include "project/project_options.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool IsWebRoot(std::string_view root) {
  return root.starts_with("http://") || root.starts_with("https://");
}

std::size_t AuthorityStart(std::string_view root) {
  return root.find("://") + 3;
}

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional port and
// user part: anything else (blanks, commas, an empty host) would only fail later as a
// name the resolver cannot find.
bool ValidAuthority(std::string_view authority) {
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port;
  if (authority.starts_with("[")) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1)) {
      if (HexDigitValue(c) < 0 && c != ':' && c != '.') return false;
    }
    port = authority.substr(close + 1);
    if (!port.empty() && !port.starts_with(":")) return false;
  } else {
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) port = authority.substr(colon);
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.starts_with(".") || host.find("..") != std::string_view::npos) return false;
    for (char c : host) {
      if (!IsAsciiAlnum(c) && c != '-' && c != '.' && c != '_') return false;
    }
  }
  if (port.empty()) return true;
  port.remove_prefix(1);
  if (port.empty() || port.size() > 5) return false;
  for (char c : port) {
    if (!IsAsciiDigit(c)) return false;
  }
  return true;
}

std::string_view AuthorityOf(std::string_view root) {
  const std::size_t start = AuthorityStart(root);
  return root.substr(start, root.find_first_of("/?#", start) - start);
}

// The folder an address lies in: everything up to its last "/" before any query, or the
// address with "/" added when its last segment has no extension (a folder typed without
// its slash, "https://example.com/docs").
std::string FolderOf(const std::string& address) {
  const std::size_t path_end = std::min(address.find_first_of("?#", AuthorityStart(address)), address.size());
  const std::string path = address.substr(0, path_end);
  const std::size_t slash = path.rfind('/');
  const std::string last = path.substr(slash + 1);
  if (!last.empty() && last.find('.') == std::string::npos) return path + "/";
  return path.substr(0, slash + 1);
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// "~/x" and a relative "x" are taken inside the home folder: a person typing a folder
// name here means one of theirs, not one below the program's working folder.
std::string AbsoluteFolder(const std::string& typed, const std::string& home) {
  std::string text(TrimBlanks(typed));
  if (text == "~") text = "~/";
  if (text.starts_with("~/")) return WithSlash((fs::path(home) / text.substr(2)).lexically_normal().string());
  return WithSlash((fs::path(home) / text).lexically_normal().string());
}

// The root the address stands for, or empty when it is none.
std::string SiteRoot(const std::string& address) {
  std::string problem;
  const std::string root = RootFromCommandLine(address, std::string(), problem);
  if (!problem.empty()) return {};
  if (IsWebRoot(root) && !ValidAuthority(AuthorityOf(root))) return {};
  return root;
}

// Makes `folder` with its parents; the system's reason when it is not a writable folder.
std::string MakeWritableFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) return error ? error.message() : std::string("not a folder");
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::error_code(errno, std::generic_category()).message();
  return {};
}

}  // namespace

std::string DefaultCopyDestination(const std::string& address, const std::string& home) {
  const std::string root = SiteRoot(address);
  if (root.empty()) return {};
  return WithSlash((fs::path(home) / "Websites" / MirrorFolderName(root)).string());
}

TStartCopyCheck CheckStartCopy(const TStartCopyChoice& choice, const std::string& home) {
  TStartCopyCheck check;
  const std::string address(TrimBlanks(choice.Address));
  if (address.empty()) {
    check.Problem = TStartCopyProblem::EmptyAddress;
    return check;
  }
  const std::string root = SiteRoot(address);
  if (root.empty()) {
    check.Problem = TStartCopyProblem::InvalidAddress;
    return check;
  }
  if (TrimBlanks(choice.Destination).empty()) {
    check.Problem = TStartCopyProblem::EmptyDestination;
    return check;
  }
  TStartCopyPlan& plan = check.Plan;
  plan.Destination = AbsoluteFolder(choice.Destination, home);
  plan.CopyFolder = plan.Destination + "copy/";
  plan.ProjectFile = plan.Destination + "project.ini";
  check.Detail = MakeWritableFolder(plan.CopyFolder);
  if (!check.Detail.empty()) {
    check.Problem = TStartCopyProblem::DestinationNotMade;
    return check;
  }
  if (IsWebRoot(root)) {
    plan.Root = choice.WholeSite ? root.substr(0, root.find('/', AuthorityStart(root)) + 1) : FolderOf(root);
    if (root != plan.Root) plan.StartPaths.push_back(root);
  } else {
    plan.Root = root;
  }
  plan.ObeyRobots = choice.ObeyRobots;
  plan.Connections = choice.Connections;
  return check;
}

void ApplyStartCopyPlan(const TStartCopyPlan& plan, TProjectOptions& options) {
  options.RootPath = plan.Root;
  options.StartPaths = plan.StartPaths;
  options.SaveFilesPath = plan.CopyFolder;
  // The copy is for reading offline, so its links point at the saved files.
  options.SaveFilesLinkConversion = TProjectLinkConversion::Disk;
  options.RobotsFileObey = plan.ObeyRobots;
  options.MaxConnections = plan.Connections;
  options.ClampMaxConnections();
}

}  // namespace velmora
