/*
 * Gives the browser views their shared reporting: the protected report methods keep the loading
 * flag and call whichever handlers are set. TypedAddress turns address-box text into a URL.
 */
#include "ui/web_view.h"

namespace velmora {

void TkxWebView::LoadStarted(const QUrl& url) {
  loading_ = true;
  // A load starts at 10 of 100, so progress shows at once; the end of a load resets it to 0.
  LoadProgress(10);
  if (OnStatusText) OnStatusText(url.toString());
}

void TkxWebView::LoadProgress(int percent) {
  if (OnProgress) OnProgress(100, percent);
}

void TkxWebView::LoadEnded(bool ok, const QString& status) {
  loading_ = false;
  LoadProgress(0);
  if (OnStatusText) {
    OnStatusText(!status.isEmpty() ? status
                 : ok              ? QStringLiteral("Done")
                                   : QStringLiteral("The page could not be loaded"));
  }
  if (OnLoaded) OnLoaded(ok);
}

void TkxWebView::AddressChanged(const QUrl& url) {
  // Empty addresses and the blank page are never reported as new addresses.
  if (OnNewAddress && !url.isEmpty() && url != QUrl(QStringLiteral("about:blank"))) OnNewAddress(url);
}

QUrl TypedAddress(const QString& text) {
  const QString address = text.trimmed();
  if (address.isEmpty()) return QUrl(QStringLiteral("about:blank"));
  return address.startsWith('/') ? QUrl::fromLocalFile(address) : QUrl::fromUserInput(address);
}

}  // namespace velmora
