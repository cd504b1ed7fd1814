/*
 * Builds the page: an editable address box, a Go button, one button per external browser, and the
 * web view. Go, Return and choosing an entry all navigate through TypedAddress. Each address the
 * view reports is selected in the box, and added first if it is new, so the box works as a
 * history. Status and progress pass on to the page's handlers when they are set.
 */
#include "ui/website_view_page.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/external_browsers.h"

namespace velmora {

TWebsiteViewPage::TWebsiteViewPage(QWidget* parent) : QWidget(parent) {
  setObjectName("tsViewWebsite");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  address_ = new QComboBox;
  address_->setObjectName("cbViewWebsiteAddress");
  address_->setEditable(true);
  // Typed text is never added to the list; only addresses the view reports are.
  address_->setInsertPolicy(QComboBox::NoInsert);
  auto* go = new QPushButton("Go");
  go->setObjectName("btnViewWebsiteGo");
  bar->addWidget(address_, 1);
  bar->addWidget(go);
  for (const TExternalBrowser& browser : ExternalBrowsers()) {
    auto* button = new QPushButton(browser.Caption);
    button->setObjectName(browser.Button);
    // A browser's button stays hidden when it has no program.
    button->setVisible(!browser.Program.isEmpty());
    connect(button, &QPushButton::clicked, this,
            [this, program = browser.Program] { OpenInBrowser(program, address_->currentText().trimmed()); });
    bar->addWidget(button);
  }
  layout->addLayout(bar);
  view_ = MakeWebView();
  view_->setObjectName("wbViewWebsite");
  layout->addWidget(view_, 1);
  connect(go, &QPushButton::clicked, this, [this] { Navigate(address_->currentText()); });
  connect(address_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Navigate(address_->currentText()); });
  connect(address_, &QComboBox::activated, this, [this] { Navigate(address_->currentText()); });
  view_->OnNewAddress = [this](const QUrl& url) { LocationChanged(url); };
  view_->OnStatusText = [this](const QString& text) {
    if (StatusText) StatusText(text);
  };
  view_->OnProgress = [this](int maximum, int position) {
    if (Progress) Progress(maximum, position);
  };
}

void TWebsiteViewPage::Activate(const std::string& save_folder) {
  address_->clear();
  const QString folder = QString::fromStdString(save_folder);
  const QString index = QDir(folder).filePath("index.html");
  // The saved folder's index.html is preferred when it exists; an empty folder becomes about:blank
  // through TypedAddress.
  Navigate(folder.isEmpty() || !QFileInfo::exists(index) ? folder : index);
}

void TWebsiteViewPage::Navigate(const QString& address) {
  view_->Navigate(TypedAddress(address));
}

void TWebsiteViewPage::LocationChanged(const QUrl& url) {
  const QString location = url.toString();
  // An exact text match reuses an existing entry instead of adding a duplicate.
  int entry = address_->findText(location);
  if (entry < 0) {
    address_->addItem(location);
    entry = address_->count() - 1;
  }
  address_->setCurrentIndex(entry);
}

}  // namespace velmora
