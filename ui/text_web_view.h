#pragma once

// The browser view of a build without Qt WebEngine: a text browser that loads web pages
// itself (on a thread of its own, redirects followed), lists folders as pages of links,
// and keeps a back and forward history.

#include <QTextBrowser>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ui/web_view.h"

namespace velmora {

class TkxTextWebView : public TkxWebView {
 public:
  explicit TkxTextWebView(QWidget* parent = nullptr);
  ~TkxTextWebView() override;

  void Navigate(const QUrl& url) override;
  void GoBack() override;
  void GoForward() override;
  void Reload() override;
  void Stop() override;

  bool CanGoBack() const override { return index_ > 0; }
  bool CanGoForward() const override { return index_ + 1 < static_cast<int>(history_.size()); }
  QUrl Address() const override { return index_ >= 0 ? history_[static_cast<std::size_t>(index_)] : QUrl(); }
  QString Title() const override { return browser_->documentTitle(); }

 private:
  void Load(const QUrl& url);
  void LoadLocal(const QUrl& url);
  void ShowFolder(const QString& path);
  void Show(const QUrl& url, const QString& html, int status);

  QTextBrowser* browser_ = nullptr;
  std::vector<QUrl> history_;
  int index_ = -1;
  // Each load has its own abort flag, so a finished thread of an older load is ignored.
  std::shared_ptr<std::atomic<bool>> abort_;
  std::thread loader_;
};

}  // namespace velmora
