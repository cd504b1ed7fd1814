/*
 * Finds each browser's program once, on the first call, and starts a browser with an address as
 * its only argument.
 */
#include "ui/external_browsers.h"

#include <QProcess>
#include <QStandardPaths>

namespace velmora {

const std::array<TExternalBrowser, 3>& ExternalBrowsers() {
  static const std::array<TExternalBrowser, 3> browsers = [] {
    // Returns the full path of the first listed name found on PATH, or an empty string when none
    // is found, which leaves that browser without a program.
    auto find = [](std::initializer_list<const char*> names) {
      for (const char* name : names) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty()) return found;
      }
      return QString();
    };
    return std::array<TExternalBrowser, 3>{{
        {"ALI_View_Browsers_IE", "btnViewWebsiteBrowserDefault", "Default browser", find({"xdg-open"})},
        {"ALI_View_Browsers_FireFox", "btnViewWebsiteBrowserFirefox", "Firefox", find({"firefox", "firefox-esr"})},
        {"ALI_View_Browsers_Opera", "btnViewWebsiteBrowserChromium", "Chromium",
         find({"chromium", "chromium-browser"})},
    }};
  }();
  return browsers;
}

bool OpenInBrowser(const QString& program, const QString& address) {
  // An empty program, meaning the browser was not found, gives false without starting anything.
  return !program.isEmpty() && QProcess::startDetached(program, {address});
}

}  // namespace velmora
