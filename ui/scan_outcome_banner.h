#pragma once

// The strip above the window's pages that says how the last scan ended: done, stopped
// or failed, the response codes of its addresses, the files of its saved copy, and the
// buttons that lead on ("Open copy", "Show in folder", "Broken links"). It stays until
// the next scan starts or it is closed.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

#include "ui/scan_outcome.h"

namespace velmora {

class TkxlgLanguageController;

class TScanOutcomeBanner : public QFrame {
 public:
  explicit TScanOutcomeBanner(TkxlgLanguageController& language, QWidget* parent = nullptr);

  // Opens a file address or folder with the desktop (desktop_open.h by default).
  std::function<bool(const std::string& target)> Open;
  // "Broken links".
  std::function<void()> ShowBrokenLinks;

  void ShowOutcome(const TScanOutcome& outcome);
  // A scan that did not start, and why.
  void ShowRefusal(const QString& reason);

  QLabel* Headline() const { return headline_; }
  QLabel* Details() const { return details_; }
  QPushButton* OpenCopyButton() const { return open_copy_; }
  QPushButton* ShowFolderButton() const { return show_folder_; }
  QPushButton* BrokenLinksButton() const { return broken_links_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TScanOutcomeKind kind_ = TScanOutcomeKind::Done;
  TkxlgLanguageController& language_;
  QLabel* headline_;
  QLabel* details_;
  QPushButton* open_copy_;
  QPushButton* show_folder_;
  QPushButton* broken_links_;
  std::string copy_folder_;
};

}  // namespace velmora
