/*
 * Shows the update history page in an embedded browser view with back, forward, refresh and an
 * address box, and records when updates were last checked. The first show navigates to the history
 * page and starts a limit timer. Whichever comes first, the end of the page load or the timer,
 * stamps CheckUpdatesLast once and clears loading_; until then, loading_ keeps the window from
 * closing. Addresses the view reports are kept in the box sorted and without duplicates, and
 * closing stores the day interval back into the options.
 */
#include "ui/form_check_updates.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "text/builtin_messages.h"
#include "text/language_controller.h"

namespace velmora {

namespace {

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

TkxFormCheckUpdates::TkxFormCheckUpdates(TkxSharedProgramOptions& options, TkxlgLanguageController& language,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window), options_(options), texts_(language, std::string(kLgFileShared), "__CheckUpdates") {
  setObjectName("FormCheckUpdates");
  setWindowTitle(Q(language.GetMessage(kLgMsgCheckUpdatesCaption)));
  // The default way to start an outside browser: the program runs detached, with the address as
  // its only argument. StartBrowser is a member, so it can be replaced.
  StartBrowser = [](const std::string& program, const std::string& address) {
    QProcess::startDetached(Q(program), {Q(address)});
  };

  auto* tool_bar = new QToolBar(this);
  tool_bar->setObjectName("tbNavigation");
  tool_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  prior_ = AddButton("btnPrior", "Back");
  next_ = AddButton("btnNext", "Forward");
  QToolButton* refresh = AddButton("btnRefresh", "Refresh");
  address_box_ = new QComboBox(this);
  address_box_->setObjectName("cbWebsiteSavedOutput_Nav_Addr");
  address_box_->setEditable(true);
  // Typed addresses are not added on Enter; the box gains entries only from NewAddress, as the
  // view reports them.
  address_box_->setInsertPolicy(QComboBox::NoInsert);
  address_box_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* go = AddButton("btnNav", "Go");
  for (QWidget* widget : std::initializer_list<QWidget*>{prior_, next_, refresh, address_box_, go}) {
    tool_bar->addWidget(widget);
  }
  AddBrowserButtons(*tool_bar);

  view_ = MakeWebView(this);
  view_->setObjectName("kxdvHostUpdates");

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  layout->addWidget(tool_bar);
  layout->addWidget(view_, 1);
  layout->addLayout(BuildFooter());
  layout->addWidget(BuildStatusBar(language));
  resize(760, 540);

  connect(prior_, &QToolButton::clicked, view_, &TkxWebView::GoBack);
  connect(next_, &QToolButton::clicked, view_, &TkxWebView::GoForward);
  connect(refresh, &QToolButton::clicked, view_, &TkxWebView::Reload);
  connect(go, &QToolButton::clicked, this, &TkxFormCheckUpdates::btnNavClick);
  connect(address_box_->lineEdit(), &QLineEdit::returnPressed, this, &TkxFormCheckUpdates::btnNavClick);
  view_->OnProgress = [this](int maximum, int position) {
    progress_->setMaximum(maximum);
    progress_->setValue(position);
    // The bar shows only once the load has made some progress.
    progress_->setVisible(position > 0);
  };
  view_->OnStatusText = [this](const QString& text) { status_->setText(text); };
  view_->OnNewAddress = [this](const QUrl& url) { NewAddress(url); };
  view_->OnLoaded = [this](bool) {
    // A browser view may record the page in its history only once the page has loaded.
    EnableHistoryButtons();
    FirstLoadEnded();
  };
  prior_->setEnabled(false);
  next_->setEnabled(false);

  first_load_limit_.setSingleShot(true);
  // A coarse timer may end the wait up to 5 % early.
  first_load_limit_.setTimerType(Qt::PreciseTimer);
  first_load_limit_.setInterval(kFirstLoadLimitMs);
  // Ends the first-load wait even when the page never finishes loading.
  connect(&first_load_limit_, &QTimer::timeout, this, &TkxFormCheckUpdates::FirstLoadEnded);

  texts_.Collect(this);
  texts_.Apply();
}

// A button for each browser the program options name.
void TkxFormCheckUpdates::AddBrowserButtons(QToolBar& tool_bar) {
  const std::pair<const char*, std::pair<const std::string*, const char*>> browsers[] = {
      {"btnIE", {&options_.BrowserDefaultPath, "Default browser"}},
      {"btnFF", {&options_.BrowserFirefoxPath, "Firefox"}},
      {"btnO", {&options_.BrowserChromiumPath, "Chromium"}}};
  bool separated = false;
  for (const auto& [name, browser] : browsers) {
    const std::string program = *browser.first;
    // A browser with no program path gets no button. The separator is added once, before the first
    // button, and not at all when no browser has a path.
    if (program.empty()) continue;
    if (!separated) tool_bar.addSeparator()->setObjectName("sepBrowsers");
    separated = true;
    QToolButton* button = AddButton(name, browser.second);
    tool_bar.addWidget(button);
    connect(button, &QToolButton::clicked, this,
            [this, program] { StartBrowser(program, view_->Address().toString().toStdString()); });
  }
}

QHBoxLayout* TkxFormCheckUpdates::BuildFooter() {
  auto* footer = new QHBoxLayout();
  auto* days_label = new QLabel("Days between checking for updates ", this);
  days_label->setObjectName("lblCheckUpdatesDays");
  days_ = new QSpinBox(this);
  days_->setObjectName("seCheckUpdatesDays");
  days_->setRange(1, 120);
  // A stored interval outside 1 to 120 days is brought into range: 0 shows as 1, 365 as 120.
  days_->setValue(std::clamp(options_.CheckUpdatesInterval, 1, 120));
  days_label->setBuddy(days_);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("btnClose");
  footer->addWidget(days_label);
  footer->addWidget(days_);
  footer->addStretch();
  footer->addWidget(close);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  return footer;
}

QStatusBar* TkxFormCheckUpdates::BuildStatusBar(TkxlgLanguageController& language) {
  auto* status_bar = new QStatusBar(this);
  status_bar->setSizeGripEnabled(false);
  status_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setMaximumWidth(160);
  progress_->setVisible(false);
  auto* rights = new QLabel(
      Q(language.GetMessage(kLgMsgCheckUpdatesDistributedBy)) + "  " + Q(language.GetMessage(kLgMsgCheckUpdatesRights)),
      this);
  status_bar->addWidget(status_, 1);
  status_bar->addWidget(progress_);
  status_bar->addPermanentWidget(rights);
  return status_bar;
}

QToolButton* TkxFormCheckUpdates::AddButton(const char* name, const QString& caption) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(caption);
  return button;
}

void TkxFormCheckUpdates::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show loads the page; showing the window again keeps what it displays.
  if (activated_) return;
  activated_ = true;
  FirstLoad();
}

void TkxFormCheckUpdates::FirstLoad() {
  loading_ = true;
  first_load_limit_.start();
  view_->Navigate(TypedAddress(Q(options_.UpdateHistoryPage())));
}

void TkxFormCheckUpdates::FirstLoadEnded() {
  // The flag makes the later of the two triggers, load end or timer, do nothing, so the time is
  // recorded once per first load.
  if (!loading_) return;
  first_load_limit_.stop();
  loading_ = false;
  options_.CheckUpdatesLast = std::time(nullptr);
}

void TkxFormCheckUpdates::btnNavClick() {
  view_->Navigate(TypedAddress(address_box_->currentText()));
}

void TkxFormCheckUpdates::NewAddress(const QUrl& url) {
  // The box lists every address once, sorted.
  const QString address = url.toString();
  int index = address_box_->findText(address);
  if (index < 0) {
    index = 0;
    while (index < address_box_->count() && address_box_->itemText(index) < address) ++index;
    address_box_->insertItem(index, address);
  }
  address_box_->setCurrentIndex(index);
  EnableHistoryButtons();
}

void TkxFormCheckUpdates::EnableHistoryButtons() {
  prior_->setEnabled(view_->CanGoBack());
  next_->setEnabled(view_->CanGoForward());
}

void TkxFormCheckUpdates::closeEvent(QCloseEvent* event) {
  // While the first load is pending the close is refused; it succeeds after the load ends or the
  // limit timer fires.
  if (loading_) {
    event->ignore();
    return;
  }
  // The chosen interval is written to the options only on an accepted close.
  options_.CheckUpdatesInterval = days_->value();
  view_->Stop();
  event->accept();
}

}  // namespace velmora
