/*
 * Turns a command-line address into a project root and a mirror folder name, and writes a new
 * project file from the project defaults. RootFromCommandLine sorts the address by its scheme,
 * found by SchemeOf, and either normalises it or reports a problem through its out parameter.
 * MirrorFolderName reads the host or the last folder name back out of such a root. WriteNewProject
 * builds the options, creates the save folder and turns the options into an IniFile; unless
 * forced, it first claims the file name with an exclusive create and only then saves.
 */
#include "project/new_project.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "foundation/ascii_text.h"
#include "foundation/ini_file.h"
#include "foundation/text_mode.h"
#include "project/project_file_format.h"
#include "project/project_file_password.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kProjectFileMode = 0600;  // it may come to hold (scrambled) passwords

// Appends "/" only when it is missing, so "a" and "a/" both give "a/"; an empty path stays empty
// rather than becoming the root.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// "scheme" of "scheme://..." in lower case, or empty.
std::string SchemeOf(std::string_view address) {
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  for (char c : address.substr(0, colon)) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!ok) return {};
  }
  return LowerCase(address.substr(0, colon));
}

// The address with "/" as its path when it has none ("http://host" -> "http://host/").
std::string WithRootPath(const std::string& address, std::size_t authority_start) {
  const std::size_t end = address.find_first_of("/?#", authority_start);
  if (end == std::string::npos) return address + "/";
  if (address[end] == '/') return address;
  return address.substr(0, end) + "/" + address.substr(end);
}

std::string SystemError(int code) {
  return std::strerror(code);
}

}  // namespace

std::string RootFromCommandLine(const std::string& address, const std::string& working_folder, std::string& problem) {
  problem.clear();
  const std::string text(TrimBlanks(address));
  if (text.empty()) {
    problem = "the address is empty";
    return {};
  }
  const std::string scheme = SchemeOf(text);
  if (scheme == "http" || scheme == "https") {
    // This is the index just past "://", which is 8 for "https". An address that ends there, or
    // whose next character is "/", "?" or "#", has an empty host.
    const std::size_t authority = scheme.size() + 3;
    if (authority >= text.size() || text.find_first_of("/?#", authority) == authority) {
      problem = "the address '" + text + "' names no host";
      return {};
    }
    return WithRootPath(text, authority);
  }
  if (scheme == "file") return text;
  if (!scheme.empty()) {
    problem = "the address '" + text + "' is neither http://, https:// nor a local folder";
    return {};
  }
  // "~/" paths get a trailing slash but are neither expanded nor checked for existence.
  if (text.starts_with("~/")) return WithSlash(text);
  if (text.starts_with("/")) {
    if (!IsFolder(text)) problem = "the folder '" + text + "' does not exist";
    return problem.empty() ? WithSlash(text) : std::string();
  }
  // A relative name counts as a folder only when it exists below working_folder; weakly_canonical
  // then resolves "." and ".." into an absolute path. Otherwise a name such as "example.org" falls
  // through to the host case.
  if (!working_folder.empty() && IsFolder(fs::path(working_folder) / text)) {
    return WithSlash(fs::weakly_canonical(fs::path(working_folder) / text).string());
  }
  return WithRootPath("http://" + text, 7);
}

std::string MirrorFolderName(const std::string& root) {
  std::string name;
  const std::string scheme = SchemeOf(root);
  if (scheme == "http" || scheme == "https") {
    // Assumes root carries the scheme prefix, as RootFromCommandLine returns it.
    std::string_view authority = std::string_view(root).substr(scheme.size() + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.starts_with("[")) {
      authority = authority.substr(1, authority.find(']') - 1);  // an IPv6 literal
    } else {
      authority = authority.substr(0, authority.find(':'));
    }
    name = LowerCase(authority);
  } else {
    // Trailing slashes are dropped, but a lone "/" is kept, so "/srv/www/" gives "www" and "/"
    // gives an empty name, which becomes "site".
    std::string_view path = root;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    name = std::string(path.substr(path.rfind('/') + 1));
  }
  // The name becomes one folder: no separators, no "." or "..".
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/:\\") != std::string::npos) {
    return "site";
  }
  return name;
}

std::string WriteNewProject(const TNewProjectRequest& request, const TProjectDefaultsContext& defaults,
                            std::time_t now) {
  // The steps run as Reset, then the new-project defaults, then the request's fields, so the
  // request overrides the defaults.
  TProjectOptions options;
  options.Reset(now);
  options.ApplyNewProjectDefaults(defaults);
  options.SetFilePath(request.FilePath);
  options.RootPath = request.Root;
  options.RobotsFileObey = request.ObeyRobots;
  options.RenderScripts = request.RenderScripts;
  // This can only switch collection on; a false request keeps whatever the defaults set.
  if (request.CollectExternal) options.CollectWebsiteDataExAllCats = true;
  if (!request.SaveTo.empty()) {
    // A relative save folder is made absolute against the current working directory, normalised
    // and given a trailing slash. A creation error is reported only if the folder still does not
    // exist afterwards, so an existing folder is not an error.
    options.SaveFilesPath = WithSlash(fs::absolute(request.SaveTo).lexically_normal().string());
    std::error_code error;
    fs::create_directories(options.SaveFilesPath, error);
    if (!IsFolder(options.SaveFilesPath)) {
      return "cannot create the folder '" + options.SaveFilesPath + "': " + error.message();
    }
  }
  IniFile ini;
  // The keys use options.FileName as it stands after SetFilePath.
  WriteProjectIni(options, TProjectPasswordKeys{NetworkGroupName(), options.FileName}, ini);

  bool claimed = false;
  if (!request.Force) {
    // Claiming the name first keeps a file that appears meanwhile from being replaced.
    const int fd = ::open(request.FilePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kProjectFileMode);
    // O_EXCL makes the create fail with EEXIST when the path already exists. The new empty file is
    // closed at once, and the save below writes the content to the same path.
    if (fd < 0) {
      if (errno == EEXIST) return "'" + request.FilePath + "' exists; --force replaces it";
      return "cannot create '" + request.FilePath + "': " + SystemError(errno);
    }
    ::close(fd);
    claimed = true;
  }
  // errno is copied before unlink can change it. The empty file is removed only when this call
  // created it, so with Force an existing file is never deleted on failure.
  if (!ini.SaveToFile(request.FilePath, kProjectFileMode)) {
    const int code = errno;
    if (claimed) ::unlink(request.FilePath.c_str());
    return "cannot write '" + request.FilePath + "': " + SystemError(code);
  }
  return {};
}

}  // namespace velmora
