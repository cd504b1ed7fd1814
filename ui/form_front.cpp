/*
 * Main program window: it builds the actions, menus, start page, option and progress tabs, data
 * views and status bar, then wires the project and scan controllers to them. Options move between
 * the controls and `options_` only through `bindings_.Take` (controls to options) and
 * `bindings_.Show` (options to controls), so every project or scan step takes the controls first
 * and shows the options afterwards. A scan runs under two timers: `PollScan` advances it and
 * detects its end, and `RefreshProgress` redraws its figures. `EndShown` then hands the data back
 * to the views and keeps a recovery copy. The window counts as modified when the data flag is set
 * or when the serialised options differ from the text saved by `MarkSaved`.
 */
#include "ui/form_front.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>

#include "crawler/scope/clean_link.h"
#include "foundation/ascii_text.h"
#include "foundation/ini_file.h"
#include "project/project_file_format.h"
#include "project/scan_preparation.h"
#include "project/scan_presets.h"
#include "project/scan_recovery.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"
#include "text/builtin_messages.h"
#include "text/language_menu.h"
#include "text/language_startup.h"
#include "text/program_identity.h"
#include "ui/action_question_box.h"
#include "ui/broken_links_dialog.h"
#include "ui/browse_buttons.h"
#include "ui/duration_text.h"
#include "ui/form_about.h"
#include "ui/list_option_box.h"
#include "ui/pick_lists.h"
#include "ui/record_test_request.h"
#include "ui/start_copy_plan.h"
#include "ui/window_messages.h"

// The icon's resource lives in a static library: naming its initialiser keeps it linked.
// It must be called from outside any namespace.
static void InitWindowIconResource() {
  Q_INIT_RESOURCE(window_icon);
}

namespace velmora {
namespace {

// Section of the options ini that holds the window geometry, the check-option states, easy mode
// and the data views' details; the constructor, `StoreWindowSetup` and `RestoreWindowSetup` use
// it.
constexpr std::string_view kWindowSection = "TFormFront";
// Four refreshes a second keep the live figures current; each reads the counters under
// one short lock.
constexpr int kProgressIntervalMs = 250;
// `PollScan` runs at this rate, so a scan's end reaches `EndShown` within about 100 ms of the
// controller no longer reporting it as running.
constexpr int kPollIntervalMs = 100;
// `WaitForScanStep` runs a nested event loop for this long, so timers and scan callbacks keep
// running while the command line waits.
constexpr int kWaitStepMs = 250;
// How often the title's modified marker is brought up to date.
constexpr int kModifiedCheckMs = 500;

// The window's check-state options (Options menu), kept in the options file.
struct CheckOption {
  // Used three ways: as the action's object name, as the key `Action()` looks it up by, and, with
  // ".Checked" appended, as its key in the options ini.
  const char* Name;
  const char* Caption;
};
// The toggle handler in `BuildActions` copies six of these states into the project and scan
// options. "Auto_Open_Data" is the one it skips; it is read only when a scan finishes or a
// recovery is loaded.
constexpr std::array kCheckOptions{
    CheckOption{"ALI_Options_Auto_Open_Data", "Open data after website scan"},
    CheckOption{"ALI_Options_SpeedSaveLoadXML", "Fast saving and loading of website data"},
    CheckOption{"ALI_Options_EnableSaveLoadWebsiteData", "Includes website analysis data"},
    CheckOption{"ALI_Options_SaveLoadSitemapDataOnly", "Limit analysis data to \"sitemap\""},
    CheckOption{"ALI_Options_CalcUrlImportance_Noself", "Importance ignores links to the page itself"},
    CheckOption{"ALI_Options_CalcUrlImportance_Reduce", "Importance reduces scores of many links"},
    CheckOption{"ALI_Options_Auto_Calc_Data_Summary_Ext", "Calculate summary data (extended)"},
};

// The "Table" menu's entries that no view offers yet (the data views add their own).
constexpr std::array kTableActions{
    CheckOption{"ALI_Table_CopySelected", "Copy selected"},
    CheckOption{"ALI_Table_Export", "Export..."},
};

// Listed in menu order; only the first entry asks for confirmation before it is applied.
constexpr std::array<std::pair<TScannerPreset, const char*>, 6> kPresets{{
    {TScannerPreset::RestoreDefaults, "Restore defaults"},
    {TScannerPreset::AddVideoFiles, "Add video files"},
    {TScannerPreset::AddMultimediaFiles, "Add multimedia files"},
    {TScannerPreset::AddCompressedFiles, "Add compressed files"},
    {TScannerPreset::AddExecutableFiles, "Add executable files"},
    {TScannerPreset::WebApplication, "Web application"},
}};

// `fromStdString` reads the bytes as UTF-8.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// Seconds since the epoch, shown in local time in the current locale's short date-time format.
QString TimeText(std::time_t time) {
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time))
      .toString(QLocale().dateTimeFormat(QLocale::ShortFormat));
}

}  // namespace

// `project_` and `scan_` both hold the same `options_`, `data_` and `questions_`, so a change made
// through one controller is what the other and the window see.
TFormFront::TFormFront(const TkxProgramFolders& folders, QWidget* parent)
    : QMainWindow(parent),
      folders_(folders),
      questions_(this, language_),
      report_(log_, language_, questions_),
      project_(options_, program_, data_, questions_, language_, TProjectDefaultsContext::FromFolders(folders)),
      scan_(options_, data_, questions_, language_, &log_,
            TScanJobFolders{folders.ExternalToolsPath(), folders.TempPath(), folders.LogsMiscPath()}),
      texts_(language_, std::string(kLgFileProgram), "__FrontMain") {
  setObjectName("FormFront");
  // The desktop theme's icon when the program is installed, else the one built in.
  InitWindowIconResource();
  setWindowIcon(QIcon::fromTheme("velmora", QIcon(":/velmora/velmora.svg")));
  log_.SetLogFile(folders.ProgramLogFile());
  // Program options are loaded first: the language start below needs `LanguageCulture`, and the
  // validators need the service addresses.
  program_.Load(folders.OptionsFile(), folders.ProgramPath());
  program_.PruneReopenList();
  // Passes an empty search path when PATH is unset, so that `getenv` never hands a null pointer
  // on.
  program_.LocatePrograms(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
  // One gate per validation service, each built from the address held in the program options. The
  // window owns both through its unique_ptr members, and the scan receives only raw pointers to
  // them.
  for (auto [validator, address] : {std::pair{&html_validator_, &program_.ServiceValidateHtmlAddress},
                                    std::pair{&css_validator_, &program_.ServiceValidateCssAddress}}) {
    *validator = std::make_unique<TkxValidationGate>(*address);
    (*validator)->SetPauses(5000, 10000);
  }
  scan_.HtmlValidator = html_validator_.get();
  scan_.CssValidator = css_validator_.get();
  StartLanguageController(language_, TkxlgStartupSettings{folders.TransPath(), program_.LanguageCulture,
                                                          folders.ProgramLogFile(), folders.DataPath()});
  RegisterWindowMessages(language_);
  words_ = ReadDateTimeWords(language_);

  // Order matters: menus look actions up by name, the data pages add tabs to `main_tabs_` and
  // actions to menus found by object name, and `texts_.Collect` must see every widget's caption.
  BuildActions();
  BuildMenus();
  BuildCentralArea();
  BuildStatusBar();
  BuildDataPages();
  texts_.Collect(this);
  texts_.Apply();

  // A key missing from the ini leaves every check option on except the extended summary, which
  // starts off.
  const IniFile ini = LoadOptionsIni(folders.OptionsFile(), folders.ProgramPath());
  ReadMainWindowDataOptions(ini, project_.DataFiles, scan_.WindowOptions);
  for (const CheckOption& option : kCheckOptions) {
    // When this changes the state, the shared toggled handler from `BuildActions` runs and copies
    // the states into `project_.DataFiles` and `scan_.WindowOptions`.
    Action(option.Name)
        ->setChecked(ini.ReadBool(kWindowSection, std::string(option.Name) + ".Checked",
                                  std::string_view(option.Name) != "ALI_Options_Auto_Calc_Data_Summary_Ext"));
  }

  ConnectProjectEvents();
  ConnectScanEvents();

  progress_timer_.setInterval(kProgressIntervalMs);
  connect(&progress_timer_, &QTimer::timeout, this, [this] { RefreshProgress(); });
  poll_timer_.setInterval(kPollIntervalMs);
  connect(&poll_timer_, &QTimer::timeout, this, [this] { PollScan(); });
  modified_timer_.setInterval(kModifiedCheckMs);
  // Every 500 ms `Modified()` serialises the options; the title is rebuilt only when the result
  // differs from what it shows.
  connect(&modified_timer_, &QTimer::timeout, this, [this] {
    if (Modified() != title_modified_) ShowTitle();
  });
  modified_timer_.start();

  RestoreWindowSetup();
  data_views_->LoadDetails(ini, kWindowSection);
  Action("ALI_View_ToggleConfEasy")->setChecked(ini.ReadBool(kWindowSection, "ALI_View_ToggleConfEasy.Checked", true));
  // Called directly because `setChecked(true)` on an action that is already checked emits no
  // toggled signal.
  pages_->SetEasyMode(Action("ALI_View_ToggleConfEasy")->isChecked());
  // The controls start from the program's start values: a new project keeps four
  // options of the previous one, which it takes from the controls.
  bindings_.Show(options_);
  // `saved_options_` is still empty here, so `AskSaveChanges` lets this first `NewProject` through
  // without a question.
  NewProject();
  progress_page_->SetAll(Q(language_.GetMessage(kLgMsgNotAvailableShort)));
}

void TFormFront::ConnectProjectEvents() {
  project_.Log = &log_;
  project_.SharedStrings = &strings_;
  // The bar hides whenever `done` is 0. With total 40, done 0 hides it; done 12 shows 12 of 40.
  project_.DataFileProgressBar = [this](int32_t total, int32_t done) {
    progress_bar_->setMaximum(total);
    progress_bar_->setValue(done);
    progress_bar_->setVisible(done != 0);
  };
  project_.Events.BusyChanged = [this](bool busy) {
    // Override cursors stack: each busy=true pushes one and each busy=false pops one, so the
    // controller's calls must come in pairs.
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
    RefreshActions();
  };
  // Runs the scan's preparation with false and a throwaway fetcher-options object whose contents
  // are discarded; the project options argument goes unused.
  project_.Events.Prepare = [this](TProjectOptions&) {
    TkxWebSiteLinksFetcher_Options scratch;
    scan_.Prepare(false, scratch);
  };
  project_.Events.ProjectShown = [this] { ProjectShown(); };
}

void TFormFront::ConnectScanEvents() {
  scan_.SharedStrings = &strings_;
  scan_.ErrorReport = &report_;
  // A separate push/pop pair on the same override stack as the project's wait cursor.
  scan_.Events.BusyCursor = [](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  scan_.Events.ActionsChanged = [this] { RefreshActions(); };
  // The stop flag is kept for `ScanOutcomeOf` in `EndShown`. Only the progress timer stops here,
  // so `PollScan` keeps running until the controller stops reporting the scan as running.
  scan_.Events.EndStarting = [this] {
    last_scan_stopped_ = scan_.StopRequested();
    progress_timer_.stop();
    timer_state_ = TimerState::Stopped;
    RefreshProgress();
  };
  scan_.Events.ScanFinishedShown = [this] {
    // The outcome banner tells a person who watches; the beep calls one who does not.
    if (!isActiveWindow()) QApplication::beep();
    if (Action("ALI_Options_Auto_Open_Data")->isChecked()) OpenDataPages();
  };
}

// Returns nullptr when no check is due. The window frees itself on close, so the returned pointer
// is valid only while it is open.
TkxFormCheckUpdates* TFormFront::OpenUpdateCheckWhenDue(std::time_t now) {
  if (!program_.UpdateCheckDue(now)) return nullptr;
  auto* window = new TkxFormCheckUpdates(program_, language_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

// The current project's path goes into the program options just before they are written.
TFormFront::~TFormFront() {
  // A window destroyed while it scans (tests) ends the scan without touching its
  // widgets and timers, some of which are gone by the time the controller ends.
  scan_.Events = {};
  program_.CurrentProject = options_.FilePath;
  program_.Save(folders_.OptionsFile(), folders_.ProgramPath());
}

// A repeated name replaces the map entry; the earlier action remains a child of the window.
QAction* TFormFront::AddAction(const char* name, const QString& caption, const QString& hint) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (!hint.isEmpty()) action->setToolTip(hint);
  actions_[name] = action;
  return action;
}

// Names not in the map are searched among the window's child QActions, which covers actions that
// other widgets created under this window. A miss returns nullptr, and the callers here use the
// result directly.
QAction* TFormFront::Action(const std::string& name) const {
  auto found = actions_.find(name);
  return found == actions_.end() ? findChild<QAction*>(Q(name)) : found->second;
}

void TFormFront::BuildActions() {
  // The File menu's commands with the desktop's standard shortcuts.
  const std::array<std::tuple<const char*, const char*, QKeySequence::StandardKey, std::function<void()>>, 5> file{{
      {"ALI_File_New_Project", "&New project", QKeySequence::New, [this] { NewProject(); }},
      {"ALI_File_OpenProject", "&Open project...", QKeySequence::Open,
       [this] {
         const std::string path = AskProjectFile(false);
         if (!path.empty()) OpenProjectFile(path);
       }},
      {"ALI_File_SaveProject", "&Save project", QKeySequence::Save, [this] { SaveProject(); }},
      {"ALI_File_SaveProjectAs", "Save project &as...", QKeySequence::SaveAs,
       [this] {
         const std::string path = AskProjectFile(true);
         if (!path.empty()) SaveProjectTo(path);
       }},
      {"ALI_File_Exit", "E&xit", QKeySequence::Quit, [this] { close(); }},
  }};
  QAction* action = nullptr;
  // Each tuple becomes an action with its standard shortcut; the std::function is connected as the
  // slot functor.
  for (const auto& [name, caption, shortcut, command] : file) {
    action = AddAction(name, caption);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this, command);
  }

  action = AddAction("ALI_View_ToggleConfEasy", "&Easy mode",
                     "Toggles between \"easy\" and \"advanced\" configuration mode");
  action->setCheckable(true);
  action->setChecked(true);
  // Connected after the `setChecked` above, so the handler, which needs `pages_` from
  // `BuildCentralArea`, does not run at build time.
  connect(action, &QAction::toggled, this, [this](bool easy) { pages_->SetEasyMode(easy); });

  for (const CheckOption& option : kCheckOptions) {
    action = AddAction(option.Name, option.Caption);
    action->setCheckable(true);
    // All seven check actions share this handler, and it rewrites all six copied fields at once,
    // whichever option changed.
    connect(action, &QAction::toggled, this, [this] {
      auto checked = [this](const char* name) { return Action(name)->isChecked(); };
      project_.DataFiles.Fast = checked("ALI_Options_SpeedSaveLoadXML");
      project_.DataFiles.WithAnalysisData = checked("ALI_Options_EnableSaveLoadWebsiteData");
      project_.DataFiles.InternalOnly = checked("ALI_Options_SaveLoadSitemapDataOnly");
      scan_.WindowOptions.CalcUrlImportance_Noself = checked("ALI_Options_CalcUrlImportance_Noself");
      scan_.WindowOptions.CalcUrlImportance_Reduce = checked("ALI_Options_CalcUrlImportance_Reduce");
      scan_.WindowOptions.Auto_Calc_Data_Summary_Ext = checked("ALI_Options_Auto_Calc_Data_Summary_Ext");
    });
  }
  for (const CheckOption& option : kTableActions) AddAction(option.Name, option.Caption)->setEnabled(false);

  action = AddAction("ALI_Help_Log", "Program &log", "View the program log");
  connect(action, &QAction::triggered, this,
          [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folders_.ProgramLogFile()))); });
  action = AddAction("ALI_Help_About", "&About");
  connect(action, &QAction::triggered, this, [this] {
    // Modal and stack-allocated: `exec` returns when the box closes, and the box is destroyed at
    // scope end.
    TFormAbout about(folders_, language_, this);
    about.exec();
  });

  action = AddAction("ALI_Scan_Start", "Start scan");
  action->setShortcut(Qt::Key_F5);
  connect(action, &QAction::triggered, this, [this] { btnScanStartClick(); });
  // Enabled only while a scan runs, so Esc means nothing else at other times.
  action = AddAction("ALI_Scan_Stop", "Stop scan");
  action->setShortcut(Qt::Key_Escape);
  connect(action, &QAction::triggered, this, [this] { btnScanStopClick(); });
  action = AddAction("ALI_View_FocusAddress", "Go to the &address");
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(action, &QAction::triggered, this, [this] { FocusAddress(); });
  action = AddAction("ALI_View_FocusFilter", "Go to the data &filter");
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(action, &QAction::triggered, this, [this] {
    ShowAllSettings();
    main_tabs_->setCurrentWidget(data_views_);
    data_views_->FilterField()->setFocus(Qt::ShortcutFocusReason);
    data_views_->FilterField()->selectAll();
  });
}

void TFormFront::FocusAddress() {
  // On the start page its own address field is used; otherwise focus goes to the bound "RootPath"
  // control, after selecting the first main tab and the option tab that contains it.
  QLineEdit* field = start_page_->AddressField();
  if (central_pages_->currentWidget() != start_page_) {
    field = static_cast<QLineEdit*>(bindings_.Control("RootPath"));
    main_tabs_->setCurrentIndex(0);
    for (int tab = 0; tab < option_tabs_->count(); ++tab) {
      if (option_tabs_->widget(tab)->isAncestorOf(field)) option_tabs_->setCurrentIndex(tab);
    }
  }
  field->setFocus(Qt::ShortcutFocusReason);
  field->selectAll();
}

void TFormFront::BuildMenus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->setObjectName("MI_File");
  file->addAction(Action("ALI_File_New_Project"));
  file->addAction(Action("ALI_File_OpenProject"));
  // Left empty here; `RebuildReopenMenu` fills it each time a project is shown.
  reopen_menu_ = file->addMenu("&Reopen Project");
  reopen_menu_->setObjectName("MI_File_Reopen");
  file->addAction(Action("ALI_File_SaveProject"));
  file->addAction(Action("ALI_File_SaveProjectAs"));
  file->addSeparator();
  file->addAction(Action("ALI_File_Exit"));

  QMenu* view = menuBar()->addMenu("&View");
  view->setObjectName("MI_View");
  view->addAction(Action("ALI_View_ToggleConfEasy"));
  view->addAction(Action("ALI_View_FocusAddress"));
  view->addAction(Action("ALI_View_FocusFilter"));

  QMenu* options = menuBar()->addMenu("&Options");
  options->setObjectName("MI_Options");
  for (const CheckOption& option : kCheckOptions) options->addAction(Action(option.Name));

  QMenu* table = menuBar()->addMenu("&Table");
  table->setObjectName("MI_Table");
  for (const CheckOption& option : kTableActions) table->addAction(Action(option.Name));

  // The entries depend on the translation folder's contents and the current language;
  // `ChooseLanguage` rebuilds them.
  lingua_menu_ = menuBar()->addMenu("&Lingua");
  lingua_menu_->setObjectName("MI_Lingua");
  RebuildLinguaMenu();

  QMenu* help = menuBar()->addMenu("&Help");
  help->setObjectName("MI_Help");
  help->addAction(Action("ALI_Help_Log"));
  help->addAction(Action("ALI_Help_About"));

  QToolBar* tools = addToolBar("Tools");
  tools->setObjectName("tbMain");
  tools->addAction(Action("ALI_File_New_Project"));
  tools->addAction(Action("ALI_File_OpenProject"));
  tools->addAction(Action("ALI_File_SaveProject"));
  tools->addSeparator();
  tools->addAction(Action("ALI_Scan_Start"));
  tools->addAction(Action("ALI_Scan_Stop"));
}

void TFormFront::BuildCentralArea() {
  main_tabs_ = new QTabWidget;
  main_tabs_->setObjectName("pcMain");

  auto* core = new QWidget;
  core->setObjectName("tsCoreData");
  auto* core_layout = new QVBoxLayout(core);
  project_label_ = new QLabel;
  project_label_->setObjectName("lblProjectFile");
  project_label_->setWordWrap(true);
  project_label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  core_layout->addWidget(project_label_);

  auto* buttons = new QHBoxLayout;
  auto* presets = BuildPresetsButton();
  auto* start = new QPushButton("Start scan");
  start->setObjectName("btnScanStart");
  start->setDefault(true);
  // The button only triggers the action, and its enabled state follows the action's `changed`
  // signal, so F5, the toolbar and the button share one path and one enabled state.
  connect(start, &QPushButton::clicked, Action("ALI_Scan_Start"), &QAction::trigger);
  connect(Action("ALI_Scan_Start"), &QAction::changed, start,
          [start, this] { start->setEnabled(Action("ALI_Scan_Start")->isEnabled()); });
  auto* stop = new QPushButton("Stop scan");
  stop->setObjectName("btnScanStop");
  connect(stop, &QPushButton::clicked, Action("ALI_Scan_Stop"), &QAction::trigger);
  connect(Action("ALI_Scan_Stop"), &QAction::changed, stop,
          [stop, this] { stop->setEnabled(Action("ALI_Scan_Stop")->isEnabled()); });
  auto* resume_panel = new QWidget;
  resume_panel->setObjectName("pnlScanResume");
  buttons->addWidget(presets);
  buttons->addWidget(start);
  buttons->addWidget(stop);
  buttons->addWidget(resume_panel);
  buttons->addStretch(1);
  core_layout->addLayout(buttons);

  option_tabs_ = new QTabWidget;
  option_tabs_->setObjectName("pcScanOptions");
  progress_page_ = new TScanProgressPage;
  option_tabs_->addTab(progress_page_, "Scan progress");
  pages_ = std::make_unique<TOptionPages>(bindings_, option_tabs_, resume_panel);
  // Needs `pages_`, so it runs after the option pages are built.
  ConnectAidButtons();
  core_layout->addWidget(option_tabs_, 1);

  // The option pages come first; the progress page is there for a scan to bring forward.
  option_tabs_->setCurrentIndex(0);
  main_tabs_->addTab(core, "Core data");

  BuildStartPage();
  // The start page is added first, so it is the stack's current page until `ShowAllSettings`
  // switches.
  central_pages_ = new QStackedWidget;
  central_pages_->addWidget(start_page_);
  central_pages_->addWidget(main_tabs_);
  banner_ = new TScanOutcomeBanner(language_);
  banner_->ShowBrokenLinks = [this] {
    // The report is built from the data as it stands when the banner link is clicked, and the
    // dialog deletes itself on close.
    auto* report = new TBrokenLinksDialog(FindBrokenLinks(data_.Internal.get(), data_.External.get()), this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->show();
  };
  auto* central = new QWidget;
  auto* central_layout = new QVBoxLayout(central);
  central_layout->setContentsMargins(0, 0, 0, 0);
  central_layout->addWidget(banner_);
  central_layout->addWidget(central_pages_, 1);
  setCentralWidget(central);
}

// "Quick presets": each entry sets the scanner options of one kind of scan.
QPushButton* TFormFront::BuildPresetsButton() {
  auto* presets = new QPushButton("Quick presets...");
  presets->setObjectName("btnScanDemoPresets");
  auto* presets_menu = new QMenu(presets);
  for (const auto& [preset, caption] : kPresets) {
    connect(presets_menu->addAction(caption), &QAction::triggered, this, [this, preset = preset] {
      // `AskWithActions` returns the index of the chosen button: 0 is "Restore defaults"; cancel,
      // or any other result, leaves the options untouched.
      if (preset == TScannerPreset::RestoreDefaults &&
          AskWithActions(
              this, Q(language_.GetMessage(kLgMsgConfirm)), Q(language_.GetMessage(kLgMsgRestoreDefaultsAsk)),
              {Q(language_.GetMessage(kLgMsgButtonRestoreDefaults)), Q(language_.GetMessage(kLgMsgCancel))}) != 0) {
        return;
      }
      // The controls are taken first so that unsaved edits survive, the preset changes the
      // options, and the result is shown back.
      bindings_.Take(options_);
      ApplyScannerPreset(options_, preset, TProjectDefaultsContext::FromFolders(folders_));
      bindings_.Show(options_);
    });
  }
  presets->setMenu(presets_menu);
  return presets;
}

void TFormFront::BuildStartPage() {
  start_page_ = new TStartPage(language_, QDir::homePath());
  start_page_->StartCopy = [this](const TStartCopyPlan& plan) { StartCopy(plan); };
  start_page_->AllSettings = [this] { ShowAllSettings(); };
  // The dialog opens at the current text if that names a folder, otherwise at the home folder.
  start_page_->ChooseFolder = [this](const QString& current) {
    return QFileDialog::getExistingDirectory(this, Q(language_.GetMessage(kLgMsgSelectOutputDir)),
                                             QFileInfo(current).isDir() ? current : QDir::homePath());
  };
}

void TFormFront::ShowStartPage() {
  // The start page is reset with the current project's connection count before it is shown.
  start_page_->Reset(options_.MaxConnections);
  central_pages_->setCurrentWidget(start_page_);
  start_page_->AddressField()->setFocus();
}

void TFormFront::ShowAllSettings() {
  central_pages_->setCurrentWidget(main_tabs_);
}

bool TFormFront::StartCopy(const TStartCopyPlan& plan) {
  // The plan is applied over the options as the controls hold them. Its project file is remembered
  // so that the first "Save as" can propose it; the scan's start result is returned.
  bindings_.Take(options_);
  ApplyStartCopyPlan(plan, options_);
  bindings_.Show(options_);
  proposed_project_file_ = plan.ProjectFile;
  ShowAllSettings();
  return btnScanStartClick();
}

void TFormFront::BuildDataPages() {
  data_views_ = new TDataViewsPage(language_);
  // Controls are taken first, so the one-off request uses the options as currently edited.
  data_views_->Details()->TestAddress = [this](const std::string& address) {
    bindings_.Take(options_);
    return RequestAddressOnce(options_, address);
  };
  // Edits by hand change the data the project saves.
  TRecordDetailsPage* details = data_views_->Details();
  // Wraps the callback the page already had: the previous one runs first, then the data counts as
  // modified, so saving or the close question picks the edit up.
  details->RecordsChanged = [this, previous = details->RecordsChanged](const std::vector<TkxUriInfo*>& records) {
    if (previous) previous(records);
    data_modified_ = true;
  };
  details->TreeChanged = [this, previous = details->TreeChanged] {
    if (previous) previous();
    data_modified_ = true;
  };
  data_views_->Details()->CanonicalRoot = [this](const std::string& typed) {
    bindings_.Take(options_);
    // The engine is chosen from the current engine option and the typed address before the root is
    // prepared.
    return PrepareRootAddress(typed, ChooseEngine(options_.ScannerEngine, typed));
  };
  main_tabs_->addTab(data_views_, "Analyze website");
  website_view_ = new TWebsiteViewPage;
  website_view_->StatusText = [this](const QString& text) { status_label_->setText(text); };
  website_view_->Progress = [this](int maximum, int position) {
    progress_bar_->setMaximum(maximum);
    progress_bar_->setValue(position);
    // Hidden while the position is 0, as with the project's data-file bar.
    progress_bar_->setVisible(position > 0);
  };
  main_tabs_->addTab(website_view_, "View website");
  // The data views are told whether they are the visible tab. The website view is activated with
  // the save folder taken fresh from the controls each time its tab is selected.
  connect(main_tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    data_views_->SetShown(main_tabs_->widget(index) == data_views_);
    if (main_tabs_->widget(index) == website_view_) {
      bindings_.Take(options_);
      website_view_->Activate(options_.SaveFilesPath);
    }
  });
  auto menu = [this](const char* name) { return menuBar()->findChild<QMenu*>(name); };
  // The menus are found by the object names set in `BuildMenus`.
  data_views_->AddToMenus(menu("MI_File"), menu("MI_View"), menu("MI_Table"), menu("MI_Options"));
}

void TFormFront::OpenDataPages() {
  // Each tab set is reset to its first page before the data tab is brought forward.
  data_views_->SideTabs()->setCurrentIndex(0);
  data_views_->DetailTabs()->setCurrentIndex(0);
  data_views_->ExtendedTabs()->setCurrentIndex(0);
  ShowAllSettings();
  main_tabs_->setCurrentWidget(data_views_);
}

void TFormFront::ConnectAidButtons() {
  // For each bound control that has a browse or pick button, the button is wired to its key.
  for (const TOptionControl& bound : bindings_.Controls()) {
    const std::string_view key = bound.Placement.Key;
    if (QToolButton* browse = pages_->BrowseButton(key)) {
      connect(browse, &QToolButton::clicked, this, [this, key] { btnScannerPathClick(key); });
    }
    if (QToolButton* pick = pages_->PickButton(key)) {
      auto* menu = new QMenu(pick);
      pick->setMenu(menu);
      // Filled when it drops down, so that an edited "user-agent.txt" shows at once.
      connect(menu, &QMenu::aboutToShow, this, [this, menu, key] {
        // Refilled on every drop-down. For lists that open in a browser, "-" becomes a separator.
        // The first OpenSSL tool entry becomes the default action. Other lists' values fill the
        // control; browser lists open web addresses and disable any other entry.
        menu->clear();
        const TPickList list = *PickListOf(key);
        for (const std::string& value : PickListValues(list, folders_.QuickListsPath())) {
          if (OpensInBrowser(list) && value == "-") {
            menu->addSeparator();
            continue;
          }
          QAction* item = menu->addAction(Q(MenuCaptionOf(value)));
          if (list == TPickList::OpenSslTool && menu->defaultAction() == nullptr) menu->setDefaultAction(item);
          if (!OpensInBrowser(list)) {
            connect(item, &QAction::triggered, this,
                    [this, key, value] { miWebsiteStructures_Override_QuickPickClick(key, value); });
          } else if (IsWebAddress(value)) {
            connect(item, &QAction::triggered, this, [value] { QDesktopServices::openUrl(QUrl(Q(value))); });
          } else {
            item->setEnabled(false);
          }
        }
      });
    }
  }
  // The edit button is enabled according to the trimmed combo text. A click opens the typed path,
  // or the data folder's "dict-words/" when the text is empty.
  if (QToolButton* edit = pages_->DictionaryEditButton()) {
    TListOptionBox* dictionaries = bindings_.ListBox("Scanner.SpellCheckDicts");
    connect(dictionaries->Box(), &QComboBox::editTextChanged, edit,
            [edit](const QString& text) { edit->setEnabled(DictionaryEditEnabled(text.trimmed().toStdString())); });
    connect(edit, &QToolButton::clicked, this, [this, dictionaries] {
      const QString text = dictionaries->Box()->currentText().trimmed();
      QDesktopServices::openUrl(QUrl::fromLocalFile(text.isEmpty() ? Q(folders_.DataPath() + "dict-words/") : text));
    });
  }
}

void TFormFront::miWebsiteStructures_Override_QuickPickClick(std::string_view key, const std::string& value) {
  // A list box gets the value added when it is absent and then selected; a line edit has its text
  // replaced. Other control types are left as they are.
  QWidget* control = bindings_.Control(key);
  if (auto* list = dynamic_cast<TListOptionBox*>(control)) {
    if (list->Box()->findText(Q(value)) < 0) list->Box()->addItem(Q(value));
    list->Box()->setCurrentIndex(list->Box()->findText(Q(value)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(Q(value));
  }
}

void TFormFront::BuildStatusBar() {
  // The label stretches across the bar, and the progress bar stays hidden until something reports
  // progress.
  status_label_ = new QLabel(Q(language_.GetMessage(kLgMsgReady)));
  statusBar()->addWidget(status_label_, 1);
  progress_bar_ = new QProgressBar;
  progress_bar_->setObjectName("pbStatus");
  progress_bar_->setMaximumWidth(200);
  progress_bar_->setVisible(false);
  statusBar()->addPermanentWidget(progress_bar_);
}

// ---- Project operations.

bool TFormFront::NewProject() {
  // The data views are detached while the project is replaced, so they never show data mid-change,
  // and reattached even when `New` fails. A failure returns before recovery, title and start page
  // are touched.
  if (!AskSaveChanges()) return false;
  bindings_.Take(options_);
  data_views_->SetData(nullptr);
  const bool made = project_.New();
  data_views_->SetData(&data_);
  if (!made) return false;
  DropScanRecovery();
  bindings_.Show(options_);
  proposed_project_file_.clear();
  banner_->hide();
  // `MarkSaved` runs after `Show`, so the saved text matches the controls and the new project is
  // not flagged as modified.
  MarkSaved();
  ShowStartPage();
  return true;
}

bool TFormFront::OpenProjectFile(const std::string& path) {
  if (!AskSaveChanges()) return false;
  bindings_.Take(options_);
  data_views_->SetData(nullptr);
  // `Open` runs only if `Close` succeeded. `MarkSaved` and the recovery drop below run whatever
  // the outcome; only success hides the banner and switches pages.
  const bool opened = project_.Close() && project_.Open(path, false);
  data_views_->SetData(&data_);
  bindings_.Show(options_);
  MarkSaved();
  DropScanRecovery();
  if (opened) {
    banner_->hide();
    ShowAllSettings();
  }
  return opened;
}

bool TFormFront::OpenProject(const std::string& path) {
  return OpenProjectFile(path);
}

bool TFormFront::SaveProject() {
  // A project without a path asks for one; a cancelled dialog gives an empty path and returns
  // false.
  if (options_.FilePath.empty()) {
    const std::string path = AskProjectFile(true);
    return !path.empty() && SaveProjectTo(path);
  }
  return SaveProjectTo(options_.FilePath);
}

bool TFormFront::SaveProjectTo(const std::string& path) {
  // The controls are taken before the save and shown after it, so they reflect the options as the
  // save left them. Only a successful save clears the modified state and the recovery copy.
  bindings_.Take(options_);
  const bool saved = project_.Save(path);
  bindings_.Show(options_);
  if (saved) {
    MarkSaved();
    DropScanRecovery();
  }
  return saved;
}

void TFormFront::KeepScanRecovery() {
  // The previous copy is removed first, so the window keeps at most one. If the write fails, the
  // folder is logged and `recovery_folder_` stays empty.
  const std::string& root = folders_.RecoveryPath();
  DropScanRecovery();
  if (!WriteScanRecovery(root, options_.FilePath, std::time(nullptr), data_, project_.DataFiles)) {
    log_.Log(nullptr, nullptr,
             WindowMessage(language_, kLgMsgScanRecoveryNotWritten,
                           {{"dynDirFilePathName", ScanRecoveryFolder(root, options_.FilePath)}}),
             std::nullopt);
    return;
  }
  recovery_folder_ = ScanRecoveryFolder(root, options_.FilePath);
}

void TFormFront::DropScanRecovery() {
  // Forgets the folder after removing it, so a later drop has nothing remembered to remove.
  RemoveScanRecovery(recovery_folder_);
  recovery_folder_.clear();
}

bool TFormFront::OfferScanRecovery() {
  // A "No" answer deletes the found recovery, so it is offered only once.
  const std::optional<TScanRecovery> recovery = FindScanRecovery(folders_.RecoveryPath());
  if (!recovery) return false;
  const std::string project =
      recovery->ProjectPath.empty() ? language_.GetMessage(kLgMsgNewProjectLC) : "\"" + recovery->ProjectPath + "\"";
  const std::string text =
      WindowMessage(language_, kLgMsgScanRecoveryOffer,
                    {{"dynProject", project}, {"dynTime", TimeText(recovery->ScanEnded).toStdString()}});
  if (questions_.Ask(TProjectQuestionKind::Confirmation, TProjectQuestionButtons::YesNo, text) != TProjectAnswer::Yes) {
    RemoveScanRecovery(recovery->Folder);
    return false;
  }
  std::error_code error;
  // The project is opened only while its path still names a regular file; the error_code overload
  // reports failure instead of throwing. The recovered data replace the project's data in either
  // case.
  if (!recovery->ProjectPath.empty() && std::filesystem::is_regular_file(recovery->ProjectPath, error)) {
    OpenProjectFile(recovery->ProjectPath);
  }
  data_views_->SetData(nullptr);
  data_ = LoadScanRecovery(*recovery, project_.DataFiles, &strings_);
  data_views_->SetData(&data_);
  // The results are the scan's, not yet saved: the copy stays until they are.
  recovery_folder_ = recovery->Folder;
  data_modified_ = true;
  ShowAllSettings();
  if (Action("ALI_Options_Auto_Open_Data")->isChecked()) OpenDataPages();
  ShowTitle();
  return true;
}

bool TFormFront::ReopenProject(int list_index) {
  // Same sequence as `OpenProjectFile`, with the entry chosen by its index in the reopen list.
  if (!AskSaveChanges()) return false;
  bindings_.Take(options_);
  data_views_->SetData(nullptr);
  const bool opened = project_.Reopen(list_index);
  data_views_->SetData(&data_);
  bindings_.Show(options_);
  MarkSaved();
  DropScanRecovery();
  if (opened) {
    banner_->hide();
    ShowAllSettings();
  }
  return opened;
}

std::string TFormFront::AskProjectFile(bool save) {
  // Save dialogs for a project still without a path start at the proposed file. A name without a
  // suffix gets ".ini": "site" becomes "site.ini", while "site.v2" stays as it is. Cancel returns
  // an empty string.
  const QString filter = QString("Velmora %1 (*.ini)").arg(Q(language_.GetMessage(kLgMsgDialogFileTypeProjectFilesSL)));
  // A project made on the start page is proposed beside its copy.
  const bool proposed = save && options_.FilePath.empty() && !proposed_project_file_.empty();
  const QString folder = Q(proposed ? proposed_project_file_ : folders_.ProjectsPath());
  QString path = save ? QFileDialog::getSaveFileName(this, {}, folder, filter)
                      : QFileDialog::getOpenFileName(this, {}, folder, filter);
  if (save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".ini";
  return path.toStdString();
}

void TFormFront::ProjectShown() {
  ShowTitle();
  data_views_->SetData(&data_);
  // Shown as: project label | saved-with version | created | modified.
  project_label_->setText(QString("%1   |   %2   |   %3   |   %4")
                              .arg(Q(project_.ProjectLabel()), Q(options_.SavedWithVersion), TimeText(options_.Created),
                                   TimeText(options_.Modified)));
  RebuildReopenMenu();
}

std::string TFormFront::OptionsText() {
  // Serialises a copy of the options, with the controls' current values taken in, as project ini
  // text. Comparing two such texts catches a change to any written option.
  TProjectOptions shown = options_;
  bindings_.Take(shown);
  IniFile ini;
  WriteProjectIni(shown, TProjectPasswordKeys{}, ini);
  return ini.ToText();
}

void TFormFront::MarkSaved() {
  // Records the current options text as the saved state and clears the data flag.
  saved_options_ = OptionsText();
  data_modified_ = false;
  ShowTitle();
}

bool TFormFront::Modified() {
  // The data flag short-circuits, which avoids serialising the options when it is set.
  return data_modified_ || OptionsText() != saved_options_;
}

bool TFormFront::AskSaveChanges() {
  // No question is asked when closing silently, before the first `MarkSaved`, or when nothing
  // changed. Answer 0 saves and returns the save's result, 1 discards, and any other answer
  // cancels.
  if (closing_without_questions_ || saved_options_.empty() || !Modified()) return true;
  const std::string text = options_.FilePath.empty() ? language_.GetMessage(kLgMsgSaveChangesProject)
                                                     : WindowMessage(language_, kLgMsgSaveChangesProjectNamed,
                                                                     {{"dynDirFilePathName", options_.FilePath}});
  const int answer =
      AskWithActions(this, Q(language_.GetMessage(kLgMsgConfirm)), Q(text),
                     {Q(language_.GetMessage(kLgMsgButtonSave)), Q(language_.GetMessage(kLgMsgButtonDiscard)),
                      Q(language_.GetMessage(kLgMsgCancel))});
  if (answer == 0) return SaveProject();
  return answer == 1;
}

void TFormFront::ShowTitle() {
  // The title reads "*name – program". During a scan it is prefixed with the done and queued
  // counts, where queued = found − done, floored at 0: found 120, done 45 gives 75; found 40, done
  // 45 gives 0.
  title_modified_ = !saved_options_.empty() && Modified();
  QString title = Q(options_.FilePath.empty() ? language_.GetMessage(kLgMsgNewProjectLC) : options_.FileName);
  if (title_modified_) title = "*" + title;
  if (timer_state_ == TimerState::Running) {
    const TkxFetchProgressCounters counters = scan_.Counters();
    const int32_t done = counters[kProgressInternalAnalyzedReferences];
    const int32_t found = counters[kProgressInternalListedFound];
    title = Q(WindowMessage(
                language_, kLgMsgTitleScanning,
                {{"dynDone", std::to_string(done)}, {"dynQueued", std::to_string(found > done ? found - done : 0)}})) +
            QString::fromUtf8(" \u2013 ") + title;
  }
  setWindowTitle(title + QString::fromUtf8(" \u2013 ") + Q(std::string(kProgramNameShort)));
}

void TFormFront::RebuildReopenMenu() {
  // With no entries, one disabled item with empty text is added; `RefreshActions` counts only
  // non-empty captions, so the menu is then disabled.
  reopen_menu_->clear();
  const std::vector<TProjectReopenItem> items = project_.ReopenMenuItems();
  for (const TProjectReopenItem& item : items) {
    connect(reopen_menu_->addAction(Q(item.Caption)), &QAction::triggered, this,
            [this, index = item.ListIndex] { ReopenProject(index); });
  }
  if (items.empty()) reopen_menu_->addAction(QString())->setEnabled(false);
  RefreshActions();
}

void TFormFront::RebuildLinguaMenu() {
  lingua_menu_->clear();
  for (const TkxlgLanguageMenuEntry& entry :
       ListLanguageMenuEntries(folders_.TransPath(), language_.CurrentLanguage())) {
    QAction* item = lingua_menu_->addAction(Q(entry.Caption));
    item->setCheckable(true);
    item->setChecked(entry.Current);
    if (!entry.FlagPicture.empty()) item->setIcon(QIcon(Q(entry.FlagPicture)));
    // The caption is captured, and `ChooseLanguage` maps it back to a language id. A separator
    // follows the current language's entry.
    connect(item, &QAction::triggered, this, [this, caption = item->text()] { ChooseLanguage(caption); });
    if (entry.Current) lingua_menu_->addSeparator();
  }
}

void TFormFront::ChooseLanguage(const QString& caption) {
  // The menu caption is resolved to a language id, which becomes current and is stored in the
  // program options; the window texts and date-time words are then reloaded.
  const std::string id = language_.ResolveLanguageId(LanguageIdFromMenuCaption(caption.toStdString()));
  language_.SetCurrentLanguage(id);
  program_.LanguageCulture = id;
  texts_.Apply();
  words_ = ReadDateTimeWords(language_);
  // The menu is rebuilt after its item's signal has returned.
  QTimer::singleShot(0, this, [this] { RebuildLinguaMenu(); });
}

// ---- Scan control.

bool TFormFront::btnScanStartClick() {
  // Refused while a scan runs. A root that is blank or "/" after trimming (for example "  /  ")
  // shows a refusal, and focus moves to the root field on its option tab.
  if (scan_.ScanRunning()) return false;
  bindings_.Take(options_);
  banner_->hide();
  const std::string_view root = TrimBlanks(options_.RootPath);
  if (root.empty() || root == "/") {
    banner_->ShowRefusal(Q(language_.GetMessage(kLgMsgScanOutcomeNoAddress)));
    ShowAllSettings();
    QWidget* field = bindings_.Control("RootPath");
    for (int i = 0; i < option_tabs_->count(); ++i) {
      if (option_tabs_->widget(i)->isAncestorOf(field)) option_tabs_->setCurrentIndex(i);
    }
    field->setFocus();
    return false;
  }
  progress_page_->SetAll(Q(language_.GetMessage(kLgMsgNotAvailableShort)));
  progress_page_->SetValue(TProgressField::ScanState, Q(language_.GetMessage(kLgMsgPreparing)));
  progress_page_->Dashboard()->Start();
  option_tabs_->setCurrentWidget(progress_page_);
  main_tabs_->setCurrentIndex(0);
  // The data belong to the scan until its end routine hands them back.
  data_views_->SetData(nullptr);
  // The timers start before `scan_.Start`, so their first ticks cover the start. If the scan is
  // not running once `Start` returns, `EndShown` runs here; with `started` false it shows the
  // not-started refusal.
  timer_state_ = TimerState::Running;
  progress_timer_.start();
  poll_timer_.start();
  const bool started = scan_.Start();
  // The preparation normalised the root, the lists and the spell-check switch.
  bindings_.Show(options_);
  RefreshActions();
  if (!scan_.ScanRunning()) EndShown(started);
  return started;
}

void TFormFront::btnScannerPathClick(std::string_view key) {
  // Programs get a file dialog in the external tools folder. Folder kinds, and addresses the
  // engine treats as folders, get a folder dialog, and a trailing "/" is added ("/home/a/site"
  // becomes "/home/a/site/"). Any other address opens in the browser.
  const std::optional<TBrowseKind> kind = BrowseKindOf(key);
  QWidget* control = bindings_.Control(key);
  if (!kind || control == nullptr) return;
  auto* list = dynamic_cast<TListOptionBox*>(control);
  const QString text = list != nullptr ? list->Box()->currentText() : static_cast<QLineEdit*>(control)->text();
  auto set_text = [list, control](const QString& chosen) {
    if (list == nullptr) {
      static_cast<QLineEdit*>(control)->setText(chosen);
      return;
    }
    // If the text is not in the list, `findText` gives -1, which clears the selection;
    // `setEditText` then puts the chosen text in the edit field.
    const int entry = list->Box()->findText(chosen);
    list->Box()->setCurrentIndex(entry);
    list->Box()->setEditText(chosen);
  };
  if (*kind == TBrowseKind::Program) {
    const QString chosen = QFileDialog::getOpenFileName(this, {}, Q(folders_.ExternalToolsPath()));
    if (!chosen.isEmpty()) set_text(chosen);
    return;
  }
  const auto engine =
      static_cast<TProjectScannerEngine>(static_cast<QComboBox*>(bindings_.Control("ScannerEngine"))->currentIndex());
  if (*kind == TBrowseKind::Folder || AddressBrowseIsFolder(engine, text.toStdString())) {
    QString chosen = QFileDialog::getExistingDirectory(this, Q(language_.GetMessage(kLgMsgSelectOutputDir)),
                                                       QFileInfo(text).isDir() ? text : QString());
    if (chosen.isEmpty()) return;
    if (!chosen.endsWith('/')) chosen += '/';
    set_text(chosen);
    return;
  }
  QDesktopServices::openUrl(QUrl(Q(BrowserAddressFor(text.toStdString()))));
}

void TFormFront::btnScanStopClick() {
  // Clearing `GoOn` tells a running command line to stop as well.
  if (command_line_) command_line_->GoOn = false;
  scan_.Stop();
  RefreshActions();
}

bool TFormFront::StartScan() {
  return btnScanStartClick();
}

void TFormFront::PollScan() {
  scan_.Poll();
  // `EndShown` sets the timer state to None, so this fires once per scan.
  if (!scan_.ScanRunning() && timer_state_ != TimerState::None) EndShown(true);
}

void TFormFront::EndShown(bool ran) {
  // When the scan ran, its data count as modified, a recovery copy is written, and the outcome
  // banner appears, with a desktop notice if the window is inactive. The data views get the data
  // back only after the controls are refreshed.
  poll_timer_.stop();
  progress_timer_.stop();
  timer_state_ = TimerState::None;
  ShowTitle();
  if (ran) {
    // The scan's data belong to the project now, and are not saved yet.
    data_modified_ = true;
    KeepScanRecovery();
    banner_->ShowOutcome(ScanOutcomeOf(data_, scan_.SaveTally(), last_scan_stopped_, options_.SaveFilesPath));
    if (!isActiveWindow()) notifier_->Notify(banner_->Headline()->text(), banner_->Details()->text());
  } else {
    banner_->ShowRefusal(Q(language_.GetMessage(kLgMsgScanOutcomeNotStarted)));
  }
  // The end routine shows the root directory and the final aliases and start paths.
  for (std::string_view key : {"RootPath", "Scanner.RootAliases", "Scanner.StartPaths"}) {
    if (QWidget* control = bindings_.Control(key)) {
      if (auto* box = dynamic_cast<TListOptionBox*>(control)) {
        // "Scanner.RootAliases" takes the alias list; any other list control here takes the start
        // paths, and "RootPath" is set as a line edit.
        box->SetItems(key == "Scanner.RootAliases" ? options_.RootAliases : options_.StartPaths);
      } else {
        static_cast<QLineEdit*>(control)->setText(Q(options_.RootPath));
      }
    }
  }
  data_views_->SetData(&data_);
  RefreshProgress();
  RefreshActions();
  ShowTitle();
  // Deferred to the next event-loop turn, so the close happens after this handler has finished.
  if (quit_after_scan_) QTimer::singleShot(0, this, &QWidget::close);
}

void TFormFront::RefreshProgress() {
  const TkxFetchProgressCounters counters = scan_.Counters();
  progress_page_->SetValue(TProgressField::InternalListedFound,
                           QString::number(counters[kProgressInternalListedFound]));
  progress_page_->SetValue(TProgressField::InternalAnalyzedContent,
                           QString::number(counters[kProgressInternalAnalyzedContent]));
  progress_page_->SetValue(TProgressField::InternalAnalyzedReferences,
                           QString::number(counters[kProgressInternalAnalyzedReferences]));
  progress_page_->SetValue(TProgressField::ExternalListedFound,
                           QString::number(counters[kProgressExternalListedFound]));
  // The deduced count is shown only after a scan's end, and only when the internal root has a
  // record.
  if (timer_state_ == TimerState::None && data_.Internal && data_.Internal->Root.Record != nullptr) {
    progress_page_->SetValue(TProgressField::InternalListedDeduced,
                             QString::number(data_.Internal->Root.Record->SummaryFoundAll));
  }
  // While running, the state stays "Preparing" until the session reports. A scan that has been
  // told to end shows post-processing, and "done" follows once nothing is running.
  if (timer_state_ == TimerState::Running && scan_.SessionReporting()) {
    progress_page_->SetValue(TProgressField::ScanState, Q(language_.GetMessage(kLgMsgWorking)));
  } else if (timer_state_ == TimerState::Stopped) {
    progress_page_->SetValue(TProgressField::ScanState, Q(language_.GetMessage(kLgMsgWebsiteScanPost)));
  } else if (timer_state_ == TimerState::None) {
    progress_page_->SetValue(TProgressField::ScanState, Q(language_.GetMessage(kLgMsgDone)));
  }
  const int64_t elapsed = scan_.ElapsedMs();
  if (elapsed != 0) progress_page_->SetValue(TProgressField::TimeUsed, Q(DurationText(elapsed, words_)));
  // The dashboard is updated while either timer state is active, and afterwards whenever a scan
  // has recorded elapsed time.
  if (timer_state_ != TimerState::None || elapsed != 0) {
    progress_page_->Dashboard()->Update(counters, elapsed, Q(DurationText(elapsed, words_)),
                                        timer_state_ != TimerState::None, scan_.FetchJournal().get(),
                                        scan_.LiveSaveTally());
  }
  if (timer_state_ == TimerState::Running) ShowTitle();
}

void TFormFront::RefreshActions() {
  const bool running = scan_.ScanRunning();
  const bool busy = running || project_.Busy();
  Action("ALI_Scan_Start")->setEnabled(!busy);
  // Stop is enabled only once crawling has started and no stop is pending, so a second Esc does
  // nothing.
  Action("ALI_Scan_Stop")->setEnabled(running && scan_.CrawlStarted() && !scan_.StopRequested());
  // A project operation during a scan would write or discard the data the scan is
  // about to hand back, so the File menu waits for the scan's end.
  for (const char* name : {"ALI_File_New_Project", "ALI_File_OpenProject", "ALI_File_SaveProject",
                           "ALI_File_SaveProjectAs", "ALI_File_Exit"}) {
    Action(name)->setEnabled(!busy);
  }
  bool has_items = false;
  for (QAction* item : reopen_menu_->actions()) has_items = has_items || !item->text().isEmpty();
  reopen_menu_->setEnabled(!busy && has_items);
  // The log entry is visible only while the log file exists.
  Action("ALI_Help_Log")->setVisible(std::filesystem::exists(folders_.ProgramLogFile()));
  data_views_->RefreshActions();
}

// ---- Command line.

void TFormFront::WaitForScanStep() {
  // A nested event loop lets timers, polling and scan callbacks run during the 250 ms wait.
  QEventLoop loop;
  QTimer::singleShot(kWaitStepMs, &loop, &QEventLoop::quit);
  loop.exec();
  RefreshActions();
}

void TFormFront::RunCommandLine(const std::vector<std::string>& args, std::function<void(int status)> finished) {
  command_line_ = std::make_unique<TModuleShared>();
  std::error_code error;
  std::string working = std::filesystem::current_path(error).string();
  // A failed `current_path` leaves `working` empty, with no slash appended.
  if (!working.empty() && working.back() != '/') working += '/';
  command_line_->ParseAppParams(args,
                                TProjectPathFolders{working, folders_.ProjectsPath(),
                                                    folders_.ProgramPath() + "projects/", folders_.ProgramPath()},
                                &log_);
  scan_.TimeLimitSeconds = command_line_->TimeLimitSeconds;
  // Deferred to the event loop, so the commands run after the caller returns. An outcome that does
  // not end the program leaves the window open. Otherwise `finished` gets the exit status and the
  // window closes without questions, which also keeps any recovery copy.
  QTimer::singleShot(0, this, [this, finished = std::move(finished)] {
    const TCommandLineOutcome outcome = command_line_->RunAppParams(*this);
    if (!command_line_->EndsProgram(outcome)) return;
    if (finished) finished(outcome == TCommandLineOutcome::Done ? kExitDone : kExitFailure);
    closing_without_questions_ = true;
    close();
  });
}

void TFormFront::ReportException(QObject* receiver, const std::exception& error) {
  // The sender is described by the receiver's class name and object name before the exception is
  // reported.
  const TkxLogSender sender{receiver->metaObject()->className(), receiver->objectName().toStdString(), true};
  report_.OwnExceptionHandler(&sender, error);
}

// ---- Closing and the window setup.

void TFormFront::closeEvent(QCloseEvent* event) {
  // When the person chooses "stop and quit", the scan is told to stop and the close is refused
  // below, because the scan is still running. `EndShown` closes again later, and
  // `quit_after_scan_` skips this question that time.
  if (scan_.ScanRunning() && !closing_without_questions_ && !quit_after_scan_ &&
      AskWithActions(this, Q(language_.GetMessage(kLgMsgConfirm)), Q(language_.GetMessage(kLgMsgStopScanAndQuit)),
                     {Q(language_.GetMessage(kLgMsgButtonStopAndQuit)), Q(language_.GetMessage(kLgMsgCancel))}) == 0) {
    // The window closes once the scan has handed back its data (EndShown).
    quit_after_scan_ = true;
    btnScanStopClick();
  }
  // Once nothing is running, the quit flag is cleared, so a later scan does not close the window
  // at its end.
  if (!scan_.ScanRunning()) quit_after_scan_ = false;
  if (scan_.ScanRunning() || project_.Busy() || !AskSaveChanges()) {
    event->ignore();
    return;
  }
  // Selecting the first tab, when another was current, fires `currentChanged`, which tells the
  // data views they are hidden.
  main_tabs_->setCurrentIndex(0);
  bindings_.Take(options_);
  // Saved or discarded by the person: nothing to offer at the next start.
  if (!closing_without_questions_) DropScanRecovery();
  project_.Close();
  // Restored from minimized before the setup is stored, so the saved geometry is that of a normal
  // window.
  if (isMinimized()) showNormal();
  StoreWindowSetup();
  event->accept();
}

void TFormFront::StoreWindowSetup() {
  // The ini is reloaded so that keys this window does not own are kept; each group is written only
  // when its program option enables it. WindowState 2 marks maximized, which `RestoreWindowSetup`
  // checks.
  IniFile ini = LoadOptionsIni(folders_.OptionsFile(), folders_.ProgramPath());
  if (program_.SaveWindowsSetup) {
    // The inner geometry, the one the restore sets: the frame's position would move the
    // window by the frame's width on every start. A maximized window keeps the place it
    // returns to.
    const QRect placed = isMaximized() ? normalGeometry() : geometry();
    ini.WriteInteger(kWindowSection, "WindowState", isMaximized() ? 2 : 0);
    ini.WriteInteger(kWindowSection, "Top", placed.y());
    ini.WriteInteger(kWindowSection, "Left", placed.x());
    ini.WriteInteger(kWindowSection, "Height", placed.height());
    ini.WriteInteger(kWindowSection, "Width", placed.width());
  }
  if (program_.SaveMiscSetup) {
    for (const CheckOption& option : kCheckOptions) {
      ini.WriteBool(kWindowSection, std::string(option.Name) + ".Checked", Action(option.Name)->isChecked());
    }
    ini.WriteBool(kWindowSection, "ALI_View_ToggleConfEasy.Checked", Action("ALI_View_ToggleConfEasy")->isChecked());
    data_views_->StoreDetails(ini, kWindowSection);
  }
  SaveOptionsIni(ini, folders_.OptionsFile(), folders_.ProgramPath());
}

void TFormFront::RestoreWindowSetup() {
  // The window starts at 1000×720. Stored values replace it only if a width was saved, and each
  // missing key falls back to the current value.
  resize(1000, 720);
  const IniFile ini = LoadOptionsIni(folders_.OptionsFile(), folders_.ProgramPath());
  if (program_.SaveWindowsSetup && ini.ValueExists(kWindowSection, "Width")) {
    setGeometry(static_cast<int>(ini.ReadInteger(kWindowSection, "Left", x())),
                static_cast<int>(ini.ReadInteger(kWindowSection, "Top", y())),
                static_cast<int>(ini.ReadInteger(kWindowSection, "Width", width())),
                static_cast<int>(ini.ReadInteger(kWindowSection, "Height", height())));
    if (ini.ReadInteger(kWindowSection, "WindowState", 0) == 2) setWindowState(Qt::WindowMaximized);
  }
}

}  // namespace velmora
