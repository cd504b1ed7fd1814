#pragma once

// Running the velmora executable as a user would, for the command-line tests: a sandbox
// with its own home and documents folder, the run's exit status, standard error, time
// and peak memory, and the records the scan left in the website data files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "sitedata/data_file_set.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_tree.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace velmora {

namespace fs = std::filesystem;

inline constexpr const char* kFiveDataFiles[] = {"data-shared.xml", "hotarea-normal.xml", "hotarea-normal-ex.xml",
                                                 "external-normal.xml", "external-normal-ex.xml"};

// Variables the sandbox sets itself, and the display ones a headless machine lacks.
inline bool Replaced(std::string_view variable) {
  for (std::string_view prefix : {"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=", "XDG_"}) {
    if (variable.starts_with(prefix)) return true;
  }
  return false;
}

struct RunResult {
  int status = -1;
  std::string err;
  double seconds = 0;
  long peak_kib = 0;  // the process's largest resident size
};

// A user of the program: a home, a documents folder whose data root keeps the program's
// files, and the environment of a machine without any display.
class Sandbox {
 public:
  Sandbox() {
    fs::create_directories(Home());
    fs::create_directories(DataRoot() + "config");
    // All five website data files, the external ones included.
    dir_.Write("docs/Harnwick/Velmora 2/config/options.ini",
               "[TFormFront]\nALI_Options_SaveLoadSitemapDataOnly.Checked=0\n");
  }

  // The program run: the build's own, unless a test installed one elsewhere.
  std::string executable = VELMORA_EXECUTABLE;
  // Variables ("NAME=value") the runs get besides the sandbox's own, such as a display.
  std::vector<std::string> environment;

  std::string Home() const { return (dir_.path() / "home").string(); }
  std::string DataRoot() const { return (dir_.path() / "docs").string() + "/Harnwick/Velmora 2/"; }
  fs::path Path(const std::string& relative) const { return dir_.path() / relative; }
  std::string Read(const std::string& relative) const { return dir_.Read(relative); }

  // Writes a project with the [Scanner] values given ("key=value" lines).
  std::string WriteProject(const std::string& relative, const std::string& root,
                           const std::vector<std::string>& values = {}) const {
    fs::create_directories(Path("copy"));
    std::string text = "[Scanner]\nRootPath=" + root + "\nSaveFilesPath=" + Path("copy").string() + "/\n";
    // The first of two lines of a key is the one read: a value given replaces the default.
    for (const char* fallback : {"MaxConnections=2", "ConnectTryCount=1", "ConnectTryWait=0"}) {
      const std::string_view key = std::string_view(fallback).substr(0, std::string_view(fallback).find('=') + 1);
      if (std::none_of(values.begin(), values.end(), [key](const std::string& v) { return v.starts_with(key); }))
        text += std::string(fallback) + "\n";
    }
    for (const std::string& value : values) text += value + "\n";
    return dir_.Write(relative, text).string();
  }

  // Whether `variable` ("NAME=value") is one that `environment` sets anew: the first of two
  // entries of a name is the one a program reads.
  bool Overridden(std::string_view variable) const {
    const std::string_view name = variable.substr(0, variable.find('=') + 1);
    for (const std::string& own : environment) {
      if (own.starts_with(name)) return true;
    }
    return false;
  }

  // Starts the executable with `args` in `cwd` (the sandbox when empty), its standard
  // error going to "stderr.txt" in the sandbox; -1 when it could not start.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& cwd = {}) const {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!Replaced(*entry) && !Overridden(*entry)) env.emplace_back(*entry);
    }
    env.push_back("HOME=" + Home());
    env.push_back("XDG_DOCUMENTS_DIR=" + Path("docs").string());
    env.push_back("XDG_RUNTIME_DIR=" + Home());
    env.insert(env.end(), environment.begin(), environment.end());

    std::vector<std::string> argv_text{executable};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string err_path = Path("stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.empty() ? dir_.path().c_str() : cwd.c_str());
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid < 0) ADD_FAILURE() << "cannot start " << executable;
    return pid;
  }

  // Runs the executable with `args` in `cwd` (the sandbox when empty); stops it after
  // `timeout`. `watch`, when given, is called with the process id every 50 ms while it runs.
  RunResult Run(const std::vector<std::string>& args, const std::string& cwd = {},
                std::chrono::seconds timeout = std::chrono::seconds(120),
                const std::function<void(pid_t)>& watch = {}) const {
    const auto start = std::chrono::steady_clock::now();
    RunResult result;
    const pid_t pid = Spawn(args, cwd);
    if (pid < 0) return result;
    int wait_status = 0;
    rusage usage{};
    while (wait4(pid, &wait_status, WNOHANG, &usage) == 0) {
      if (std::chrono::steady_clock::now() - start > timeout) {
        kill(pid, SIGKILL);
        wait4(pid, &wait_status, 0, &usage);
        ADD_FAILURE() << "velmora did not end within " << timeout.count() << " s";
        break;
      }
      if (watch) watch(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.peak_kib = usage.ru_maxrss;
    result.err = dir_.Read("stderr.txt");
    return result;
  }

 private:
  test::TempDir dir_;
};

// Relative part (internal) or whole address (external) -> HTTP status.
using Codes = std::map<std::string, int>;

struct SavedData {
  Codes internal;
  Codes external;
};

inline SavedData ReadDataFiles(const std::string& project_path) {
  DataFileOptions options;
  options.InternalOnly = false;
  const fs::path folder = fs::path(project_path).replace_extension("");
  WebsiteData data = LoadWebsiteDataFiles(folder, options, nullptr, {});
  SavedData saved;
  for (auto [tree, codes] :
       {std::pair{data.Internal.get(), &saved.internal}, std::pair{data.External.get(), &saved.external}}) {
    TkxUriList list;
    TreeToList(*tree, list);
    for (int32_t i = 0; i < list.Count(); ++i) {
      const TkxUriInfo* record = list.Record(i);
      if (record->ResponseCode == kResponseIndexVirtual) continue;
      (*codes)[std::string(tree == data.Internal.get() ? record->GetPathRelative() : record->GetFullAddress())] =
          ResponseIndexToCode(record->ResponseCode);
    }
  }
  return saved;
}

}  // namespace velmora
