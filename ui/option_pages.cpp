/*
 * Builds the option tabs from the bindings' controls and the option layout table, and toggles easy
 * mode on them. The constructor makes one scroll-area tab per table page, sorts the controls into
 * table order, and puts each one either on the scan panel or into a group box that Group finds or
 * creates. WithAidButtons wraps fields that have browse, pick-list or edit buttons and stores
 * those buttons by key for the getters. Group records the advanced groups that SetEasyMode later
 * shows or hides.
 */
#include "ui/option_pages.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/browse_buttons.h"
#include "ui/pick_lists.h"

namespace velmora {
namespace {

// A string_view need not end in a null, so its length is passed explicitly.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TOptionPages::TOptionPages(const TOptionBindings& bindings, QTabWidget* tabs, QWidget* scan_panel)
    : tabs_(tabs), scan_panel_(scan_panel) {
  int index = 0;
  for (const TOptionPageInfo& info : OptionPages()) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(Text(info.Name));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // This stretch is the page's last item; Group inserts each new group before it, so groups
    // stack at the top in creation order.
    layout->addStretch(1);
    scroll->setWidget(page);
    // Indexes start at 0, so these pages come before any tab the widget already holds.
    tabs_->insertTab(index++, scroll, Text(info.Caption));
    pages_[info.Page] = page;
    page_tabs_[info.Page] = scroll;
  }

  auto* panel_layout = new QHBoxLayout(scan_panel_);
  panel_layout->setContentsMargins(0, 0, 0, 0);
  // The layout table's order, not the project file's.
  std::vector<const TOptionControl*> ordered;
  for (const TOptionControl& bound : bindings.Controls()) ordered.push_back(&bound);
  // Controls whose keys give equal positions keep the bindings' own order.
  std::stable_sort(ordered.begin(), ordered.end(), [](const TOptionControl* a, const TOptionControl* b) {
    return OptionPlacementOrder(a->Placement.Key) < OptionPlacementOrder(b->Placement.Key);
  });
  for (const TOptionControl* control : ordered) {
    const TOptionControl& bound = *control;
    const TOptionPlacement& placement = bound.Placement;
    if (placement.Page == TOptionPage::ScanPanel) {
      panel_layout->addWidget(bound.Control);
      bound.Control->setVisible(!placement.Hidden);
      continue;
    }
    QGroupBox* group = Group(placement.Page, placement.Group);
    auto* form = static_cast<QFormLayout*>(group->layout());
    // A check box shows its own text, so it takes a whole row with no label.
    if (qobject_cast<QCheckBox*>(bound.Control) != nullptr) {
      form->addRow(bound.Control);
    } else {
      auto* label = new QLabel(Text(placement.Caption));
      // The label's buddy lets its mnemonic move focus to the field.
      label->setObjectName("lbl" + bound.Control->objectName());
      label->setBuddy(bound.Control);
      form->addRow(label, WithAidButtons(bound.Control, placement.Key, label->text()));
    }
    // The groups of hidden options are not shown in this program.
    if (placement.Hidden) group->setProperty("velmoraHidden", true);
  }
  panel_layout->addStretch(1);
  for (const auto& [page, group] : groups_) {
    if (group->property("velmoraHidden").toBool()) group->hide();
  }
}

QWidget* TOptionPages::WithAidButtons(QWidget* control, std::string_view key, const QString& caption) {
  const bool browse = BrowseKindOf(key).has_value();
  const bool pick = PickListOf(key).has_value();
  const bool edit = key == "Scanner.SpellCheckDicts";
  if (!browse && !pick && !edit) return control;
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control, 1);
  // A screen reader says what a bare "..." or "Pick" is for.
  const QString subject = QString(caption).remove('&').remove(QRegularExpression("\\s*:\\s*$"));
  auto add_button = [layout, control, &subject](const char* prefix, const char* text, const char* purpose) {
    auto* button = new QToolButton;
    button->setObjectName(prefix + control->objectName());
    button->setText(text);
    button->setAccessibleName(QString(purpose) + ": " + subject);
    button->setToolTip(button->accessibleName());
    layout->addWidget(button);
    return button;
  };
  // Buttons are stored by key for BrowseButton and PickButton; emplace keeps the first button if a
  // key repeats.
  if (browse) browse_buttons_.emplace(std::string(key), add_button("btnBrowse", "...", "Browse"));
  if (pick) {
    QToolButton* button = add_button("btnPick", "Pick \u25BE", "Pick a value");
    // InstantPopup opens the button's menu on any click.
    button->setPopupMode(QToolButton::InstantPopup);
    // The caption carries the arrow; the style's indicator would cover the text.
    button->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
    pick_buttons_.emplace(std::string(key), button);
  }
  if (edit) {
    dictionary_edit_ = add_button("btnEdit", "Edit", "Edit");
    dictionary_edit_->setToolTip("\"Edit\" button is only enabled for \"xxx--custom-user.dic\" files");
  }
  return row;
}

QToolButton* TOptionPages::PickButton(std::string_view key) const {
  auto found = pick_buttons_.find(key);
  return found == pick_buttons_.end() ? nullptr : found->second;
}

QToolButton* TOptionPages::BrowseButton(std::string_view key) const {
  auto found = browse_buttons_.find(key);
  return found == browse_buttons_.end() ? nullptr : found->second;
}

// Groups are matched by page and title, so the same caption on two pages gives two groups.
QGroupBox* TOptionPages::Group(TOptionPage page, std::string_view caption) {
  for (const auto& [owner, group] : groups_) {
    if (owner == page && group->title() == Text(caption)) return group;
  }
  auto* group = new QGroupBox(Text(caption));
  // The running group count makes each name unique across pages.
  group->setObjectName(QString("gb%1_%2").arg(Text(OptionPageInfo(page).Name)).arg(groups_.size()));
  auto* form = new QFormLayout(group);
  // Captions are long: each stands above its field, which gets the full width.
  form->setRowWrapPolicy(QFormLayout::WrapAllRows);
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  auto* layout = static_cast<QVBoxLayout*>(pages_.at(page)->layout());
  // count() - 1 is the constructor's stretch.
  layout->insertWidget(layout->count() - 1, group);  // before the closing stretch
  groups_.emplace_back(page, group);
  if (OptionGroupAdvancedOnly(caption)) advanced_groups_.push_back(group);
  return group;
}

void TOptionPages::SetEasyMode(bool easy) {
  easy_ = easy;
  // Hiding the active tab makes the tab widget pick a neighbour; remember it first.
  const int active = tabs_->currentIndex();
  bool active_hidden = false;
  for (const TOptionPageInfo& info : OptionPages()) {
    const int index = tabs_->indexOf(page_tabs_.at(info.Page));
    const bool hide = easy && info.AdvancedOnly;
    active_hidden = active_hidden || (hide && index == active);
    tabs_->setTabVisible(index, !hide);
  }
  scan_panel_->setVisible(!easy);
  for (QGroupBox* group : advanced_groups_) group->setVisible(!easy);
  if (active_hidden) tabs_->setCurrentWidget(page_tabs_.at(TOptionPage::Paths));
}

QWidget* TOptionPages::Page(TOptionPage page) const {
  // Returns the scroll area that forms the tab, not the inner page; at() throws for the scan
  // panel, which has no tab.
  return page_tabs_.at(page);
}

}  // namespace velmora
