#pragma once

// The browser view of the Qt WebEngine module: a Chromium page view. It keeps no disk
// profile (the default profile is off the record) and fetches no page icons, which no
// page shows.

#include <QWebEngineView>

#include "ui/web_view.h"

namespace velmora {

class TkxEngineWebView : public TkxWebView {
 public:
  explicit TkxEngineWebView(QWidget* parent = nullptr);
  ~TkxEngineWebView() override;

  void Navigate(const QUrl& url) override;
  void GoBack() override { view_->back(); }
  void GoForward() override { view_->forward(); }
  void Reload() override { view_->reload(); }
  void Stop() override { view_->stop(); }

  bool CanGoBack() const override;
  bool CanGoForward() const override;
  QUrl Address() const override { return view_->url(); }
  QString Title() const override { return view_->title(); }

 private:
  QWebEngineView* view_ = nullptr;
};

}  // namespace velmora
