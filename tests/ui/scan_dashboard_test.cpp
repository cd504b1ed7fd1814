// The live dashboard: pages per second from the counter samples, and its figures while
// and after a scan runs.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "tests/support/script_server.h"
#include "tests/ui/window_fixture.h"
#include "ui/page_rate_history.h"

namespace velmora::test {
namespace {

using namespace std::chrono_literals;

TEST(PageRateHistory, RatesSpanTheWindowBeforeEachSample) {
  struct Step {
    int64_t ElapsedMs;
    int64_t Pages;
    double Rate;  // the current rate after the step
  };
  const Step steps[] = {
      {0, 0, 0.0},       // one reading gives no rate
      {250, 5, 20.0},    // 5 pages in 0.25 s
      {250, 9, 20.0},    // the same time again is ignored
      {500, 10, 20.0},   // 10 pages in 0.5 s
      {1000, 10, 10.0},  // 10 pages in the last second
      {2000, 10, 0.0},   // nothing in the last second
      // 20 pages since the reading at 1000, the last one at or before the window's start.
      {2500, 30, 20.0 / 1.5},
  };
  TPageRateHistory history(1000, 4);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.ElapsedMs);
    history.Add(step.ElapsedMs, step.Pages);
    EXPECT_DOUBLE_EQ(history.Current(), step.Rate);
  }
  // Only the newest four rates are kept; the highest is among them.
  ASSERT_EQ(history.Rates().size(), 4u);
  EXPECT_EQ(history.Rates().front().ElapsedMs, 500);
  EXPECT_DOUBLE_EQ(history.Highest(), 20.0);
  history.Clear();
  EXPECT_TRUE(history.Rates().empty());
  EXPECT_DOUBLE_EQ(history.Current(), 0.0);
}

TEST(ScanDashboard, FollowsARunningScanInTheTitleAndEndsOnItsCounters) {
  ScriptServer server([](const ScriptRequest& request) { return EndlessSlowPage(request, 200, 5); });
  WindowFixture fixture;
  TFormFront& window = fixture.Window();
  window.ShowAllSettings();
  static_cast<QLineEdit*>(window.Bindings().Control("RootPath"))->setText(QString::fromStdString(server.base_url()));
  static_cast<QLineEdit*>(window.Bindings().Control("SaveFilesPath"))
      ->setText(QString::fromStdString((fixture.Dir().path() / "copy").string() + "/"));
  ASSERT_TRUE(window.btnScanStartClick());
  TScanDashboard* dashboard = window.ProgressPage()->Dashboard();
  // Several refreshes within two seconds: the live figures move while the scan runs.
  ASSERT_TRUE(WaitUntil([&] { return window.Scan().Counters()[kProgressInternalAnalyzedContent] >= 3; }, 30s));
  EXPECT_TRUE(window.windowTitle().contains(" done, ")) << window.windowTitle().toStdString();
  const std::size_t samples = dashboard->History().Rates().size();
  WaitUntil([] { return false; }, 1000ms);
  EXPECT_GE(dashboard->History().Rates().size(), samples + 3);
  EXPECT_GT(dashboard->History().Highest(), 0.0);

  window.btnScanStopClick();
  ASSERT_TRUE(WaitUntil([&] { return !window.Scan().ScanRunning(); }, 30s));
  const TkxFetchProgressCounters counters = window.Scan().Counters();
  EXPECT_EQ(dashboard->Value(TDashboardField::Done).toInt(), counters[kProgressInternalAnalyzedReferences]);
  // The addresses left when the scan was stopped are not queued any more.
  EXPECT_EQ(dashboard->Value(TDashboardField::Queued), "0");
  EXPECT_FALSE(window.windowTitle().contains(" done, "));
  EXPECT_EQ(window.OutcomeBanner()->Headline()->text(), "Scan stopped before its end");
}

}  // namespace
}  // namespace velmora::test
