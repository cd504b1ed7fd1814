#pragma once

// A list option: an editable drop-down box with an add and a remove button. The entries
// are the list's items; at most one is selected (the box's current index).

#include <QComboBox>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

namespace velmora {

// The enabled rules of the two buttons, over the box's text and its selected entry
// (`selected` -1 when none).
bool ListAddEnabled(const QString& text, int selected, const QStringList& entries);
bool ListRemoveEnabled(const QString& text, int selected);

class TListOptionBox : public QWidget {
 public:
  // `deselect_on_typing`: typing a text that is no entry deselects the list (the text
  // and the caret stay), as the start path, alias, session variable, index file and
  // request header boxes do.
  TListOptionBox(const QString& name, bool deselect_on_typing, QWidget* parent = nullptr);

  std::vector<std::string> Items() const;
  // Replaces the entries and selects the first one.
  void SetItems(const std::vector<std::string>& items);

  // `btnScannerPathAddClick`: appends the text as a new entry and selects it.
  void Add();
  // `btnScannerPathRemoveClick`: deletes the selected entry, then selects the entry now
  // at its position (or the last one); an emptied list clears the text.
  void Remove();
  // Sets the add and remove buttons' enabled state from the rules above.
  void RefreshButtons();

  QComboBox* Box() const { return box_; }
  QToolButton* AddButton() const { return add_; }
  QToolButton* RemoveButton() const { return remove_; }

 private:
  void Typed(const QString& text);

  QComboBox* box_;
  QToolButton* add_;
  QToolButton* remove_;
  bool deselect_on_typing_;
};

}  // namespace velmora
