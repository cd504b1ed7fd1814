#pragma once

// The embedded browser view of the "View website" page and the update check window.
// Qt WebEngine draws it when the build made its module and the program finds it,
// otherwise a text browser that loads web pages itself; the pages see only this
// interface. It reports what a browser control reports: progress, status texts, each
// new address, and the end of a load.

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace velmora {

class TkxWebView : public QWidget {
 public:
  using QWidget::QWidget;

  // Loads `url`; "about:blank" shows an empty page.
  virtual void Navigate(const QUrl& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Reload() = 0;
  // Ends a load under way; what the view shows stays.
  virtual void Stop() = 0;

  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual QUrl Address() const = 0;
  virtual QString Title() const = 0;
  bool Loading() const { return loading_; }

  std::function<void(int maximum, int position)> OnProgress;
  std::function<void(const QString& text)> OnStatusText;
  std::function<void(const QUrl& address)> OnNewAddress;
  std::function<void(bool ok)> OnLoaded;

 protected:
  // What an implementation reports; these keep Loading() and call the handlers.
  void LoadStarted(const QUrl& url);
  void LoadProgress(int percent);
  // An empty `status` becomes "Done", or the failure text when the load failed.
  void LoadEnded(bool ok, const QString& status = {});
  void AddressChanged(const QUrl& url);

 private:
  bool loading_ = false;
};

// The engine view when its module loads (the first call loads it), otherwise the text
// browser.
TkxWebView* MakeWebView(QWidget* parent = nullptr);

// The address typed into an address box: an absolute path is a local file, an empty
// text "about:blank", anything else is read as a browser's address bar reads it.
QUrl TypedAddress(const QString& text);

// Sets up what the engine view needs before the application object exists, when the
// program has its module.
void PrepareWebViews();

}  // namespace velmora
