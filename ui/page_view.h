#pragma once

// The embedded browser view of the auxiliary windows: a text browser that loads web
// pages itself (on a thread of its own, redirects followed) and keeps a back and forward
// history. It reports what a browser control reports: progress, status texts, each new
// address, and the end of a load.

#include <QTextBrowser>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace velmora {

class TkxPageView : public QTextBrowser {
 public:
  explicit TkxPageView(QWidget* parent = nullptr);
  ~TkxPageView() override;

  // Loads `address`: "about:blank" (or empty) shows an empty page.
  void Navigate(const QString& address);
  void GoBack();
  void GoForward();
  void Reload();
  // Ends a load under way; what the view shows stays.
  void Stop();

  bool CanGoBack() const { return index_ > 0; }
  bool CanGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
  bool Loading() const { return loading_; }
  QString Address() const { return index_ >= 0 ? history_[static_cast<std::size_t>(index_)] : QString(); }

  std::function<void(int maximum, int position)> OnProgress;
  std::function<void(const QString& text)> OnStatusText;
  std::function<void(const QString& address)> OnNewAddress;
  std::function<void()> OnLoaded;

 private:
  void Load(const QString& address);
  void Show(const QString& address, const QString& html, const QString& status);
  void Progress(int position);

  std::vector<QString> history_;
  int index_ = -1;
  bool loading_ = false;
  // Each load has its own abort flag, so a finished thread of an older load is ignored.
  std::shared_ptr<std::atomic<bool>> abort_;
  std::thread loader_;
};

}  // namespace velmora
