// Exceptions while the window runs: the program log gets them, and those of the window's
// own thread are shown in the Yes/No error box.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "tests/support/nginx_server.h"
#include "tests/ui/window_fixture.h"
#include "ui/velmora_application.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// Throws from its own event handler when it gets a QEvent::User, so the exception leaves a handler
// that Qt's event delivery called. All other events go to QObject as usual.
class FailingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("the disk \"backup\" is gone");
    return QObject::event(event);
  }
};

// Answers every message box until destroyed: "No" where offered, otherwise the box's
// only button; records each box's text.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    // A modal box runs its own event loop, and the timer still fires inside that loop, so the
    // lambda can read and answer a box while the code that opened it waits.
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || box->buttons().isEmpty()) return;
      Texts << box->text();
      // The last button is the fallback answer. The loop replaces it with "No" once the '&'
      // mnemonic markers are stripped, so a Yes/No error box is always declined.
      QAbstractButton* answer = box->buttons().back();
      for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove('&') == "No") answer = button;
      }
      answer->click();
    });
    poll_.start(10);
  }
  QStringList Texts;

 private:
  QTimer poll_;
};

// Turns the log's absolute path into one relative to the fixture folder by cutting off the folder
// path and one separator. This works only while the log file lies inside that folder.
std::string LogText(WindowFixture& fixture) {
  return fixture.Dir().Read(fixture.Folders().ProgramLogFile().substr(fixture.Dir().path().string().size() + 1));
}

TEST(ErrorReportBox, AnEventHandlerExceptionIsLoggedAndShownWithYesAndNo) {
  WindowFixture fixture;
  auto* application = static_cast<TVelmoraApplication*>(QApplication::instance());
  // The lambda captures the local fixture by reference, so the hook is cleared again right after
  // the event is sent, before the fixture is destroyed.
  application->OnException = [&fixture](QObject* receiver, const std::exception& error) {
    fixture.Window().ReportException(receiver, error);
  };
  FailingObject failing;
  failing.setObjectName("failingObject");
  QString text;
  QStringList buttons;
  // A one-shot watcher on the heap. On the first box it records the text and the button captions,
  // stops and schedules its own deletion, and then clicks the last button.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, &text, &buttons] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    text = box->text();
    for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
    poll->stop();
    poll->deleteLater();
    box->buttons().back()->click();
  });
  poll->start(10);

  QEvent event(QEvent::User);
  // The exception does not escape sendEvent. Delivery is expected to report the event as not
  // handled.
  EXPECT_FALSE(QApplication::sendEvent(&failing, &event));
  application->OnException = nullptr;

  EXPECT_EQ(text.toStdString(),
            "Error occurred: \"the disk \"backup\" is gone\"\n\nOpen browser to view more information?");
  EXPECT_EQ(buttons, (QStringList{"Yes", "No"}));
  const std::string log = LogText(fixture);
  EXPECT_NE(log.find("--Exception--"), std::string::npos) << log;
  EXPECT_NE(log.find("Sender Name: failingObject"), std::string::npos) << log;
  EXPECT_NE(log.find("Exception Message: the disk \"backup\" is gone"), std::string::npos) << log;
}

// A save folder whose first file's name is taken by a folder: writing the page fails,
// which the crawl reports as an exception.
struct FailingSaveScan {
  // Serves the example site, so the crawl has real pages to save.
  NginxServer server{std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/examples/site"};
  WindowFixture fixture;

  void Run(int connections) {
    TFormFront& window = fixture.Window();
    const std::string copy = (fixture.Dir().path() / "copy").string() + "/";
    // A folder named index.html takes the place where the first page would be written, so that
    // write fails.
    std::filesystem::create_directories(copy + "index.html");
    static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(server.base_url()));
    static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))->setText(QString::fromStdString(copy));
    // Turning off the limit checkbox lets MaxConnections decide. The test below compares 0 and 2
    // connections.
    qobject_cast<QCheckBox*>(window.Bindings().Control("MaxConnectionsLim"))->setChecked(false);
    qobject_cast<QSpinBox*>(window.Bindings().Control("MaxConnections"))->setValue(connections);
    window.findChild<QPushButton*>("btnScanStart")->click();
    // Any error box shown while waiting is answered by a BoxAnswerer that the caller must create
    // before Run.
    ASSERT_TRUE(WaitUntil([&] { return !window.Scan().ScanRunning(); }, 60s));
  }
};

TEST(ErrorReportBox, ACrawlExceptionIsShownOnlyWhenTheScanRunsOnTheWindowsThread) {
  // With 0 connections the scan runs on the window's thread and failures show boxes. With 2
  // connections no error box may appear, but the log must still hold the failure.
  for (const int connections : {0, 2}) {
    SCOPED_TRACE(connections);
    FailingSaveScan scan;
    BoxAnswerer answers;
    scan.Run(connections);
    // The answerer records every box it closes, so only the error boxes are kept here.
    const QStringList errors = answers.Texts.filter("Error occurred");
    if (connections == 0) {
      // The root and its index page share the failing name: one box per failed write.
      ASSERT_FALSE(errors.isEmpty()) << answers.Texts.join(" | ").toStdString();
      for (const QString& error : errors) {
        EXPECT_TRUE(error.contains("index.html could not be written")) << error.toStdString();
      }
    } else {
      EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    }
    const std::string log = LogText(scan.fixture);
    EXPECT_NE(log.find("index.html could not be written"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace velmora::test
