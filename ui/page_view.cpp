/*
 * Shows web pages in a text browser with its own history list. Every navigation goes through Load,
 * which stops the previous load, shows non-HTTP addresses at once, and fetches HTTP pages on a
 * thread that follows redirects. Show runs on the GUI thread, sets the HTML, corrects the history
 * entry and reports through the On callbacks. Stop sets a shared abort flag so that a stale result
 * is not shown.
 */
#include "ui/page_view.h"

#include <QMetaObject>
#include <QUrl>

#include "crawler/fetch/http_login.h"
#include "project/project_options.h"

namespace velmora {

namespace {

// The loop makes at most six requests: the first one and five redirects.
constexpr int kMostRedirects = 5;

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string LocationOf(const TkxNameValueList& headers) {
  for (const auto& [name, value] : headers) {
    if (QString::fromStdString(name).compare("Location", Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

}  // namespace

TkxPageView::TkxPageView(QWidget* parent) : QTextBrowser(parent) {
  // The browser does not follow links; anchorClicked resolves each link against the current
  // address and passes it to Navigate.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& link) { Navigate(QUrl(Address()).resolved(link).toString()); });
}

TkxPageView::~TkxPageView() {
  Stop();
}

void TkxPageView::Navigate(const QString& address) {
  const QString target = address.trimmed().isEmpty() ? QStringLiteral("about:blank") : address.trimmed();
  // Navigating after going back drops the forward entries.
  if (index_ + 1 < static_cast<int>(history_.size())) history_.resize(static_cast<std::size_t>(index_ + 1));
  history_.push_back(target);
  index_ = static_cast<int>(history_.size()) - 1;
  Load(target);
}

void TkxPageView::GoBack() {
  if (!CanGoBack()) return;
  --index_;
  Load(Address());
}

void TkxPageView::GoForward() {
  if (!CanGoForward()) return;
  ++index_;
  Load(Address());
}

void TkxPageView::Reload() {
  if (index_ >= 0) Load(Address());
}

void TkxPageView::Stop() {
  // The flag is set before the join, so a result that the loader already queued is dropped.
  if (abort_) abort_->store(true);
  if (loader_.joinable()) loader_.join();
  if (loading_) {
    loading_ = false;
    Progress(0);
  }
}

void TkxPageView::Progress(int position) {
  if (OnProgress) OnProgress(100, position);
}

void TkxPageView::Show(const QString& address, const QString& html, const QString& status) {
  if (loader_.joinable()) loader_.join();
  loading_ = false;
  setHtml(html);
  // After redirects, the final address replaces the history entry that started the load.
  if (address != Address() && index_ >= 0) history_[static_cast<std::size_t>(index_)] = address;
  Progress(0);
  if (OnStatusText) OnStatusText(status);
  if (OnNewAddress && address != QStringLiteral("about:blank")) OnNewAddress(address);
  if (OnLoaded) OnLoaded();
}

void TkxPageView::Load(const QString& address) {
  Stop();
  const QUrl url(address);
  // Local files load through QTextBrowser; any other non-HTTP scheme shows an empty page.
  if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")) {
    if (url.isLocalFile()) {
      setSource(url);
      Show(address, toHtml(), QString());
    } else {
      Show(address, QString(), QString());
    }
    return;
  }
  loading_ = true;
  Progress(10);
  if (OnStatusText) OnStatusText(address);
  abort_ = std::make_shared<std::atomic<bool>>(false);
  // The view joins this thread before it goes, so it outlives the thread.
  loader_ = std::thread([view = this, abort = abort_, start = address.toStdString()] {
    std::string current = start;
    TkxFormPostResult page;
    for (int hop = 0; hop <= kMostRedirects; ++hop) {
      page = RequestText("GET", current, {}, {}, DefaultUserAgentText(), [&abort] { return abort->load(); });
      const std::string location = LocationOf(page.Headers);
      // A redirect without a Location header ends the loop with that response.
      if (!IsRedirect(page.Status) || location.empty()) break;
      current = QUrl(QString::fromStdString(current))
                    .resolved(QUrl(QString::fromStdString(location)))
                    .toString()
                    .toStdString();
    }
    if (abort->load()) return;
    QString status = QStringLiteral("Done");
    if (page.Status == 0) {
      status = QStringLiteral("The page could not be loaded");
    } else if (page.Status < 200 || page.Status > 299) {
      status = QStringLiteral("HTTP ") + QString::number(page.Status);
    }
    QMetaObject::invokeMethod(
        view,
        [view, abort, final_address = QString::fromStdString(current), html = QString::fromStdString(page.Text),
         status] {
          // Checked again on the GUI thread, because Stop may run after the call was queued.
          if (!abort->load()) view->Show(final_address, html, status);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace velmora
