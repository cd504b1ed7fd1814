/*
 * Builds the start page and turns its fields into a checked copy plan. The constructor lays out a
 * heading, the form from BuildForm, a hidden problem label and the Start and All settings buttons
 * in a centred column of limited width. While the destination has not been typed or picked, each
 * address edit refills it from DefaultCopyDestination. TryStart gathers the fields into a
 * TStartCopyChoice and passes it to CheckStartCopy. It then either shows the problem under the
 * form and focuses the field at fault, or hands the plan to the StartCopy callback. The window's
 * callbacks may be left unset; each is checked before it is called.
 */
#include "ui/start_page.h"

#include <QButtonGroup>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/window_messages.h"

namespace velmora {
namespace {

// Upper bound on the column's width, so the form does not stretch across a wide window; the side
// stretches at 1:4:1 also share out the spare room.
constexpr int kColumnWidth = 620;
// Upper end of the connections spin box, whose lower end is 1.
constexpr int kMaxConnections = 31;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The buddy makes the caption's "&" mnemonic move focus to its field.
QLabel* Caption(const char* name, const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setBuddy(buddy);
  return label;
}

void AddHeading(QVBoxLayout& layout) {
  auto* title = new QLabel("Copy a website");
  title->setObjectName("lblStartTitle");
  QFont big = title->font();
  // The heading is 1.6 times the label's default point size.
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  title->setFont(big);
  layout.addWidget(title);
  auto* intro = new QLabel("Velmora fetches every page and file of the site and saves a copy you can browse offline.");
  intro->setObjectName("lblStartIntro");
  intro->setWordWrap(true);
  layout.addWidget(intro);
  layout.addSpacing(12);
}

}  // namespace

TStartPage::TStartPage(TkxlgLanguageController& language, QString home, QWidget* parent)
    : QWidget(parent), language_(language), home_(std::move(home)) {
  setObjectName("tsStartCopy");
  auto* column = new QWidget;
  column->setMaximumWidth(kColumnWidth);
  auto* layout = new QVBoxLayout(column);

  AddHeading(*layout);
  layout->addLayout(BuildForm());

  // Created before the connects and before Reset, both of which use it; BuildForm must likewise
  // run first because the connects below use the fields it creates.
  problem_ = new QLabel;
  problem_->setObjectName("lblStartProblem");
  problem_->setWordWrap(true);
  // Selectable so the shown message, which can carry the system's reason, can be copied.
  problem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problem_->setStyleSheet("color: #d0312d; font-weight: bold;");
  problem_->setVisible(false);
  layout->addWidget(problem_);

  auto* buttons = new QHBoxLayout;
  auto* start = new QPushButton("&Start");
  start->setObjectName("btnStartCopy");
  start->setDefault(true);
  auto* settings = new QPushButton("All &settings...");
  settings->setObjectName("btnStartAllSettings");
  settings->setFlat(true);
  buttons->addWidget(start);
  buttons->addStretch(1);
  buttons->addWidget(settings);
  layout->addSpacing(8);
  layout->addLayout(buttons);

  // One stretch above and two below put the column a little above the window's middle.
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addWidget(column, 4);
  centred->addStretch(1);
  outer->addLayout(centred);
  outer->addStretch(2);

  // textEdited fires only for typing, not for setText, so the destination filled in by
  // AddressEdited never sets destination_chosen_.
  connect(address_, &QLineEdit::textEdited, this, [this](const QString& text) { AddressEdited(text); });
  // Once the person types in the destination, it stops following the address until Reset.
  connect(destination_, &QLineEdit::textEdited, this, [this] { destination_chosen_ = true; });
  connect(address_, &QLineEdit::returnPressed, this, [this] { TryStart(); });
  connect(destination_, &QLineEdit::returnPressed, this, [this] { TryStart(); });
  connect(start, &QPushButton::clicked, this, [this] { TryStart(); });
  connect(settings, &QPushButton::clicked, this, [this] {
    if (AllSettings) AllSettings();
  });
  // The spin box's minimum is 1, so a new page starts empty with one connection until the window
  // calls Reset with its own count.
  Reset(connections_->minimum());
}

// The fields of the copy: address, destination, scope, robots.txt, connections.
QFormLayout* TStartPage::BuildForm() {
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  address_ = new QLineEdit;
  address_->setObjectName("edtStartAddress");
  address_->setPlaceholderText("https://www.example.com/");
  address_->setClearButtonEnabled(true);
  form->addRow(Caption("lblStartAddress", "&Address of the site:", address_), address_);

  destination_ = new QLineEdit;
  destination_->setObjectName("edtStartDestination");
  destination_->setPlaceholderText(home_ + "/Websites/");
  auto* pick = new QToolButton;
  pick->setObjectName("btnStartDestination");
  pick->setText("...");
  pick->setToolTip("Choose the folder");
  pick->setAccessibleName("Choose the folder");
  auto* destination_row = new QHBoxLayout;
  destination_row->addWidget(destination_, 1);
  destination_row->addWidget(pick);
  form->addRow(Caption("lblStartDestination", "Save the copy &in:", destination_), destination_row);

  whole_site_ = new QRadioButton("&Whole site");
  whole_site_->setObjectName("rbStartWholeSite");
  this_folder_ = new QRadioButton("Only this &folder and below");
  this_folder_->setObjectName("rbStartThisFolder");
  auto* scope = new QButtonGroup(this);
  scope->addButton(whole_site_);
  scope->addButton(this_folder_);
  auto* scope_row = new QHBoxLayout;
  scope_row->addWidget(whole_site_);
  scope_row->addWidget(this_folder_);
  scope_row->addStretch(1);
  form->addRow(Caption("lblStartScope", "Copy:", whole_site_), scope_row);

  robots_ = new QCheckBox("Obey &robots.txt (the site's rules for crawlers)");
  robots_->setObjectName("cbStartObeyRobots");
  form->addRow(QString(), robots_);
  connections_ = new QSpinBox;
  connections_->setObjectName("seStartConnections");
  connections_->setRange(1, kMaxConnections);
  connections_->setToolTip("How many addresses are fetched at the same time");
  form->addRow(Caption("lblStartConnections", "&Connections:", connections_), connections_);
  // An empty answer, or no ChooseFolder callback, leaves the field and the flag unchanged.
  connect(pick, &QToolButton::clicked, this, [this] {
    const QString chosen = ChooseFolder ? ChooseFolder(destination_->text()) : QString();
    if (chosen.isEmpty()) return;
    destination_->setText(chosen);
    destination_chosen_ = true;
  });
  return form;
}

// Clearing the fields emits no textEdited, so the destination does not refill here; it follows the
// address again from the next typed address.
void TStartPage::Reset(int connections) {
  address_->clear();
  destination_->clear();
  destination_chosen_ = false;
  whole_site_->setChecked(true);
  robots_->setChecked(true);
  connections_->setValue(connections);
  problem_->clear();
  problem_->setVisible(false);
}

// Any edit of the address hides an earlier problem, even while the destination is held.
void TStartPage::AddressEdited(const QString& text) {
  problem_->setVisible(false);
  if (destination_chosen_) return;
  // When the address names no site, the default is empty, so the destination empties too.
  destination_->setText(Q(DefaultCopyDestination(text.toStdString(), home_.toStdString())));
}

bool TStartPage::TryStart() {
  TStartCopyChoice choice;
  choice.Address = address_->text().toStdString();
  choice.Destination = destination_->text().toStdString();
  choice.WholeSite = whole_site_->isChecked();
  choice.ObeyRobots = robots_->isChecked();
  choice.Connections = connections_->value();
  // When it finds no problem, CheckStartCopy has already made the destination and its copy folder
  // before StartCopy is called.
  const TStartCopyCheck check = CheckStartCopy(choice, home_.toStdString());
  if (check.Problem != TStartCopyProblem::None) {
    ShowProblem(check);
    // The fields keep what was typed so the person can correct it.
    return false;
  }
  problem_->setVisible(false);
  if (StartCopy) StartCopy(check.Plan);
  // True as soon as the plan is ready, whether or not StartCopy is set.
  return true;
}

void TStartPage::ShowProblem(const TStartCopyCheck& check) {
  std::string text;
  // Address problems focus the address; the two destination cases below switch to the destination
  // field.
  QLineEdit* field = address_;
  switch (check.Problem) {
    case TStartCopyProblem::EmptyAddress:
      text = language_.GetMessage(kLgMsgStartAddressEmpty);
      break;
    case TStartCopyProblem::InvalidAddress:
      // Quotes the address trimmed, as typed, not a corrected form.
      text = WindowMessage(language_, kLgMsgStartAddressInvalid,
                           {{"dynAddress", address_->text().trimmed().toStdString()}});
      break;
    case TStartCopyProblem::EmptyDestination:
      text = language_.GetMessage(kLgMsgStartDestinationEmpty);
      field = destination_;
      break;
    case TStartCopyProblem::DestinationNotMade:
      // Names the absolute destination from the plan, not the raw field text, together with the
      // system's reason.
      text = WindowMessage(language_, kLgMsgStartDestinationNotMade,
                           {{"dynDirFilePathName", check.Plan.Destination}, {"dynReason", check.Detail}});
      field = destination_;
      break;
    case TStartCopyProblem::None:
      break;
  }
  problem_->setText(Q(text));
  problem_->setVisible(true);
  field->setFocus();
}

}  // namespace velmora
