#pragma once

// The "View website" page: browses the saved copy of the site inside the window, with
// an address list of the places visited, a "Go" button and buttons that hand the
// address to an external browser.

#include <QWidget>
#include <functional>
#include <string>

#include "ui/web_view.h"

class QComboBox;

namespace velmora {

class TWebsiteViewPage : public QWidget {
 public:
  explicit TWebsiteViewPage(QWidget* parent = nullptr);

  // The page became active: the address list empties and the view shows the save
  // folder's "index.html", or the folder itself when there is none.
  void Activate(const std::string& save_folder);
  // Shows `address` (a file URL, a local path or another address); empty clears the view.
  void Navigate(const QString& address);

  QComboBox* AddressBox() const { return address_; }
  TkxWebView* View() const { return view_; }
  // The status bar's text and progress bar.
  std::function<void(const QString&)> StatusText;
  std::function<void(int maximum, int position)> Progress;

 private:
  void LocationChanged(const QUrl& url);

  QComboBox* address_ = nullptr;
  TkxWebView* view_ = nullptr;
};

}  // namespace velmora
