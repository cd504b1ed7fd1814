#pragma once

// The File menu's project operations: new, open, save, save as, reopen and close.
// The project lives in a TProjectOptions value and its files in the project's data
// folder; questions and error boxes go through TProjectQuestions, so the same code
// serves the window and a run without a display.
//
// Nothing is lost silently: a project file or data file that cannot be written is
// reported (program log and an error box) and the operation answers false.

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "project/project_options.h"
#include "project/project_question.h"
#include "project/secret_store.h"
#include "sitedata/data_file_set.h"

namespace velmora {

class TProgramOptions;
class TkxLogging;
class TkxSharedStringsOptmizer_Core;
class TkxlgLanguageController;
struct TkxlgMessage;

// The window's parts that follow the project operations. Every member may be empty.
struct TProjectFileEvents {
  // Busy with a project file (true at the start, false on every exit): the busy
  // cursor and one refresh of the action states.
  std::function<void(bool busy)> BusyChanged;
  // The scan preparation over the options just read, with the checks that apply only
  // to a starting scan skipped. Its "Cancel" stops only the preparation.
  std::function<void(TProjectOptions& options)> Prepare;
  // The project was opened or saved: refresh title, labels, reopen submenu, data views.
  std::function<void()> ProjectShown;
};

// One item of the "Reopen Project" submenu.
struct TProjectReopenItem {
  std::string Caption;  // running number from 1, a blank, the path
  int ListIndex = 0;    // the entry's index in the reopen list
};

class TProjectFile {
 public:
  // `data` is the website data of the last scan, which the window keeps between scans.
  TProjectFile(TProjectOptions& options, TProgramOptions& program, WebsiteData& data, TProjectQuestions& questions,
               TkxlgLanguageController& language, TProjectDefaultsContext defaults);

  // Resets the project and applies the new-project defaults, then (unless `new_project`)
  // reads the file and its website data. A missing file is reported, leaves the reopen
  // list and gives a new project. A path together with `new_project` is a caller error
  // (std::invalid_argument naming "LoadProject"). True when a new project was asked for
  // or the file was read.
  bool Open(const std::string& path, bool new_project);
  // Writes the project file (after the replace question when `path` names another,
  // existing file) and the website data files. False when cancelled or when anything
  // could not be written.
  bool Save(const std::string& path);
  // Lets the caller go on; clears the file path.
  bool Close();
  // Close, then open a new project.
  bool New();
  // Close, then open the reopen list's entry at `index`.
  bool Reopen(int index);

  bool Busy() const { return busy_; }

  // The project label: the file path, or text `NoProjectLoaded` without one.
  std::string ProjectLabel() const;
  // `base` + " - " + the file name, or + " - " + text `NewProjectLC` without one.
  std::string WindowTitle(std::string_view base) const;
  // The reopen list without the open project's own path (compared ignoring case).
  // Empty: the window shows one empty, disabled item.
  std::vector<TProjectReopenItem> ReopenMenuItems() const;

  TProjectFileEvents Events;
  // Which website data files exist, from the program options.
  DataFileOptions DataFiles;
  // The status bar's progress bar while data files are read or written; may be empty.
  DataFileProgress DataFileProgressBar;
  // The process's string store, emptied with the previous scan's data; may be null.
  TkxSharedStringsOptmizer_Core* SharedStrings = nullptr;
  TkxLogging* Log = nullptr;
  // The first scramble key of the passwords; the computer's network domain name.
  std::string GroupKey;
  // Where the passwords go when one answers; otherwise they stay scrambled in the file,
  // with a warning in the log.
  std::unique_ptr<TSecretStore> Secrets = OpenDesktopSecretStore();
  // The clock of the created and modified times.
  std::function<std::time_t()> Now;

 private:
  class BusyScope;

  bool WriteProjectFile();
  void LogLine(const std::string& text);
  void ReportError(const std::string& text);
  std::string MessageWithPath(const TkxlgMessage& message, const std::string& path);
  void DiscardWebsiteData();
  void Shown();

  TProjectOptions& options_;
  TProgramOptions& program_;
  WebsiteData& data_;
  TProjectQuestions& questions_;
  TkxlgLanguageController& language_;
  TProjectDefaultsContext defaults_;
  bool busy_ = false;
};

}  // namespace velmora
