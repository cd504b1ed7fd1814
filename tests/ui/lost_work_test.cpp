// Nothing is lost without a question: the modified marker, "Save changes?" before the
// project is closed, and "Restore defaults" asking first.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "tests/ui/window_fixture.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

// All tests here use the root address field to make and check changes.
QLineEdit* RootField(TFormFront& window) {
  return static_cast<QLineEdit*>(window.Bindings().Control("RootPath"));
}

TEST(LostWork, CloseAsksToSaveChangesAndCancelKeepsTheWindowAndItsOptions) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  EXPECT_FALSE(window.Modified());
  EXPECT_FALSE(window.windowTitle().startsWith("*"));
  RootField(window)->setText("http://127.0.0.1:9/shop/");
  EXPECT_TRUE(window.Modified());
  // The "*" marker is waited for rather than read at once.
  ASSERT_TRUE(WaitUntil([&] { return window.windowTitle().startsWith("*new project"); }, 5s))
      << window.windowTitle().toStdString();

  QString question;
  // Presses "Cancel" on the next message box and keeps its text, so close is refused and the typed
  // address stays.
  AnswerNextMessageBox("Cancel", &question);
  EXPECT_FALSE(window.close());
  EXPECT_EQ(question, "Save project changes?");
  EXPECT_EQ(RootField(window)->text(), "http://127.0.0.1:9/shop/");
  // "New project" asks the same, and Cancel keeps the project.
  AnswerNextMessageBox("Cancel");
  EXPECT_FALSE(window.NewProject());
  EXPECT_EQ(RootField(window)->text(), "http://127.0.0.1:9/shop/");

  // Saving answers it: the next close goes through without a question.
  const std::string path = (fixture.Dir().path() / "shop.ini").string();
  // Saving clears the modified state and puts the file name into the title.
  ASSERT_TRUE(window.SaveProjectTo(path));
  EXPECT_FALSE(window.Modified());
  EXPECT_EQ(window.windowTitle().toStdString(), "shop.ini \u2013 Velmora");
  RootField(window)->setText("http://127.0.0.1:9/other/");
  // Discard lets close go through without writing. The question now names the saved path, and the
  // file keeps the first address because the second one was discarded.
  AnswerNextMessageBox("Discard", &question);
  EXPECT_TRUE(window.close());
  EXPECT_EQ(question, "Save project \"" + QString::fromStdString(path) + "\" changes?");
  EXPECT_NE(fixture.Dir().Read("shop.ini").find("RootPath=http://127.0.0.1:9/shop/"), std::string::npos);
}

TEST(LostWork, RestoreDefaultsAsksFirst) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  RootField(window)->setText("http://127.0.0.1:9/shop/");
  QAction* restore = nullptr;
  // The Restore defaults action sits in the menu of the demo presets button and is found by its
  // caption.
  for (QAction* item : window.findChild<QPushButton*>("btnScanDemoPresets")->menu()->actions()) {
    if (item->text() == "Restore defaults") restore = item;
  }
  ASSERT_NE(restore, nullptr);
  QString question;
  AnswerNextMessageBox("Cancel", &question);
  restore->trigger();
  // Only the start is compared because the question holds more text after it.
  EXPECT_TRUE(question.startsWith("Set every option of this project back to its default?")) << question.toStdString();
  EXPECT_EQ(RootField(window)->text(), "http://127.0.0.1:9/shop/");
  AnswerNextMessageBox("Restore defaults");
  restore->trigger();
  // Once confirmed, the root address goes back to its default, which is empty.
  EXPECT_EQ(RootField(window)->text(), "");
}

}  // namespace
}  // namespace velmora::test
