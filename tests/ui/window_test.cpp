// The main window's project operations, titles, modes and action states.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "tests/ui/window_fixture.h"
#include "ui/list_option_box.h"

namespace velmora::test {
namespace {

TEST(FormFront, TitleNamesTheProjectAndFollowsSaveAs) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  // The separator in the title is an en dash.
  EXPECT_EQ(window.windowTitle().toStdString(), "new project \u2013 Velmora");
  const std::string path = (fixture.Dir().path() / "shop.ini").string();
  ASSERT_TRUE(window.SaveProjectTo(path));
  EXPECT_EQ(window.windowTitle().toStdString(), "shop.ini \u2013 Velmora");
  // The reopen submenu lists other projects only: with just this one it is disabled.
  EXPECT_FALSE(window.ReopenMenu()->isEnabled());
  // After a new project, the saved file counts as another project, so the reopen submenu becomes
  // enabled.
  ASSERT_TRUE(window.NewProject());
  EXPECT_TRUE(window.ReopenMenu()->isEnabled());
  ASSERT_EQ(window.ReopenMenu()->actions().size(), 1);
  // Entries are numbered from 1, followed by the full path.
  EXPECT_EQ(window.ReopenMenu()->actions()[0]->text().toStdString(), "1 " + path);
  window.ReopenMenu()->actions()[0]->trigger();
  EXPECT_EQ(window.Project().FilePath, path);
}

TEST(FormFront, CancellingTheReplaceQuestionLeavesTheOtherFileUntouched) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  const std::filesystem::path other = fixture.Dir().Write("other.ini", "[Misc]\nkeep=me\n");
  QString question;
  // Armed before the save, which blocks in the replace question.
  AnswerNextMessageBox("Cancel", &question);
  EXPECT_FALSE(window.SaveProjectTo(other.string()));
  EXPECT_TRUE(question.contains("already exists")) << question.toStdString();
  EXPECT_EQ(fixture.Dir().Read("other.ini"), "[Misc]\nkeep=me\n");
  // No backup is made when the replace is cancelled.
  EXPECT_FALSE(std::filesystem::exists(fixture.Dir().path() / "other.~ini"));

  AnswerNextMessageBox("OK");
  EXPECT_TRUE(window.SaveProjectTo(other.string()));
  EXPECT_NE(fixture.Dir().Read("other.ini").find("[Scanner]"), std::string::npos);
  // Confirming keeps the old content as a "~ini" backup next to the file.
  EXPECT_EQ(fixture.Dir().Read("other.~ini"), "[Misc]\nkeep=me\n");
}

TEST(FormFront, EasyModeHidesTheAdvancedPagesAndSelectsPaths) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  QTabWidget* tabs = window.OptionTabs();
  auto visible = [tabs] {
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->isTabVisible(i)) captions << tabs->tabText(i);
    }
    return captions.join(", ").toStdString();
  };
  EXPECT_EQ(visible(), "Paths, Download options, Tool paths, Scan progress");
  window.Action("ALI_View_ToggleConfEasy")->setChecked(false);
  // Leaving easy mode shows all 12 tabs, and none are removed.
  EXPECT_EQ(tabs->count(), 12);
  EXPECT_EQ(visible(),
            "Paths, Data collection, Crawler engine, Crawler options, Crawler identification, Analysis filters, "
            "Output filters, Webmaster filters, Download options, Tool paths, General options, Scan progress");
  // Returning to easy mode while a hidden page is current moves the tabs to Paths.
  tabs->setCurrentWidget(window.Pages().Page(TOptionPage::CrawlerEngine));
  window.Action("ALI_View_ToggleConfEasy")->setChecked(true);
  EXPECT_EQ(tabs->currentWidget(), window.Pages().Page(TOptionPage::Paths));
}

TEST(FormFront, MaxConnectionsFollowsTheRecommendedRangeBox) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  auto* limit = qobject_cast<QCheckBox*>(window.Bindings().Control("MaxConnectionsLim"));
  auto* connections = qobject_cast<QSpinBox*>(window.Bindings().Control("MaxConnections"));
  ASSERT_TRUE(limit && connections);
  EXPECT_TRUE(limit->isChecked());
  // The default is 7 while the range box is ticked.
  EXPECT_EQ(connections->value(), 7);
  limit->setChecked(false);
  connections->setValue(50);
  EXPECT_EQ(connections->value(), 50);
  limit->setChecked(true);
  // Ticking the box again brings 50 down to 31.
  EXPECT_EQ(connections->value(), 31);
}

TEST(FormFront, PlacementAndModeAreRestoredOnTheNextStart) {
  struct Case {
    bool Maximized;
    bool Easy;
  };
  // Checks one normal window in expert mode and one maximized window in easy mode.
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.Maximized);
    WindowFixture fixture;
    TFormFront& window = fixture.Window();
    window.show();
    window.setGeometry(40, 60, 900, 650);
    const QRect normal = window.geometry();
    if (c.Maximized) window.setWindowState(Qt::WindowMaximized);
    QAction* easy = window.Action("ALI_View_ToggleConfEasy");
    if (easy->isChecked() != c.Easy) easy->trigger();
    // Closing stores placement and mode, and the next window reads them from the same program
    // folders.
    ASSERT_TRUE(window.close());

    TFormFront next(fixture.Folders());
    EXPECT_EQ(next.isMaximized(), c.Maximized);
    // Normal geometry is compared only when the window is not maximized.
    if (!c.Maximized) {
      EXPECT_EQ(next.geometry(), normal);
    }
    EXPECT_EQ(next.Action("ALI_View_ToggleConfEasy")->isChecked(), c.Easy);
  }
}

TEST(FormFront, IdleWindowAllowsStartAndFileOperationsButNoStop) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  EXPECT_TRUE(window.Action("ALI_Scan_Start")->isEnabled());
  EXPECT_FALSE(window.Action("ALI_Scan_Stop")->isEnabled());
  for (const char* name : {"ALI_File_New_Project", "ALI_File_OpenProject", "ALI_File_SaveProject",
                           "ALI_File_SaveProjectAs", "ALI_File_Exit"}) {
    EXPECT_TRUE(window.Action(name)->isEnabled()) << name;
  }
  for (const char* name : {"ALI_Table_CopySelected", "ALI_Table_Export"}) {
    EXPECT_FALSE(window.Action(name)->isEnabled()) << name;
  }
  EXPECT_EQ(window.Action("ALI_File_OpenProject")->shortcut(), QKeySequence(QKeySequence::Open));
  EXPECT_EQ(window.Action("ALI_File_Exit")->shortcut(), QKeySequence(QKeySequence::Quit));
}

TEST(FormFront, AUserAgentFromThePickListJoinsTheAlternativesOnce) {
  // The pick list file holds a single entry.
  WindowFixture fixture([](const TempDir& dir) { dir.Write("program/data/quick-lists/user-agent.txt", "Agent/1\n"); });
  TFormFront& window = fixture.Window();
  QToolButton* pick = window.Pages().PickButton("Scanner.UserAgentIDs");
  ASSERT_TRUE(pick != nullptr && pick->menu() != nullptr);
  // The menu fills when it is about to show, so the signal is emitted by hand.
  emit pick->menu()->aboutToShow();
  ASSERT_FALSE(pick->menu()->actions().isEmpty());
  QAction* first = pick->menu()->actions().front();
  EXPECT_EQ(first->text(), "Agent/1");
  first->trigger();
  // Picking the same entry twice still leaves one item in the list.
  first->trigger();
  TListOptionBox* list = window.Bindings().ListBox("Scanner.UserAgentIDs");
  EXPECT_EQ(list->Items(), (std::vector<std::string>{"Agent/1"}));
  EXPECT_EQ(list->Box()->currentIndex(), 0);
}

// The tool pick lists offer pages to read in the browser: notes are disabled, "-" lines
// separate, and the legal note heads the OpenSSL menu.
TEST(FormFront, ToolPickListsOfferPagesAndLeaveThePathAlone) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  for (const char* key : {"ExternalFlashTool", "TidyToolPath", "SSLToolPath"}) {
    SCOPED_TRACE(key);
    QToolButton* pick = window.Pages().PickButton(key);
    ASSERT_TRUE(pick != nullptr && pick->menu() != nullptr);
    emit pick->menu()->aboutToShow();
    int addresses = 0;
    for (QAction* item : pick->menu()->actions()) {
      if (item->isSeparator()) continue;
      // Only web addresses are enabled, and every other entry is a note.
      const bool address = item->text().startsWith("https://");
      EXPECT_EQ(item->isEnabled(), address) << item->text().toStdString();
      addresses += address ? 1 : 0;
    }
    // Every tool menu offers at least one page.
    EXPECT_GE(addresses, 1);
  }
  QMenu* ssl = window.Pages().PickButton("SSLToolPath")->menu();
  ASSERT_NE(ssl->defaultAction(), nullptr);
  // The legal note is the first entry, shown as the default, and a separator follows it.
  EXPECT_EQ(ssl->defaultAction(), ssl->actions().front());
  EXPECT_EQ(ssl->defaultAction()->text(), "YOUR responsibility to fully check if legal");
  EXPECT_TRUE(ssl->actions().at(1)->isSeparator());
}

TEST(FormFront, ChoosingALanguageFromTheLinguaMenuTranslatesTheWindow) {
  WindowFixture fixture([](const TempDir& dir) {
    // The translation folder's display name becomes part of the menu caption.
    dir.Write("program/trans/de-de/display.txt", "Deutsch");
    dir.Write("program/trans/de-de/UTF8_program.ini",
              "[StrsGui____Controls__FrontMain]\nbtnScanStart.Caption=Scan starten\ntsCrawlerEngine.Caption=Crawler\n"
              "[StrsGui____Actions__FrontMain]\nALI_File_OpenProject.Caption=Projekt &amp;\xC3\xB6"
              "ffnen...\n"
              "[StrsGui____Menus__FrontMain]\nMI_File.Caption=&amp;Datei\n");
  });
  TFormFront& window = fixture.Window();
  auto* start = window.findChild<QPushButton*>("btnScanStart");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->text(), "Start scan");

  QAction* german = nullptr;
  for (QAction* item : window.LinguaMenu()->actions()) {
    // If several entries start with "de-de", the last one wins.
    if (item->text().startsWith("de-de")) german = item;
  }
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(german->text(), "de-de (Deutsch)");
  german->trigger();

  EXPECT_EQ(start->text(), "Scan starten");
  // The translation's escaped ampersand becomes a plain "&" in the action text.
  EXPECT_EQ(window.Action("ALI_File_OpenProject")->text(), QString::fromUtf8("Projekt &\xC3\xB6"
                                                                             "ffnen..."));
  EXPECT_EQ(window.findChild<QMenu*>("MI_File")->title(), "&Datei");
  const int engine = window.OptionTabs()->indexOf(window.Pages().Page(TOptionPage::CrawlerEngine));
  EXPECT_EQ(window.OptionTabs()->tabText(engine), "Crawler");
  // Texts the translation leaves out keep their built-in English.
  EXPECT_EQ(window.findChild<QPushButton*>("btnScanStop")->text(), "Stop scan");
  EXPECT_EQ(window.Program().LanguageCulture, "de-de");
  // The menu is rebuilt with the new language first and checked.
  WaitUntil([&] { return window.LinguaMenu()->actions().front()->text().startsWith("de-de"); },
            std::chrono::seconds(5));
  EXPECT_TRUE(window.LinguaMenu()->actions().front()->isChecked());
}

}  // namespace
}  // namespace velmora::test

namespace velmora::test {
namespace {

TEST(FormFront, KeysReachTheAddressAndTheFilterAndBareButtonsSayWhatTheyDo) {
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  window.show();
  window.activateWindow();
  // The shortcuts are sent to the window, so it must be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(window.windowIcon().isNull());

  // Ctrl+F moves focus to the data views' filter field.
  QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window.DataViews()->FilterField());
  // The start page is gone now, so Ctrl+L goes to the project's root address.
  QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window.Bindings().Control("RootPath"));

  // Every button named by a symbol alone carries a name a screen reader can say.
  int bare = 0;
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    const QString text = button->text();
    // Only captions of "...", "+", "-" or starting with "Pick" count as bare.
    if (text != "..." && text != "+" && text != "-" && !text.startsWith("Pick")) continue;
    ++bare;
    EXPECT_FALSE(button->accessibleName().isEmpty()) << button->objectName().toStdString();
  }
  // More than ten such buttons exist, so the loop cannot pass by finding none.
  EXPECT_GT(bare, 10);
}

}  // namespace
}  // namespace velmora::test
