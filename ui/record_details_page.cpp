/*
 * Builds and runs the page that shows one address record of the site tree and lets the user
 * correct it by hand. The constructor lays out a grid of captioned fields and buttons, a
 * last-modified row and a group of crawl-state check boxes. AddField and AddButton share the row
 * and column counters, so the order of their calls fixes the layout. ShowNode fills every control
 * from the focused node and, through ShowMode, switches between read-only text and editing
 * controls whenever Edit toggles. Changes go through Apply to the selected records, or to the
 * focused record when none is selected, and the owner learns of them through the callbacks.
 */
#include "ui/record_details_page.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <array>
#include <cmath>

#include "crawler/options/crawl_state.h"
#include "sitedata/response_code.h"
#include "sitedata/score.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_tree.h"

namespace velmora {
namespace {

// Binds one check box's object name and caption to the crawl-state bit it shows and saves.
struct FlagBox {
  const char* Name;
  const char* Caption;
  CrawlStateWord Flag;
};
// This order is the order of flags_, which the save handler and ShowNode index in parallel. The
// boxes fill two columns, row by row.
constexpr std::array kFlagBoxes{
    FlagBox{"cbStateSizeConfirmed", "Content downloaded", kCrawlStateSizeConfirmed},
    FlagBox{"cbStateAnalysisRequired", "Analysis required", kCrawlStateAnalysisRequired},
    FlagBox{"cbStateAnalysisStarted", "Analysis started", kCrawlStateAnalysisStarted},
    FlagBox{"cbStateAnalysisFinished", "Analysis finished", kCrawlStateAnalysisFinished},
    FlagBox{"cbStateAnalysisContentDone", "Analysis content done", kCrawlStateAnalysisContentDone},
    FlagBox{"cbStateAnalysisReferencesDone", "Analysis references done", kCrawlStateAnalysisReferencesDone},
    FlagBox{"cbStateRobotsBlocked", "Detected \"robots.txt\" filter", kCrawlStateRobotsBlocked},
    FlagBox{"cbStateMetaNoIndex", "Detected \"meta robots noindex\" ", kCrawlStateMetaNoIndex},
    FlagBox{"cbStateMetaNoFollow", "Detected \"meta robots nofollow\" ", kCrawlStateMetaNoFollow},
    FlagBox{"cbStateCanonicalSeen", "Detected \"link robots canonical\" ", kCrawlStateCanonicalSeen},
    FlagBox{"cbStateMetaRefreshSeen", "Detected \"meta refresh redirect\"", kCrawlStateMetaRefreshSeen},
    FlagBox{"cbStateDirIndexFile", "Detected \"directory index file\"", kCrawlStateDirIndexFile},
    FlagBox{"cbStateNotOutput", "Detected \"do not output\" filter", kCrawlStateNotOutput},
    FlagBox{"cbStateNotAnalysed", "Detected \"do not analyze\" filter", kCrawlStateNotAnalysed},
};

// Milliseconds in one day, the unit of the fractional part of a record's day count.
constexpr qint64 kDayMs = 86400000;
// Day 0 of the records' day count: 1.5 is 1899-12-31 12:00.
const QDate kDayZero(1899, 12, 30);

// Takes the view's exact length, so the text needs no terminating zero.
QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QDateTime TRecordDetailsPage::DateTimeOfDays(double days) {
  // Rounding to whole milliseconds first means a count a hair under a whole day lands on the next
  // midnight rather than on 23:59:59.999.
  const auto ms = static_cast<qint64>(std::llround(days * kDayMs));
  // This is floor division, so for negative counts the day rounds down and the time of day stays
  // positive. Example: -0.25 days is -21600000 ms, whole is -1, and the time is 64800000 ms, so
  // the result is 1899-12-29 18:00.
  const qint64 whole = ms >= 0 ? ms / kDayMs : (ms - kDayMs + 1) / kDayMs;
  return QDateTime(kDayZero.addDays(whole), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - whole * kDayMs)));
}

double TRecordDetailsPage::DaysOfDateTime(const QDateTime& time) {
  // Whole days from day zero plus the time of day as a fraction of a day: 1899-12-31 06:00 gives
  // 1.25.
  return static_cast<double>(kDayZero.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / double(kDayMs);
}

TRecordDetailsPage::TRecordDetailsPage(QWidget* parent) : QWidget(parent) {
  setObjectName("tsDataCore");
  // The default prompt is an input dialog with an empty title. Being a public member, it can be
  // replaced by the owner.
  AskText = [this](const QString& prompt, const QString& value) -> std::optional<QString> {
    bool ok = false;
    const QString text = QInputDialog::getText(this, {}, prompt, QLineEdit::Normal, value, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
  };
  auto* outer = new QVBoxLayout(this);
  // Reading is what a record is looked at for; the corrections by hand wait behind "Edit".
  edit_ = new QPushButton("&Edit");
  edit_->setObjectName("btnDataEdit");
  edit_->setCheckable(true);
  edit_->setToolTip("Shows the controls that correct the record by hand");
  // Toggling Edit redraws the focused node, because the code field shows different text in each
  // mode and ShowMode switches the controls.
  connect(edit_, &QPushButton::toggled, this, [this] { ShowNode(node_); });
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(edit_);
  outer->addLayout(top);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* inner = new QWidget;
  auto* grid = new QGridLayout(inner);
  grid->setColumnStretch(1, 1);
  // AddField and AddButton find this grid through the scroll area's widget, so the scroll area
  // must be set up before any row is added.
  scroll->setWidget(inner);

  AddRecordFields();
  AddLastModifiedRow(*grid);
  AddStateFlags(*grid);
  // A stretch row after the last used row keeps the rows at the top.
  grid->setRowStretch(++row_, 1);
  // The page starts empty, so every button is disabled until a node is shown.
  ShowNode(nullptr);
}

void TRecordDetailsPage::AddRecordFields() {
  // Each AddField starts a new grid row with the field in column 1, and the AddButton calls after
  // it fill columns 2 and 3 of that row.
  full_ = AddField("lblDataFullAddress", "Full address");
  full_save_ = AddButton("btnDataFullAddressSave", "Save", [this] { SaveFullAddress(); });
  part_ = AddField("lblDataPartAddress", "Part address");
  part_->setReadOnly(true);
  code_ = AddField("lblDataResponseCode", "Response code");
  code_->setReadOnly(true);
  AddButton("btnDataResponseCodeTest", "Test", [this] { Test(false); });
  AddButton("btnDataResponseCodeSet", "...", [this] { AskResponseCode(); })->setAccessibleName("Set the response code");
  title_ = AddField("lblDataTitle", "Title");
  AddButton("btnDataTitleSave", "Save", [this] {
    const std::string text = title_->text().toStdString();
    Apply([&text](TkxUriInfo* record) { record->SetTitle(text); });
  });
  sub_ = AddField("lblDataSubAddress", "Sub address", "To enforce as a directory, end the name with a slash");
  sub_save_ = AddButton("btnDataSubAddressSave", "Save", [this] { SaveSubAddress(); });
  importance_ = AddField("lblDataImportance", "Importance score scaled",
                         "Incoming links weighted and transformed to a logarithm based 0-10 scale");
  importance_->setReadOnly(true);
  AddButton("btnDataImportanceFetch", "Fetch", [this] {
    // The rescale needs the scan's shared values, so when Box is null, Fetch only refreshes.
    if (Box != nullptr && node_ != nullptr && node_->Record != nullptr) RescaleImportance(*Box, *node_->Record);
    Refresh();
  });
  AddButton("btnDataImportanceSet", "...", [this] { AskScore(true); })->setAccessibleName("Set the importance score");
  change_freq_ = AddField("lblDataChangeFreq", "Estimated change frequency");
  change_freq_->setReadOnly(true);
  AddButton("btnDataChangeFreqFetch", "Fetch", [this] {
    if (Box != nullptr && node_ != nullptr && node_->Record != nullptr) ComputeChangeFrequency(*Box, *node_->Record);
    Refresh();
  });
  AddButton("btnDataChangeFreqSet", "...", [this] { AskScore(false); })->setAccessibleName("Set the change frequency");
}

void TRecordDetailsPage::AddLastModifiedRow(QGridLayout& grid) {
  auto* modified_label = new QLabel("Last modified");
  modified_label->setObjectName("lblDataLastModified");
  auto* modified = new QHBoxLayout;
  modified_date_ = new QDateEdit;
  modified_date_->setObjectName("dtpDataLastModifiedDate");
  modified_date_->setCalendarPopup(true);
  modified_date_->setDisplayFormat("yyyy-MM-dd");
  modified_time_ = new QTimeEdit;
  modified_time_->setObjectName("dtpDataLastModifiedTime");
  modified_time_->setDisplayFormat("HH:mm:ss");
  modified_text_ = new QLineEdit;
  modified_text_->setObjectName("edtDataLastModifiedText");
  modified_text_->setReadOnly(true);
  // The buddy is the read-only text, the control that is visible outside edit mode.
  modified_label->setBuddy(modified_text_);
  modified->addWidget(modified_text_, 1);
  modified->addWidget(modified_date_, 1);
  modified->addWidget(modified_time_, 1);
  ++row_;
  // Reset so that this row's buttons start in column 2, as they do after AddField.
  column_ = 2;
  grid.addWidget(modified_label, row_, 0);
  grid.addLayout(modified, row_, 1);
  AddButton("btnDataLastModifiedSave", "Save", [this] {
    // The date and time edits are combined and turned into a day count only when Save is pressed.
    const double days = DaysOfDateTime(QDateTime(modified_date_->date(), modified_time_->time()));
    Apply([days](TkxUriInfo* record) { record->LastModified = days; });
  });
  AddButton("btnDataLastModifiedTest", "Test", [this] { Test(true); });
  redirect_ = AddField("lblDataRedirectTarget", "Redirects to");
  redirect_->setReadOnly(true);
}

void TRecordDetailsPage::AddStateFlags(QGridLayout& grid) {
  auto* flags = new QGroupBox("Crawler state flags");
  flags->setObjectName("gbDataStateFlags");
  auto* flag_grid = new QGridLayout(flags);
  for (std::size_t i = 0; i < kFlagBoxes.size(); ++i) {
    auto* box = new QCheckBox(kFlagBoxes[i].Caption);
    box->setObjectName(kFlagBoxes[i].Name);
    // Box i goes to row i/2 and column i%2.
    flag_grid->addWidget(box, static_cast<int>(i / 2), static_cast<int>(i % 2));
    flags_.push_back(box);
  }
  auto* flags_save = new QPushButton("Save");
  flags_save->setObjectName("btnDataStateSave");
  connect(flags_save, &QPushButton::clicked, this, [this] {
    CrawlStateWord set = 0;
    CrawlStateWord all = 0;
    for (std::size_t i = 0; i < kFlagBoxes.size(); ++i) {
      all |= kFlagBoxes[i].Flag;
      if (flags_[i]->isChecked()) set |= kFlagBoxes[i].Flag;
    }
    // Only the bits shown on this page are replaced, and any other bits of CrawlState are kept.
    // Example: if the boxes covered bits 1 and 2 and only 2 were checked, a state of 5 would
    // become 6.
    Apply([set, all](TkxUriInfo* record) { record->CrawlState = (record->CrawlState & ~all) | set; });
  });
  // Added to buttons_ so that ShowMode hides and disables it together with the others.
  buttons_.push_back(flags_save);
  // Placed in the right column of the row after the last box row: with 14 boxes, that is row 7.
  flag_grid->addWidget(flags_save, static_cast<int>((kFlagBoxes.size() + 1) / 2), 1, Qt::AlignRight);
  grid.addWidget(flags, ++row_, 0, 1, 4);
}

QLineEdit* TRecordDetailsPage::AddField(const char* name, const char* caption, const char* hint) {
  // The cast assumes the scroll area's widget still has the grid layout the constructor gave it.
  auto* grid = static_cast<QGridLayout*>(findChild<QScrollArea*>()->widget()->layout());
  auto* label = new QLabel(caption);
  label->setObjectName(name);
  auto* field = new QLineEdit;
  // The field's object name swaps "lbl" for "edt", so lblDataTitle gives edtDataTitle.
  field->setObjectName(QString(name).replace("lbl", "edt"));
  if (hint != nullptr) {
    field->setToolTip(hint);
    label->setToolTip(hint);
  }
  ++row_;
  column_ = 2;
  grid->addWidget(label, row_, 0);
  grid->addWidget(field, row_, 1);
  return field;
}

QPushButton* TRecordDetailsPage::AddButton(const char* name, const char* caption, std::function<void()> action) {
  auto* grid = static_cast<QGridLayout*>(findChild<QScrollArea*>()->widget()->layout());
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  connect(button, &QPushButton::clicked, this, std::move(action));
  // The button takes the current row and moves the column on, so buttons must be added right after
  // their field.
  grid->addWidget(button, row_, column_++);
  buttons_.push_back(button);
  return button;
}

QString TRecordDetailsPage::CodeInWords(const TkxUriInfo* record) {
  if (record == nullptr || record->ResponseCode == kResponseIndexVirtual) return "Folder \u2013 not requested";
  if (record->ResponseCode == kResponseIndexNoRequest) return "Not requested";
  return QString::fromStdString(ResponseIndexToText(record->ResponseCode)) + " " +
         Utf8(ResponseIndexDescription(record->ResponseCode));
}

QString TRecordDetailsPage::DateInWords(double days) {
  // Exactly 0 is the no-date marker; any other value, however small, is shown as a date.
  return days == 0 ? QString("unknown") : DateTimeOfDays(days).toString("yyyy-MM-dd HH:mm:ss");
}

void TRecordDetailsPage::ShowMode(const TkxUriNode* node) {
  const bool editing = edit_->isChecked();
  const TkxUriInfo* record = node == nullptr ? nullptr : node->Record;
  // Buttons are shown only while editing and are usable only with a record; the two address saves
  // are narrowed further below.
  for (QPushButton* button : buttons_) {
    button->setVisible(editing);
    button->setEnabled(record != nullptr);
  }
  // These override the line above: full address Save needs the root node and sub address Save
  // needs a node below it, whether or not a record exists.
  full_save_->setEnabled(node != nullptr && node->Parent == nullptr);
  sub_save_->setEnabled(node != nullptr && node->Parent != nullptr);
  // The full address is writable only on the root node in edit mode.
  full_->setReadOnly(!editing || node == nullptr || node->Parent != nullptr);
  title_->setReadOnly(!editing);
  sub_->setReadOnly(!editing);
  modified_text_->setVisible(!editing);
  modified_date_->setVisible(editing);
  modified_time_->setVisible(editing);
  for (QCheckBox* box : flags_) box->setEnabled(editing && record != nullptr);
}

void TRecordDetailsPage::ShowNode(TkxUriNode* node) {
  node_ = node;
  const TkxUriInfo* record = node == nullptr ? nullptr : node->Record;
  ShowMode(node);
  if (record == nullptr) {
    // A node without a record, such as a folder made for the tree, still shows its address, its
    // name and the folder code text.
    for (QLineEdit* field : {full_, part_, code_, title_, importance_, change_freq_, redirect_}) field->clear();
    full_->setText(node == nullptr ? QString() : QString::fromStdString(node->GetFullAddress()));
    sub_->setText(node == nullptr ? QString() : Utf8(node->GetName()));
    if (node != nullptr) code_->setText(CodeInWords(nullptr));
    for (QCheckBox* box : flags_) box->setChecked(false);
    modified_text_->setText(node == nullptr ? QString() : DateInWords(0));
    // The date controls are reset to day zero so that no earlier record's date stays in them.
    modified_date_->setDate(kDayZero);
    modified_time_->setTime(QTime(0, 0));
    return;
  }
  full_->setText(Utf8(record->GetFullAddress()));
  part_->setText(Utf8(record->GetPathRelative()));
  // The number alone while editing: it is what "..." asks for.
  code_->setText(edit_->isChecked() ? QString::fromStdString(ResponseIndexToText(record->ResponseCode))
                                    : CodeInWords(record));
  modified_text_->setText(DateInWords(record->LastModified));
  title_->setText(Utf8(record->GetTitle()));
  sub_->setText(Utf8(node->GetName()));
  importance_->setText(QString::number(static_cast<double>(record->ImportanceScoreScaled)));
  change_freq_->setText(QString::number(static_cast<double>(record->ChangeFreqScoreScaled)));
  const QDateTime modified = DateTimeOfDays(record->LastModified);
  modified_date_->setDate(modified.date());
  modified_time_->setTime(modified.time());
  // The redirect target comes from the record's extension; with no extension or no target, the
  // field stays empty.
  const TkxUriInfo* target = record->Extension == nullptr ? nullptr : record->Extension->RedirectedTo;
  redirect_->setText(target == nullptr ? QString() : Utf8(target->GetFullAddress()));
  for (std::size_t i = 0; i < kFlagBoxes.size(); ++i)
    flags_[i]->setChecked((record->CrawlState & kFlagBoxes[i].Flag) != 0);
  // Long addresses show their beginning.
  for (QLineEdit* field : {full_, part_, title_, sub_, redirect_}) field->setCursorPosition(0);
}

void TRecordDetailsPage::Refresh() {
  // Only the focused record is reported, unlike in Apply, because Fetch and Test change only that
  // record.
  if (node_ != nullptr && node_->Record != nullptr && RecordsChanged) RecordsChanged({node_->Record});
  ShowNode(node_);
}

void TRecordDetailsPage::Apply(const std::function<void(TkxUriInfo*)>& change) {
  // With no selection callback or an empty selection, the change falls back to the focused record.
  // With neither, nothing changes, but RecordsChanged is still called with an empty list.
  std::vector<TkxUriInfo*> records = SelectedRecords ? SelectedRecords() : std::vector<TkxUriInfo*>{};
  if (records.empty() && node_ != nullptr && node_->Record != nullptr) records.push_back(node_->Record);
  for (TkxUriInfo* record : records) change(record);
  if (RecordsChanged) RecordsChanged(records);
  ShowNode(node_);
}

void TRecordDetailsPage::SaveFullAddress() {
  // Only a root node (no parent) holds the tree's root address, and the cast below relies on that.
  if (node_ == nullptr || node_->Parent != nullptr || !CanonicalRoot) return;
  auto* root = static_cast<TkxUriNodeRoot*>(node_);
  if (root->Tree == nullptr) return;
  // The typed text is trimmed and brought to the engine's canonical form, and then every record
  // path under the root is rebuilt.
  root->Tree->RootPath = CanonicalRoot(full_->text().trimmed().toStdString());
  root->UpdateRecordPaths();
  if (TreeChanged) TreeChanged();
  ShowNode(node_);
}

void TRecordDetailsPage::SaveSubAddress() {
  if (node_ == nullptr || node_->Parent == nullptr) return;
  const std::string name = sub_->text().toStdString();
  // An empty name is refused. Otherwise a trailing slash makes the node a directory: "img/" is one
  // and "img" is not.
  if (name.empty()) return;
  node_->SetName(name);
  node_->SetDirectory(name.back() == '/');
  node_->UpdateRecordPaths();
  if (TreeChanged) TreeChanged();
  ShowNode(node_);
}

void TRecordDetailsPage::AskResponseCode() {
  if (node_ == nullptr || node_->Record == nullptr || !AskText) return;
  const QString current = QString::fromStdString(ResponseIndexToText(node_->Record->ResponseCode));
  // The current code text serves as both the prompt and the prefilled value.
  const std::optional<QString> answer = AskText(current, current);
  if (!answer) return;
  bool ok = false;
  const int code = answer->trimmed().toInt(&ok);
  // Anything but a non-negative whole number is passed on as -1, so "abc" and "-5" both give -1.
  const uint8_t index = ResponseCodeToIndex(ok && code >= 0 ? code : -1);
  Apply([index](TkxUriInfo* record) { record->ResponseCode = index; });
}

void TRecordDetailsPage::AskScore(bool importance) {
  if (node_ == nullptr || node_->Record == nullptr || !AskText) return;
  QLineEdit* field = importance ? importance_ : change_freq_;
  const std::optional<QString> answer = AskText(field->text(), field->text());
  if (!answer) return;
  bool ok = false;
  float value = answer->trimmed().toFloat(&ok);
  // Unparsable text or any value below -1 is stored as -1: "-3" gives -1, while "-0.5" is kept.
  if (!ok || value < -1) value = -1;
  Apply([importance, value](TkxUriInfo* record) {
    if (importance) {
      record->ImportanceScoreScaled = value;
    } else {
      record->ChangeFreqScoreScaled = value;
    }
  });
}

void TRecordDetailsPage::Test(bool last_modified) {
  if (node_ == nullptr || node_->Record == nullptr || !TestAddress) return;
  const TRecordTestAnswer answer = TestAddress(std::string(node_->Record->GetFullAddress()));
  // Each Test button overwrites only its own value and drops the other part of the answer. Only
  // the focused record changes, not the selection.
  if (last_modified) {
    node_->Record->LastModified = answer.LastModified;
  } else {
    node_->Record->ResponseCode = answer.ResponseCode;
  }
  Refresh();
}

}  // namespace velmora
