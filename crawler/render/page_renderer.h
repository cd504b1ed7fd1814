#pragma once

// Pages loaded the way a browser loads them, for the addresses their scripts make: a
// headless Chromium (started at the first render, ended with the renderer) opens each
// page in a tab of its own, scrolls to its end so that lazy content loads, waits until
// the network is idle, and tells every address the page asked for and the links of the
// document its scripts left. A page that hangs or crashes its tab costs that page only.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

class TkxDevToolsConnection;

struct TkxRenderSettings {
  std::string Program = "chromium";
  std::string UserAgent;             // empty: the browser's own
  std::vector<std::string> Headers;  // "name: value", sent with every request of a tab
  int32_t PageLimitMs = 10000;       // one page from the start of its load to its links
  int32_t Tabs = 2;                  // pages rendered at once
  bool Snapshot = false;             // keep the document as the scripts left it
};

struct TkxRenderedPage {
  // The page settled and its links were read; otherwise Failure says why.
  bool Rendered = false;
  std::string Failure;
  // Web addresses the page asked for while it loaded (itself left out), and the links
  // of its final document: anchors and areas, frames, forms sent with GET. Absolute.
  std::vector<std::string> Requested;
  std::vector<std::string> Links;
  std::string Snapshot;  // document.documentElement.outerHTML, when asked for
  int32_t Milliseconds = 0;
};

class TkxPageRenderer {
 public:
  explicit TkxPageRenderer(TkxRenderSettings settings);
  ~TkxPageRenderer();
  TkxPageRenderer(const TkxPageRenderer&) = delete;
  TkxPageRenderer& operator=(const TkxPageRenderer&) = delete;

  // Renders `address`; waits while all tabs are busy. Never throws for what the page or
  // the browser does: that is the result's Failure.
  TkxRenderedPage Render(const std::string& address);
  // Ends the browser: renders under way fail at once and later ones are refused.
  void End();
  // The browser's process group, or -1 when none runs (for the tests).
  int BrowserProcessGroup();

 private:
  std::shared_ptr<TkxDevToolsConnection> Connection(std::string& failure);

  const TkxRenderSettings settings_;
  std::mutex lock_;
  std::condition_variable tab_freed_;
  int32_t busy_tabs_ = 0;                              // under lock_
  bool ended_ = false;                                 // under lock_
  std::shared_ptr<TkxDevToolsConnection> connection_;  // under lock_
};

}  // namespace velmora
