/*
 * Builds a main window over a throwaway program folder and offers helpers that drive it from a
 * test. `ProgramFolder` writes the folder's settings file and then runs the caller's `prepare`.
 * The constructor settles the program folders on that folder and only then creates the window.
 * `WaitUntil` keeps the Qt event loop turning while it polls a condition, and
 * `AnswerNextMessageBox` relies on that loop, or on a modal box's own loop, to fire its timer.
 * `EndlessSlowPage` is a response builder for script servers.
 */
#include "tests/ui/window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <thread>

namespace velmora::test {
namespace {

// The settings file is written before `prepare` runs, so a callback may overwrite it. The result
// keeps a trailing slash, as the folder settling receives it.
std::string ProgramFolder(const TempDir& dir, const std::function<void(const TempDir&)>& prepare) {
  dir.Write("program/muc.ini", "[Misc]\nDataAccess=app\n");
  if (prepare) prepare(dir);
  return (dir.path() / "program").string() + "/";
}

}  // namespace

// Members are built in declaration order. `dir_` exists before `folders_` settles on the folder
// below it, and `folders_` is ready before `window_` takes it.
WindowFixture::WindowFixture(const std::function<void(const TempDir&)>& prepare)
    : folders_(TkxProgramFolders::Settle(ProgramFolder(dir_, prepare), TkxFolderEnvironment{})),
      window_(std::make_unique<TFormFront>(folders_)) {}

WindowFixture::~WindowFixture() = default;

// A condition that already holds returns true even with a zero timeout. Each round processes
// events for at most 20 ms and then sleeps 5 ms. Once the deadline has passed, the call returns
// false without checking `done` again.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void AnswerNextMessageBox(const QString& button, QString* text) {
  // The timer has no parent and polls every 10 ms. It fires inside the nested loop of the modal
  // box that the caller's next call opens. If no matching button ever appears, it keeps polling.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, button, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // The text is recorded each time a box is seen, even when none of its buttons match.
    if (text != nullptr) *text = box->text();
    for (QAbstractButton* candidate : box->buttons()) {
      // Removing "&" lets "Yes" match a "&Yes" caption, and `contains` also matches a longer
      // caption.
      if (candidate->text().remove('&').contains(button)) {
        // The timer stops and schedules its own deletion before the click, so it cannot answer a
        // later box as well.
        poll->stop();
        poll->deleteLater();
        candidate->click();
        return;
      }
    }
  });
  poll->start(10);
}

ScriptResponse EndlessSlowPage(const ScriptRequest& request, int delay_ms, int links) {
  ScriptResponse response;
  response.delay_before_ms = delay_ms;
  response.headers = {{"Content-Type", "text/html"}};
  // The query is dropped, and each link goes one level deeper. For example, a target of "/p3/?x=1"
  // with `links` 2 links "/p3/p0/" and "/p3/p1/", so the site never runs out of pages.
  const std::string path = request.target.substr(0, request.target.find('?'));
  std::string body = "<html><body>";
  for (int i = 0; i < links; ++i) body += "<a href=\"" + path + "p" + std::to_string(i) + "/\">p</a>";
  response.body = body + "</body></html>";
  return response;
}

}  // namespace velmora::test
