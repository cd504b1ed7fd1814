#pragma once

// The main window: menus, tool bar, status bar with its progress bar, the scan-option
// pages, the scan controls and the progress page. It owns the program's state for one
// run (program options, language, log, the open project, its website data, the scan
// controller) and hosts the command line's work when the program runs with a window.
//
// The window never waits on a scan: the scan runs on its own thread, a 100 ms poll
// timer lets the scan controller finish a scan on this thread, and a 250 ms timer
// refreshes the progress page from the counters the session copies under a lock.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <map>
#include <memory>
#include <string>

#include "crawler/validation/validation_gate.h"
#include "foundation/shared_strings.h"
#include "project/classic_switches.h"
#include "project/command_line.h"
#include "project/error_report.h"
#include "project/program_folders.h"
#include "project/program_log.h"
#include "project/program_options.h"
#include "project/project_file.h"
#include "project/scan_controller.h"
#include "sitedata/data_file_set.h"
#include "text/builtin_messages.h"
#include "text/language_controller.h"
#include "ui/data_views_page.h"
#include "ui/desktop_notification.h"
#include "ui/form_check_updates.h"
#include "ui/option_bindings.h"
#include "ui/option_pages.h"
#include "ui/question_box.h"
#include "ui/scan_outcome_banner.h"
#include "ui/scan_progress_page.h"
#include "ui/start_page.h"
#include "ui/website_view_page.h"
#include "ui/window_texts.h"

class QPushButton;

namespace velmora {

class TFormFront : public QMainWindow, public TCommandLineHost {
 public:
  // Starts with a new project. `folders` must outlive the window.
  explicit TFormFront(const TkxProgramFolders& folders, QWidget* parent = nullptr);
  ~TFormFront() override;

  // ---- File menu operations (the dialogs end in these). New, Open and Reopen ask
  // "Save changes?" first when the project has changes; Cancel keeps it open.
  bool NewProject();
  // Closes the current project and opens `path`.
  bool OpenProjectFile(const std::string& path);
  // "Save project": without a file path it asks for one.
  bool SaveProject() override;
  // Saves to `path`, asking first when it names another, existing file.
  bool SaveProjectTo(const std::string& path);
  bool ReopenProject(int list_index);

  // ---- Pages.
  // The start page of a new copy (shown for a new project).
  void ShowStartPage();
  // Every page of the project: options, progress, data, saved copy.
  void ShowAllSettings();
  // The start page's Start: a new project's options for a first copy, then the scan.
  bool StartCopy(const TStartCopyPlan& plan);

  // ---- Scan controls.
  // True when a session was created and started. An empty root address starts nothing
  // and says so in the outcome banner.
  bool btnScanStartClick();
  void btnScanStopClick();
  // Every browse button: a folder or file dialog, or the web browser (`key` names the field).
  void btnScannerPathClick(std::string_view key);
  // A pick list's value was chosen for the field `key`.
  void miWebsiteStructures_Override_QuickPickClick(std::string_view key, const std::string& value);
  // Refreshes the progress page from the counters (the 250 ms timer's work).
  void RefreshProgress();
  void RefreshActions();
  // The error report of an exception that escaped the handling of an event of `receiver`.
  void ReportException(QObject* receiver, const std::exception& error);

  // ---- Command line (runs after the message loop has started).
  // Parses `args`, runs their work in this window and, when they end the program,
  // closes the window. `finished` gets the exit status.
  void RunCommandLine(const std::vector<std::string>& args, std::function<void(int status)> finished);

  // ---- Start-up: the results of a scan that the program ended before saving (a crash,
  // a kill, a power cut) are offered with a question; Yes opens their project and shows
  // them as the scan left them, No forgets them. True when results were restored.
  bool OfferScanRecovery();

  // ---- Start-up: opens the update check when the interval has passed since the last
  // one (the window is returned; null when no check is due).
  TkxFormCheckUpdates* OpenUpdateCheckWhenDue(std::time_t now);

  // ---- For the tests and the screenshots.
  QAction* Action(const std::string& name) const;
  const TOptionBindings& Bindings() const { return bindings_; }
  TOptionPages& Pages() { return *pages_; }
  QTabWidget* OptionTabs() const { return option_tabs_; }
  QTabWidget* MainTabs() const { return main_tabs_; }
  TScanProgressPage* ProgressPage() const { return progress_page_; }
  TStartPage* StartPage() const { return start_page_; }
  QStackedWidget* CentralPages() const { return central_pages_; }
  TScanOutcomeBanner* OutcomeBanner() const { return banner_; }
  // What tells of a scan's end when the window is not the active one.
  void SetNotifier(std::unique_ptr<TDesktopNotifier> notifier) { notifier_ = std::move(notifier); }
  // The options differ from the ones saved or opened, or a scan or an edit changed the data.
  bool Modified();
  // Where "Save project" proposes to save a project made on the start page.
  const std::string& ProposedProjectFile() const { return proposed_project_file_; }
  TDataViewsPage* DataViews() const { return data_views_; }
  TWebsiteViewPage* WebsiteView() const { return website_view_; }
  QMenu* ReopenMenu() const { return reopen_menu_; }
  QMenu* LinguaMenu() const { return lingua_menu_; }
  TScanController& Scan() { return scan_; }
  TProjectOptions& Project() { return options_; }
  WebsiteData& Data() { return data_; }
  TProgramOptions& Program() { return program_; }
  TkxlgLanguageController& Language() { return language_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class TimerState : uint8_t { None, Running, Stopped };

  // TCommandLineHost.
  bool OpenProject(const std::string& path) override;
  bool StartScan() override;
  bool ScanRunning() override { return scan_.ScanRunning(); }
  void WaitForScanStep() override;

  void BuildActions();
  void BuildMenus();
  void BuildCentralArea();
  QPushButton* BuildPresetsButton();
  void BuildStartPage();
  void ConnectProjectEvents();
  void ConnectScanEvents();
  void BuildStatusBar();
  void BuildDataPages();
  // "Open data after website scan": the data pages show their first tabs, then the saved copy.
  void OpenDataPages();
  // Ctrl+L: the address field of the start page when it is shown, else the root address.
  void FocusAddress();
  void ConnectAidButtons();
  QAction* AddAction(const char* name, const QString& caption, const QString& hint = {});

  void ProjectShown();
  void RebuildReopenMenu();
  // One checkable item per language folder, the current language first.
  void RebuildLinguaMenu();
  void ChooseLanguage(const QString& caption);
  // `ran`: a session ran (its outcome is shown); otherwise the start was refused.
  void EndShown(bool ran);
  // The project's name with "*" when it has changes, and the counters while a scan runs.
  void ShowTitle();
  // The project's options as its file would hold them (the controls' values).
  std::string OptionsText();
  // The project as it is now counts as saved.
  void MarkSaved();
  // "Save changes?" when the project has changes: true to go on (saved or discarded).
  bool AskSaveChanges();
  void PollScan();
  // The copy of the scan's results that waits for a save; dropped once the results are
  // saved or the person discards them.
  void KeepScanRecovery();
  void DropScanRecovery();
  std::string AskProjectFile(bool save);
  void StoreWindowSetup();
  void RestoreWindowSetup();

  const TkxProgramFolders& folders_;
  TkxLogging log_;
  TProgramOptions program_;
  TkxlgLanguageController language_;
  TkxSharedStringsOptmizer_Core strings_;
  TProjectOptions options_;
  WebsiteData data_;
  TProjectQuestionsBox questions_;
  TkxErrorReport report_;
  TProjectFile project_;
  // The online validation services live as long as the window; a scan only refers to them.
  std::unique_ptr<TkxValidationGate> html_validator_;
  std::unique_ptr<TkxValidationGate> css_validator_;
  TScanController scan_;
  TkxlgDateTimeWords words_;

  TOptionBindings bindings_;
  TWindowTexts texts_;
  std::unique_ptr<TOptionPages> pages_;
  std::map<std::string, QAction*> actions_;
  QMenu* reopen_menu_ = nullptr;
  QMenu* lingua_menu_ = nullptr;
  QStackedWidget* central_pages_ = nullptr;
  TStartPage* start_page_ = nullptr;
  std::unique_ptr<TDesktopNotifier> notifier_ = std::make_unique<TDesktopNotifier>(QDBusConnection::sessionBus());
  TScanOutcomeBanner* banner_ = nullptr;
  std::string proposed_project_file_;
  // The last scan was asked to stop (by the person or the time limit).
  bool last_scan_stopped_ = false;
  // The options at the last open or save, and the data changed since.
  std::string saved_options_;
  bool data_modified_ = false;
  std::string recovery_folder_;
  bool title_modified_ = false;
  QTimer modified_timer_;
  // Close once the stopped scan has ended ("Stop the scan and quit?").
  bool quit_after_scan_ = false;
  // The command line closes the window: its work decides about saving.
  bool closing_without_questions_ = false;
  QTabWidget* main_tabs_ = nullptr;
  QTabWidget* option_tabs_ = nullptr;
  TScanProgressPage* progress_page_ = nullptr;
  TDataViewsPage* data_views_ = nullptr;
  TWebsiteViewPage* website_view_ = nullptr;
  QLabel* project_label_ = nullptr;
  QLabel* status_label_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QTimer progress_timer_;
  QTimer poll_timer_;
  TimerState timer_state_ = TimerState::None;
  std::unique_ptr<TModuleShared> command_line_;
};

}  // namespace velmora
