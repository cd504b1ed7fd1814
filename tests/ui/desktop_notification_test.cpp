// The end of a scan reaches a person in another window through the desktop's
// notification service, here a recorder on a private session bus.

#include "ui/desktop_notification.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QProcess>

#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// A bus daemon of its own, so the test never talks to a desktop's real one.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (daemon_.waitForReadyRead(10000)) address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished();
  }
  const QString& Address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// Takes the place of the notification service and keeps the calls it gets.
class NotificationRecorder : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "Notify") return false;
    calls.push_back(message.arguments());
    connection.send(message.createReply(QVariantList{QVariant::fromValue(1u)}));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
  std::vector<QVariantList> calls;
};

TEST(DesktopNotification, AScanEndingInTheBackgroundIsAnnouncedOnTheSessionBus) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
  QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), "notification-service");
  NotificationRecorder recorder;
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
  ASSERT_TRUE(service.registerVirtualObject("/org/freedesktop/Notifications", &recorder));

  ScriptServer server([](const ScriptRequest&) {
    ScriptResponse response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<html><body>one page</body></html>";
    return response;
  });
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  window.SetNotifier(
      std::make_unique<TDesktopNotifier>(QDBusConnection::connectToBus(bus.Address(), "notification-client")));
  window.ShowAllSettings();
  static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(server.base_url()));
  static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))
      ->setText(QString::fromStdString((fixture.Dir().path() / "copy").string() + "/"));
  ASSERT_FALSE(window.isActiveWindow());
  ASSERT_TRUE(window.btnScanStartClick());
  ASSERT_TRUE(WaitUntil([&] { return !recorder.calls.empty(); }, 30s));
  ASSERT_EQ(recorder.calls.size(), 1u);
  const QVariantList& call = recorder.calls.front();
  ASSERT_EQ(call.size(), 8);
  EXPECT_EQ(call[3].toString(), window.OutcomeBanner()->Headline()->text());
  EXPECT_EQ(call[4].toString(), window.OutcomeBanner()->Details()->text());
  EXPECT_FALSE(call[3].toString().isEmpty());

  // Without a bus and without a tray (the offscreen platform has none) nothing is shown.
  TDesktopNotifier nowhere(QDBusConnection("no-bus"));
  EXPECT_EQ(nowhere.Notify("a", "b"), TNotificationRoute::None);
}

}  // namespace
}  // namespace velmora::test
