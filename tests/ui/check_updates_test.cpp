// The update check window against a local "maker's site", and the start-up rule that
// opens it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <chrono>

#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"
#include "text/language_controller.h"
#include "ui/form_check_updates.h"

namespace velmora::test {
namespace {

using std::chrono::milliseconds;

// Serves the history page only for its own path and a page titled "Gone" for any other target.
// Each answer is held back 300 ms, so a window shown just before is still in its first load when
// the test tries to close it.
ScriptResponse HistoryPage(const ScriptRequest& request) {
  ScriptResponse page;
  page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
  page.delay_before_ms = 300;
  page.body = request.target == "/products/velmora/history.php"
                  ? "<html><head><title>Version history</title></head><body><h1>2.3.9</h1></body></html>"
                  : "<html><head><title>Gone</title></head></html>";
  return page;
}

TEST(CheckUpdates, RefusesToCloseWhileTheFirstLoadRunsThenKeepsTheIntervalAndTheTimeOfTheCheck) {
  ScriptServer site(HistoryPage);
  TkxlgLanguageController language;
  TkxSharedProgramOptions options;
  options.CheckUpdatesAddress = site.base_url();
  // A zero last check lets the test tell, after the load, that the window stamped the current time
  // into it.
  options.CheckUpdatesLast = 0;
  options.CheckUpdatesInterval = 30;
  TkxFormCheckUpdates window(options, language);
  window.show();
  ASSERT_TRUE(window.Loading());
  // close() returns false during the first load, and the window stays shown.
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());

  ASSERT_TRUE(WaitUntil([&] { return !window.Loading(); }, milliseconds(5000)));
  EXPECT_EQ(window.View()->Title(), "Version history");
  const QString page = QString::fromStdString(site.base_url() + "products/velmora/history.php");
  // The first load goes to the history path under CheckUpdatesAddress, not to the bare address,
  // since only that target is served with the "Version history" title.
  EXPECT_EQ(window.findChild<QComboBox*>("cbWebsiteSavedOutput_Nav_Addr")->currentText(), page);
  // Stamped within the last minute; the 60 s margin covers the wait above.
  EXPECT_GT(options.CheckUpdatesLast, std::time(nullptr) - 60);
  EXPECT_EQ(window.findChild<QSpinBox*>("seCheckUpdatesDays")->value(), 30);

  // Navigating on enables going back; the interval chosen is kept on closing.
  window.findChild<QComboBox*>("cbWebsiteSavedOutput_Nav_Addr")
      ->setEditText(QString::fromStdString(site.base_url() + "other"));
  window.findChild<QToolButton*>("btnNav")->click();
  ASSERT_TRUE(WaitUntil([&] { return !window.View()->Loading(); }, milliseconds(5000)));
  EXPECT_EQ(window.View()->Title(), "Gone");
  EXPECT_TRUE(window.findChild<QToolButton*>("btnPrior")->isEnabled());
  EXPECT_EQ(window.findChild<QComboBox*>("cbWebsiteSavedOutput_Nav_Addr")->count(), 2);
  window.findChild<QSpinBox*>("seCheckUpdatesDays")->setValue(14);
  EXPECT_TRUE(window.close());
  // The spin box value has been written back to the options by the time the window has closed.
  EXPECT_EQ(options.CheckUpdatesInterval, 14);
  // One request for the first load and one for the navigation.
  EXPECT_EQ(site.request_count(), 2u);
}

// The listening port never accepts, so no page ever arrives. Loading() turns false no earlier than
// kFirstLoadLimitMs while the view itself keeps waiting, and a non-zero CheckUpdatesLast shows the
// check is still counted as done.
TEST(CheckUpdates, GivesUpWaitingForTheFirstLoadAfterItsLimitWhenTheSiteNeverAnswers) {
  UnacceptingPort silent;
  TkxlgLanguageController language;
  TkxSharedProgramOptions options;
  options.CheckUpdatesAddress = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
  options.CheckUpdatesLast = 0;
  TkxFormCheckUpdates window(options, language);
  const auto shown = std::chrono::steady_clock::now();
  window.show();
  ASSERT_TRUE(
      WaitUntil([&] { return !window.Loading(); }, milliseconds(TkxFormCheckUpdates::kFirstLoadLimitMs + 5000)));
  EXPECT_GE(std::chrono::steady_clock::now() - shown, milliseconds(TkxFormCheckUpdates::kFirstLoadLimitMs));
  EXPECT_TRUE(window.View()->Loading());
  EXPECT_GT(options.CheckUpdatesLast, 0);
  // The view still waits; closing stops it.
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(WaitUntil([&] { return !window.View()->Loading(); }, milliseconds(5000)));
}

// Without browser paths the toolbar holds five actions and no browser buttons. A Firefox path adds
// its button and a separator before it at position 5, giving seven.
TEST(CheckUpdates, ShowsOnlyTheBrowsersFoundAndTheirSeparatorOnlyWithThem) {
  TkxlgLanguageController language;
  TkxSharedProgramOptions none;
  TkxFormCheckUpdates bare(none, language);
  for (const char* name : {"btnIE", "btnFF", "btnO"}) EXPECT_EQ(bare.findChild<QToolButton*>(name), nullptr) << name;
  EXPECT_EQ(bare.findChild<QToolBar*>()->actions().size(), 5);  // back, forward, refresh, address, go

  TkxSharedProgramOptions firefox_only;
  firefox_only.BrowserFirefoxPath = "/usr/bin/firefox";
  TkxFormCheckUpdates window(firefox_only, language);
  EXPECT_EQ(window.findChild<QToolButton*>("btnIE"), nullptr);
  EXPECT_EQ(window.findChild<QToolButton*>("btnO"), nullptr);
  EXPECT_EQ(window.findChild<QToolBar*>()->actions().size(), 7);
  EXPECT_TRUE(window.findChild<QToolBar*>()->actions().at(5)->isSeparator());
  std::string started;
  // Replaced so that the click records the program and the address instead of starting a process.
  window.StartBrowser = [&](const std::string& program, const std::string& address) {
    started = program + " " + address;
  };
  window.findChild<QToolButton*>("btnFF")->click();
  // The address passed is empty for this window, which was never shown.
  EXPECT_EQ(started, "/usr/bin/firefox ");
}

// Worked numbers: the last check is 10 days less 60 s before now, so at now only 863940 s of the
// needed 864000 have passed and nothing opens. An interval of -1 never opens, even 400 days on. At
// now + 60 exactly 864000 s have passed, which is enough: the window opens and is shown.
TEST(CheckUpdates, OpensAtStartOnceTheIntervalHasPassed) {
  ScriptServer site(HistoryPage);
  WindowFixture fixture;
  TkxSharedProgramOptions& options = fixture.Window().Program();
  options.CheckUpdatesAddress = site.base_url();
  options.CheckUpdatesInterval = 10;
  const std::time_t now = std::time(nullptr);
  options.CheckUpdatesLast = now - 10 * 86400 + 60;
  EXPECT_EQ(fixture.Window().OpenUpdateCheckWhenDue(now), nullptr);
  options.CheckUpdatesInterval = -1;
  EXPECT_EQ(fixture.Window().OpenUpdateCheckWhenDue(now + 400 * 86400), nullptr);
  options.CheckUpdatesInterval = 10;
  TkxFormCheckUpdates* window = fixture.Window().OpenUpdateCheckWhenDue(now + 60);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return !window->Loading(); }, milliseconds(5000)));
  EXPECT_TRUE(window->close());
}

}  // namespace
}  // namespace velmora::test
