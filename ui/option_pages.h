#pragma once

// The scan-option pages: one tab per option page, each holding its options' controls
// in group boxes, laid out from the option layout table. Easy mode hides the advanced
// pages, the resume panel and the two advanced groups of the "Paths" page.

#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "ui/option_bindings.h"

namespace velmora {

class TOptionPages {
 public:
  // Places every control of `bindings` on `tabs` (pages in table order, before any tab
  // already there) or on `scan_panel` (the resume check boxes).
  TOptionPages(const TOptionBindings& bindings, QTabWidget* tabs, QWidget* scan_panel);

  // `ALI_View_ToggleConfEasy`: shows or hides the advanced parts; selects the "Paths"
  // page when the active page was hidden.
  void SetEasyMode(bool easy);
  bool EasyMode() const { return easy_; }

  QWidget* Page(TOptionPage page) const;
  // The aid buttons beside a field: browse (browse_buttons.h), pick list (pick_lists.h)
  // and the dictionary edit button; null when the field has none.
  QToolButton* BrowseButton(std::string_view key) const;
  QToolButton* PickButton(std::string_view key) const;
  QToolButton* DictionaryEditButton() const { return dictionary_edit_; }

 private:
  QGroupBox* Group(TOptionPage page, std::string_view caption);
  // The control, or a row of the control and its aid buttons.
  QWidget* WithAidButtons(QWidget* control, std::string_view key, const QString& caption);

  QTabWidget* tabs_;
  QWidget* scan_panel_;
  std::map<TOptionPage, QWidget*> pages_;      // the page widget inside its scroll area
  std::map<TOptionPage, QWidget*> page_tabs_;  // the tab (scroll area)
  std::vector<std::pair<TOptionPage, QGroupBox*>> groups_;
  std::vector<QGroupBox*> advanced_groups_;
  std::map<std::string, QToolButton*, std::less<>> browse_buttons_;
  std::map<std::string, QToolButton*, std::less<>> pick_buttons_;
  QToolButton* dictionary_edit_ = nullptr;
  bool easy_ = false;
};

}  // namespace velmora
