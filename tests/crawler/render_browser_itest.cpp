// The browser engine on its own, over a fixture site served by nginx: what a page's
// scripts make is seen, a page that hangs or crashes costs only itself, and no browser
// process or profile outlives the renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "crawler/render/page_renderer.h"
#include "tests/crawler/render_test_support.h"

namespace velmora::test {
namespace {

bool Has(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

using RenderBrowserTest = ScriptPagesTest;

TkxRenderSettings WithLimit(int32_t page_limit_ms) {
  TkxRenderSettings settings;
  settings.PageLimitMs = page_limit_ms;
  return settings;
}

TEST_F(RenderBrowserTest, ScriptMadeLinksAndLazyImagesAreSeen) {
  int group = -1;
  {
    TkxPageRenderer renderer(WithLimit(10000));
    const TkxRenderedPage app = renderer.Render(Url("app.html"));
    group = renderer.BrowserProcessGroup();
    EXPECT_GT(group, 0);
    ASSERT_TRUE(app.Rendered) << app.Failure;
    for (const char* product : {"products/one.html", "products/two.html", "products/three.html"}) {
      EXPECT_TRUE(Has(app.Links, Url(product))) << product;
    }
    EXPECT_TRUE(Has(app.Requested, Url("data/pages.json")));
    EXPECT_FALSE(Has(app.Requested, Url("app.html"))) << "the page itself is no resource of its own";

    const TkxRenderedPage lazy = renderer.Render(Url("lazy.html"));
    ASSERT_TRUE(lazy.Rendered) << lazy.Failure;
    EXPECT_TRUE(Has(lazy.Requested, Url("lazy/first.png")));
    EXPECT_TRUE(Has(lazy.Requested, Url("lazy/second.png")));
  }
  ExpectNoBrowserLeft(group);
}

TEST_F(RenderBrowserTest, APageThatHangsOrCrashesFailsAloneAndTheNextRenders) {
  struct Case {
    std::string address;
    std::string failure;  // a part of the expected failure text
  };
  const std::vector<Case> cases = {
      {Url("loop.html"), "did not settle within 5000 ms"},
      {"chrome://crash", "crash"},
  };
  int group = -1;
  {
    TkxPageRenderer renderer(WithLimit(5000));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.address);
      const TkxRenderedPage failed = renderer.Render(c.address);
      EXPECT_FALSE(failed.Rendered);
      EXPECT_NE(failed.Failure.find(c.failure), std::string::npos) << failed.Failure;
      // The limit holds, with the time to close the tab on top.
      EXPECT_LT(failed.Milliseconds, 5000 + 3000);
      const TkxRenderedPage next = renderer.Render(Url("app.html"));
      EXPECT_TRUE(next.Rendered) << next.Failure;
      EXPECT_TRUE(Has(next.Links, Url("products/one.html")));
      group = renderer.BrowserProcessGroup();
    }
  }
  ExpectNoBrowserLeft(group);
}

TEST_F(RenderBrowserTest, EndingStopsRendersUnderWayAndRefusesLaterOnes) {
  TkxPageRenderer renderer(WithLimit(20000));
  std::thread busy([&] {
    const TkxRenderedPage page = renderer.Render(Url("loop.html"));
    EXPECT_FALSE(page.Rendered);
    EXPECT_LT(page.Milliseconds, 10000) << "the render waited for its limit instead of the end";
  });
  // Until the browser is up and the tab loads.
  for (int wait = 0; wait < 100 && renderer.BrowserProcessGroup() < 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const int group = renderer.BrowserProcessGroup();
  renderer.End();
  busy.join();
  const TkxRenderedPage refused = renderer.Render(Url("app.html"));
  EXPECT_FALSE(refused.Rendered);
  EXPECT_FALSE(refused.Failure.empty());
  ExpectNoBrowserLeft(group);
}

}  // namespace
}  // namespace velmora::test
