#include "ui/website_view_page.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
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
  address_->setInsertPolicy(QComboBox::NoInsert);
  auto* go = new QPushButton("Go");
  go->setObjectName("btnViewWebsiteGo");
  bar->addWidget(address_, 1);
  bar->addWidget(go);
  for (const TExternalBrowser& browser : ExternalBrowsers()) {
    auto* button = new QPushButton(browser.Caption);
    button->setObjectName(browser.Button);
    button->setVisible(!browser.Program.isEmpty());
    connect(button, &QPushButton::clicked, this,
            [this, program = browser.Program] { OpenInBrowser(program, address_->currentText().trimmed()); });
    bar->addWidget(button);
  }
  layout->addLayout(bar);
  browser_ = new QTextBrowser;
  browser_->setObjectName("wbViewWebsite");
  browser_->setOpenLinks(false);
  layout->addWidget(browser_, 1);
  connect(go, &QPushButton::clicked, this, [this] { Navigate(address_->currentText().trimmed()); });
  connect(address_->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { Navigate(address_->currentText().trimmed()); });
  connect(address_, &QComboBox::activated, this, [this] { Navigate(address_->currentText().trimmed()); });
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { Navigate(browser_->source().resolved(url).toString()); });
  connect(browser_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) { LocationChanged(url); });
  connect(browser_, &QTextBrowser::highlighted, this, [this](const QUrl& url) {
    if (StatusText) StatusText(url.toString());
  });
}

void TWebsiteViewPage::Activate(const std::string& save_folder) {
  address_->clear();
  const QString folder = QString::fromStdString(save_folder);
  if (folder.isEmpty()) {
    Navigate({});
    return;
  }
  const QString index = QDir(folder).filePath("index.html");
  Navigate(QFileInfo::exists(index) ? index : folder);
}

void TWebsiteViewPage::Navigate(const QString& address) {
  if (address.isEmpty()) {
    browser_->setSource({});
    browser_->clear();
    return;
  }
  const QUrl url = address.startsWith('/') ? QUrl::fromLocalFile(address) : QUrl::fromUserInput(address);
  if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir()) {
    ShowFolder(url.toLocalFile());
    LocationChanged(url);
    return;
  }
  browser_->setSource(url);
  if (StatusText) StatusText(url.toString());
}

void TWebsiteViewPage::ShowFolder(const QString& path) {
  // The text view cannot list a folder itself: it gets a page of links to the entries.
  QString html = "<h3>" + path.toHtmlEscaped() + "</h3><ul>";
  for (const QFileInfo& entry :
       QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name)) {
    html += "<li><a href=\"" + QUrl::fromLocalFile(entry.absoluteFilePath()).toString().toHtmlEscaped() + "\">" +
            entry.fileName().toHtmlEscaped() + (entry.isDir() ? "/" : "") + "</a></li>";
  }
  browser_->setHtml(html + "</ul>");
}

void TWebsiteViewPage::LocationChanged(const QUrl& url) {
  const QString location = url.toString();
  if (location.isEmpty() || location == "about:blank") return;
  int entry = address_->findText(location);
  if (entry < 0) {
    address_->addItem(location);
    entry = address_->count() - 1;
  }
  address_->setCurrentIndex(entry);
}

}  // namespace velmora
