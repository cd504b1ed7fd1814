/*
 * Shows a desktop notification by the first route that works: a Notify call to the freedesktop
 * notification service on the session bus, else a tray icon balloon, else none. The returned value
 * tells the caller which route was taken. The tray icon is created on the first fallback and kept
 * for later ones.
 */
#include "ui/desktop_notification.h"

#include <QApplication>
#include <QDBusMessage>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace velmora {
namespace {

constexpr int kShownMs = 10000;

}  // namespace

TDesktopNotifier::TDesktopNotifier(QDBusConnection bus) : bus_(std::move(bus)) {}

TDesktopNotifier::~TDesktopNotifier() = default;

TNotificationRoute TDesktopNotifier::Notify(const QString& summary, const QString& body) {
  if (bus_.isConnected()) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    // The arguments follow the Notify call: application name, replaces-id 0 for a new
    // notification, icon name, summary, body, no actions, no hints, and the expiry in
    // milliseconds.
    message << QApplication::applicationDisplayName() << 0u << QString("velmora") << summary << body << QStringList()
            << QVariantMap() << kShownMs;
    if (bus_.send(message)) return TNotificationRoute::SessionBus;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return TNotificationRoute::None;
  if (!tray_) tray_ = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  tray_->show();
  tray_->showMessage(summary, body, QSystemTrayIcon::Information, kShownMs);
  return TNotificationRoute::Tray;
}

}  // namespace velmora
