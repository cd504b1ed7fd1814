#pragma once

// The update check window: the maker's version history page in the browser view, the
// check interval, and buttons that open the page in an external browser. On its first
// showing it loads the page and refuses to close until the page has loaded or 7,500 ms
// have passed; then it notes the time of the check. Closing keeps the interval.

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <ctime>
#include <functional>
#include <string>

#include "project/program_options.h"
#include "ui/web_view.h"
#include "ui/window_texts.h"

class QHBoxLayout;
class QStatusBar;
class QToolBar;

namespace velmora {

class TkxlgLanguageController;

class TkxFormCheckUpdates : public QWidget {
 public:
  static constexpr int kFirstLoadLimitMs = 7500;

  // `options` must outlive the window; it gets the interval and the time of the check.
  TkxFormCheckUpdates(TkxSharedProgramOptions& options, TkxlgLanguageController& language, QWidget* parent = nullptr);

  bool Loading() const { return loading_; }
  TkxWebView* View() const { return view_; }
  // Starts an external browser; replaced by the tests.
  std::function<void(const std::string& program, const std::string& address)> StartBrowser;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FirstLoad();
  void FirstLoadEnded();
  void btnNavClick();
  void NewAddress(const QUrl& url);
  void EnableHistoryButtons();
  QToolButton* AddButton(const char* name, const QString& caption);
  void AddBrowserButtons(QToolBar& tool_bar);
  QHBoxLayout* BuildFooter();
  QStatusBar* BuildStatusBar(TkxlgLanguageController& language);

  TkxSharedProgramOptions& options_;
  TWindowTexts texts_;
  TkxWebView* view_ = nullptr;
  QComboBox* address_box_ = nullptr;
  QToolButton* prior_ = nullptr;
  QToolButton* next_ = nullptr;
  QSpinBox* days_ = nullptr;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTimer first_load_limit_;
  bool activated_ = false;
  bool loading_ = false;
};

}  // namespace velmora
