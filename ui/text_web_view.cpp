/*
 * Implements the browser view with a QTextBrowser and a history of addresses plus a current index.
 * Navigate drops the forward entries and appends, while back, forward and reload only move the
 * index and call Load. Each Load first stops and joins the previous load. Local paths are shown at
 * once, other schemes are cleared, and http and https pages are fetched on a worker thread that
 * follows redirects and polls a per-load abort flag. The result is queued back to the view's
 * thread, where Show joins the worker, shows the page and records the final address.
 */
#include "ui/text_web_view.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QVBoxLayout>

#include "crawler/fetch/http_login.h"
#include "project/project_options.h"

namespace velmora {

namespace {

// The loop makes up to six requests, the first plus five redirects; the sixth response is kept
// even if it is another redirect.
constexpr int kMostRedirects = 5;

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Header names are compared case-insensitively; the first Location wins, and an empty string means
// none.
std::string LocationOf(const TkxNameValueList& headers) {
  for (const auto& [name, value] : headers) {
    if (QString::fromStdString(name).compare("Location", Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

}  // namespace

TkxTextWebView::TkxTextWebView(QWidget* parent) : TkxWebView(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  browser_ = new QTextBrowser(this);
  // Link clicks go through Navigate, so they enter this view's history instead of QTextBrowser's
  // own.
  browser_->setOpenLinks(false);
  layout->addWidget(browser_);
  connect(browser_, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { Navigate(Address().resolved(link)); });
  connect(browser_, &QTextBrowser::highlighted, this, [this](const QUrl& link) {
    if (OnStatusText) OnStatusText(link.toString());
  });
}

TkxTextWebView::~TkxTextWebView() {
  // Only the thread ends here: the window that handles the reports may be gone already.
  if (abort_) abort_->store(true);
  if (loader_.joinable()) loader_.join();
}

void TkxTextWebView::Navigate(const QUrl& url) {
  // Navigating after going back drops the forward entries: with [A, B, C] at index 0, Navigate(D)
  // leaves [A, D] at index 1.
  if (index_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back(url);
  index_ = static_cast<int>(history_.size()) - 1;
  Load(url);
}

void TkxTextWebView::GoBack() {
  if (!CanGoBack()) return;
  --index_;
  Load(Address());
}

void TkxTextWebView::GoForward() {
  if (!CanGoForward()) return;
  ++index_;
  Load(Address());
}

void TkxTextWebView::Reload() {
  if (index_ >= 0) Load(Address());
}

void TkxTextWebView::Stop() {
  // Only the current load's flag is set; threads of older loads were already joined.
  if (abort_) abort_->store(true);
  if (loader_.joinable()) loader_.join();
  if (Loading()) LoadEnded(false);
}

void TkxTextWebView::Load(const QUrl& url) {
  // The previous thread must be joined first, because assigning to a std::thread that is still
  // joinable terminates the program.
  Stop();
  if (url.isLocalFile()) {
    LoadLocal(url);
    return;
  }
  if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
    browser_->clear();
    // Only about:blank counts as a successful load among the other schemes; the view is emptied
    // either way.
    LoadEnded(url == QUrl(QStringLiteral("about:blank")));
    return;
  }
  LoadStarted(url);
  // A fresh flag per load; an older thread keeps its own set flag, so its queued result is dropped
  // by the check inside the posted call.
  abort_ = std::make_shared<std::atomic<bool>>(false);
  // The view joins this thread before it goes, so it outlives the thread.
  loader_ = std::thread([view = this, abort = abort_, start = url.toString().toStdString()] {
    std::string current = start;
    TkxFormPostResult page;
    for (int hop = 0; hop <= kMostRedirects; ++hop) {
      // The cancel callback lets RequestText stop when the flag is set.
      page = RequestText("GET", current, {}, {}, DefaultUserAgentText(), [&abort] { return abort->load(); });
      const std::string location = LocationOf(page.Headers);
      if (!IsRedirect(page.Status) || location.empty()) break;
      // A relative Location is resolved against the address that answered.
      current = QUrl(QString::fromStdString(current))
                    .resolved(QUrl(QString::fromStdString(location)))
                    .toString()
                    .toStdString();
    }
    // An aborted load posts nothing, so the view is never touched after Stop.
    if (abort->load()) return;
    // Queued, so Show runs on the view's own thread instead of the worker.
    QMetaObject::invokeMethod(
        view,
        [view, abort, final_url = QUrl(QString::fromStdString(current)), html = QString::fromStdString(page.Text),
         status = page.Status] {
          if (!abort->load()) view->Show(final_url, html, status);
        },
        Qt::QueuedConnection);
  });
}

void TkxTextWebView::LoadLocal(const QUrl& url) {
  LoadStarted(url);
  const QFileInfo file(url.toLocalFile());
  if (file.isDir()) {
    // A folder's address ends in "/", as a browser shows it.
    history_[static_cast<std::size_t>(index_)] = QUrl::fromLocalFile(file.absoluteFilePath() + '/');
    ShowFolder(file.absoluteFilePath());
  } else if (file.isFile()) {
    browser_->setSource(url);
  } else {
    browser_->clear();
  }
  AddressChanged(Address());
  // The load succeeds exactly when the path exists; a missing path leaves an empty view.
  LoadEnded(file.exists());
}

void TkxTextWebView::ShowFolder(const QString& path) {
  // The text view cannot list a folder itself: it gets a page of links to the entries.
  QString html =
      "<html><head><title>" + path.toHtmlEscaped() + "/</title></head><body><h3>" + path.toHtmlEscaped() + "/</h3><ul>";
  for (const QFileInfo& entry :
       QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name)) {
    // Entries become escaped file links, folders first and then by name; folder names get a
    // trailing "/".
    html += "<li><a href=\"" + QUrl::fromLocalFile(entry.absoluteFilePath()).toString().toHtmlEscaped() + "\">" +
            entry.fileName().toHtmlEscaped() + (entry.isDir() ? "/" : "") + "</a></li>";
  }
  browser_->setHtml(html + "</ul></body></html>");
}

void TkxTextWebView::Show(const QUrl& url, const QString& html, int status) {
  // The worker has already posted its result, so this join only waits for it to finish.
  if (loader_.joinable()) loader_.join();
  browser_->setHtml(html);
  // Records the address reached after redirects in place of the one requested.
  if (index_ >= 0) history_[static_cast<std::size_t>(index_)] = url;
  AddressChanged(url);
  // Status 0 is reported as a failed load; any other status is loaded, with an "HTTP <code>" note
  // when it is outside 200 to 299.
  if (status == 0) {
    LoadEnded(false);
  } else {
    LoadEnded(true, status >= 200 && status <= 299 ? QString() : QStringLiteral("HTTP ") + QString::number(status));
  }
}

}  // namespace velmora
