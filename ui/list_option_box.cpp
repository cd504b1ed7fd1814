/*
 * Builds the list option widget and keeps its two buttons in step with the box. The free functions
 * hold the enable rules. Every path that changes the text, the selection or the entries (typing,
 * the buttons, SetItems) ends by applying those rules through RefreshButtons. Typed is the one
 * place that can drop the selection while keeping the typed text and caret.
 */
#include "ui/list_option_box.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace velmora {

// Example with entries {"a","b"}: selected 1 with text "b" gives false, and text "c" gives true.
// Only the selected entry is compared, so text "a" with "b" selected also gives true. An index
// outside the list counts as no selection.
bool ListAddEnabled(const QString& text, int selected, const QStringList& entries) {
  if (text.isEmpty()) return false;
  return selected < 0 || selected >= entries.size() || text != entries[selected];
}

// Removing acts on the selected entry, so it needs a selection; an empty text disables it too.
bool ListRemoveEnabled(const QString& text, int selected) {
  return selected >= 0 && !text.isEmpty();
}

TListOptionBox::TListOptionBox(const QString& name, bool deselect_on_typing, QWidget* parent)
    : QWidget(parent),
      box_(new QComboBox(this)),
      add_(new QToolButton(this)),
      remove_(new QToolButton(this)),
      deselect_on_typing_(deselect_on_typing) {
  setObjectName(name);
  box_->setObjectName(name + "Box");
  box_->setEditable(true);
  // Entries are added by the button only, never by Enter.
  box_->setInsertPolicy(QComboBox::NoInsert);
  box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box_->setMinimumContentsLength(24);
  add_->setObjectName(name + "Add");
  add_->setText("+");
  add_->setToolTip("Add");
  add_->setAccessibleName("Add to the list");
  remove_->setObjectName(name + "Remove");
  remove_->setText("-");
  remove_->setToolTip("Remove");
  remove_->setAccessibleName("Remove from the list");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box_, 1);
  layout->addWidget(add_);
  layout->addWidget(remove_);
  connect(add_, &QToolButton::clicked, this, [this] { Add(); });
  connect(remove_, &QToolButton::clicked, this, [this] { Remove(); });
  // textEdited fires for typing only, not for setEditText, so the text changes made in code by
  // Typed and SetItems do not run Typed again.
  connect(box_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
  connect(box_, &QComboBox::editTextChanged, this, [this] { RefreshButtons(); });
  connect(box_, &QComboBox::currentIndexChanged, this, [this] { RefreshButtons(); });
  RefreshButtons();
}

std::vector<std::string> TListOptionBox::Items() const {
  std::vector<std::string> items;
  items.reserve(box_->count());
  for (int i = 0; i < box_->count(); ++i) items.push_back(box_->itemText(i).toStdString());
  return items;
}

void TListOptionBox::SetItems(const std::vector<std::string>& items) {
  box_->clear();
  for (const std::string& item : items) box_->addItem(QString::fromStdString(item));
  // An emptied list selects nothing; the edit text is then cleared so the box shows no text
  // without an entry behind it.
  box_->setCurrentIndex(items.empty() ? -1 : 0);
  if (items.empty()) box_->setEditText({});
  RefreshButtons();
}

void TListOptionBox::Add() {
  QStringList entries;
  for (int i = 0; i < box_->count(); ++i) entries << box_->itemText(i);
  const QString text = box_->currentText();
  // Checked again because Add is public and can run without the button; an empty text or a text
  // equal to the selected entry is then ignored.
  if (!ListAddEnabled(text, box_->currentIndex(), entries)) return;
  box_->addItem(text);
  // Selecting the new entry makes text and selection agree, which disables add until the text
  // changes again.
  box_->setCurrentIndex(box_->count() - 1);
}

void TListOptionBox::Remove() {
  const int selected = box_->currentIndex();
  if (!ListRemoveEnabled(box_->currentText(), selected)) return;
  box_->removeItem(selected);
  if (box_->count() == 0) {
    box_->setCurrentIndex(-1);
    box_->setEditText({});
  } else {
    // Example: with three entries, removing index 2 leaves two and selects index 1, the new last.
    // Removing index 0 selects the former second entry, now at 0.
    box_->setCurrentIndex(std::min(selected, box_->count() - 1));
  }
  RefreshButtons();
}

void TListOptionBox::RefreshButtons() {
  QStringList entries;
  for (int i = 0; i < box_->count(); ++i) entries << box_->itemText(i);
  add_->setEnabled(ListAddEnabled(box_->currentText(), box_->currentIndex(), entries));
  remove_->setEnabled(ListRemoveEnabled(box_->currentText(), box_->currentIndex()));
}

void TListOptionBox::Typed(const QString& text) {
  const int selected = box_->currentIndex();
  // Nothing to deselect when the option is off, nothing is selected, or the typed text still
  // equals the selected entry.
  if (!deselect_on_typing_ || selected < 0 || box_->itemText(selected) == text) {
    RefreshButtons();
    return;
  }
  QLineEdit* edit = box_->lineEdit();
  const int caret = edit->cursorPosition();
  {
    // Setting the index to -1 can replace the edit text, so the typed text is set again. The
    // blocker keeps the box's index and text signals from running RefreshButtons in between, which
    // is why it is called once at the end.
    const QSignalBlocker quiet(box_);
    box_->setCurrentIndex(-1);
    box_->setEditText(text);
  }
  // Setting the text moves the caret, so the position saved before is put back; typing in the
  // middle of the text keeps its place.
  edit->setCursorPosition(caret);
  RefreshButtons();
}

}  // namespace velmora
