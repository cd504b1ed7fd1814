#pragma once

// What the start page asks of a person who wants an offline copy of one site, checked
// and turned into the few project options a first copy needs. No Qt: the checks are
// plain functions so that the page only shows their outcome.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct TProjectOptions;

// The start page's fields as typed.
struct TStartCopyChoice {
  std::string Address;
  std::string Destination;  // the folder the copy goes into; "~/" is the home folder
  bool WholeSite = true;    // false: only the folder of the address and below
  bool ObeyRobots = true;
  int32_t Connections = 4;
};

enum class TStartCopyProblem : uint8_t {
  None,
  EmptyAddress,
  InvalidAddress,  // not http://, https://, a host name or an existing local folder
  EmptyDestination,
  DestinationNotMade  // the folder or its "copy" folder cannot be made or written
};

// The options a checked choice sets. The destination holds the copy in its "copy"
// folder and is where the project is proposed to be saved: the layout of --mirror.
struct TStartCopyPlan {
  std::string Root;                     // the root directory, ending with "/"
  std::vector<std::string> StartPaths;  // the typed address when it is not the root
  std::string Destination;              // absolute, ending with "/"
  std::string CopyFolder;               // Destination + "copy/"
  std::string ProjectFile;              // Destination + "project.ini"
  bool ObeyRobots = true;
  int32_t Connections = 4;
};

struct TStartCopyCheck {
  TStartCopyProblem Problem = TStartCopyProblem::None;
  std::string Detail;  // the system's reason when a folder could not be made
  TStartCopyPlan Plan;
};

// The folder a copy of `address` goes into by default: `home` + "/Websites/" + the site's
// host name (or a local folder's last name) + "/". Empty while the address names no site.
std::string DefaultCopyDestination(const std::string& address, const std::string& home);

// Checks the choice and, when it holds, makes the destination and its copy folder.
// A folder that cannot be made is a problem, never replaced by another one.
TStartCopyCheck CheckStartCopy(const TStartCopyChoice& choice, const std::string& home);

// Sets the plan's options on `options` (a new project's defaults).
void ApplyStartCopyPlan(const TStartCopyPlan& plan, TProjectOptions& options);

}  // namespace velmora
