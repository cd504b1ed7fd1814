#pragma once

// A short message in the desktop's notification area, for a person who is looking at
// another window when a scan ends: the freedesktop Notifications service on the session
// bus, else the balloon of a tray icon, else nothing (a headless session).

#include <QDBusConnection>
#include <QString>
#include <memory>

class QSystemTrayIcon;

namespace velmora {

enum class TNotificationRoute { SessionBus, Tray, None };

class TDesktopNotifier {
 public:
  // Looks for the notification service on `bus`.
  explicit TDesktopNotifier(QDBusConnection bus);
  ~TDesktopNotifier();
  TDesktopNotifier(const TDesktopNotifier&) = delete;
  TDesktopNotifier& operator=(const TDesktopNotifier&) = delete;

  // Sends without waiting for an answer, so a stalled service never holds the window.
  TNotificationRoute Notify(const QString& summary, const QString& body);

 private:
  QDBusConnection bus_;
  std::unique_ptr<QSystemTrayIcon> tray_;
};

}  // namespace velmora
