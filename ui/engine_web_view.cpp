#include "ui/engine_web_view.h"

#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineSettings>

#include "ui/web_engine_module.h"

namespace velmora {

TkxEngineWebView::TkxEngineWebView(QWidget* parent) : TkxWebView(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new QWebEngineView(this);
  view_->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
  layout->addWidget(view_);
  // Loads the page starts itself (links, redirects, scripts) report as well.
  connect(view_, &QWebEngineView::loadStarted, this, [this] {
    if (!Loading()) LoadStarted(view_->url());
  });
  connect(view_, &QWebEngineView::loadProgress, this, [this](int percent) {
    if (Loading() && percent > 0) LoadProgress(percent);
  });
  // A load of the address already shown changes no address, yet the page lists it again.
  connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    AddressChanged(view_->url());
    LoadEnded(ok);
  });
  connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) { AddressChanged(url); });
  connect(view_->page(), &QWebEnginePage::linkHovered, this, [this](const QString& link) {
    if (OnStatusText) OnStatusText(link);
  });
}

TkxEngineWebView::~TkxEngineWebView() {
  // The page ends its load while it goes; the window that handles the reports may be
  // gone already.
  disconnect(view_, nullptr, this, nullptr);
  disconnect(view_->page(), nullptr, this, nullptr);
}

void TkxEngineWebView::Navigate(const QUrl& url) {
  // A jump within the shown page starts no load and so ends none.
  const bool same_page =
      url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == view_->url().adjusted(QUrl::RemoveFragment);
  if (!same_page && !Loading()) LoadStarted(url);
  view_->load(url);
}

bool TkxEngineWebView::CanGoBack() const {
  return view_->history()->canGoBack();
}

bool TkxEngineWebView::CanGoForward() const {
  return view_->history()->canGoForward();
}

}  // namespace velmora

velmora::TkxWebView* VelmoraMakeEngineWebView(QWidget* parent) {
  return new velmora::TkxEngineWebView(parent);
}
