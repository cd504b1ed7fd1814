#include "crawler/render/tab_render.h"

#include <set>

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kIdleQuiet{500};    // no request open this long: the network is idle
constexpr milliseconds kCloseLimit{2000};  // for closing a tab, whatever the page does
constexpr int kViewWidth = 1280;           // a common desktop window
constexpr int kViewHeight = 800;
constexpr milliseconds kCrashNews{1500};  // after a failed load, for the news of a crash
constexpr milliseconds kReadGrace{1000};  // reading the links, at the page's limit

// Scrolls a screen at a time to the end, giving each step's lazy content a moment to
// grow the page. A tab nobody looks at may draw no frames, and then the browser sends no
// scroll events of its own: each step sends one.
constexpr const char* kScrollScript = R"js(
(async () => {
  const pause = () => new Promise(done => setTimeout(done, 60));
  for (let step = 0; step < 200; ++step) {
    const before = window.scrollY;
    window.scrollBy(0, Math.max(window.innerHeight, 200));
    window.dispatchEvent(new Event('scroll'));
    await pause();
    if (window.scrollY === before &&
        window.innerHeight + window.scrollY >= document.documentElement.scrollHeight) break;
  }
  return true;
})()
)js";

constexpr const char* kLinksScript = R"js(
(() => {
  const found = [];
  const add = value => { if (typeof value === 'string' && value !== '') found.push(value); };
  for (const a of document.querySelectorAll('a[href], area[href]')) add(a.href);
  for (const frame of document.querySelectorAll('iframe[src], frame[src]')) add(frame.src);
  for (const form of document.forms) {
    if ((form.getAttribute('method') || 'get').toLowerCase() === 'get') add(form.action);
  }
  return found;
})()
)js";

bool IsWebAddress(const std::string& address) {
  return address.starts_with("http://") || address.starts_with("https://");
}

std::string WithoutFragment(const std::string& address) {
  return address.substr(0, address.find('#'));
}

// What the tab has told so far.
struct TabState {
  std::string session;
  std::set<std::string> open_requests;
  Clock::time_point last_change = Clock::now();
  bool loaded = false;
  std::string crashed;  // why the tab is gone, empty while it lives
  std::set<std::string> requested;
  std::vector<std::string> requested_in_order;
};

void TakeEvent(const TkxJson& event, const std::string& own_address, TabState& tab) {
  const std::string method = event.value("method", "");
  const TkxJson params = event.value("params", TkxJson::object());
  if (method == "Network.requestWillBeSent") {
    tab.open_requests.insert(params.value("requestId", ""));
    tab.last_change = Clock::now();
    const std::string url = WithoutFragment(params.value("request", TkxJson::object()).value("url", ""));
    if (IsWebAddress(url) && url != WithoutFragment(own_address) && tab.requested.insert(url).second) {
      tab.requested_in_order.push_back(url);
    }
  } else if (method == "Network.loadingFinished" || method == "Network.loadingFailed") {
    tab.open_requests.erase(params.value("requestId", ""));
    tab.last_change = Clock::now();
  } else if (method == "Page.loadEventFired") {
    tab.loaded = true;
  } else if (method == "Inspector.targetCrashed") {
    tab.crashed = "the page's renderer crashed";
  } else if (method == "Target.detachedFromTarget") {
    if (tab.crashed.empty()) tab.crashed = "the page's tab went away";
  }
}

// Takes the tab's events until `done` holds, the tab is gone or `deadline` passes;
// true when `done` held.
template <class Done>
bool TakeEventsUntil(TkxDevToolsConnection& connection, const std::string& address, TabState& tab, TkxDeadline deadline,
                     Done done) {
  while (!done()) {
    if (!tab.crashed.empty() || !connection.Alive()) return false;
    // Waits in short slices, so that a condition that becomes true with time alone
    // (the quiet of network idle) is seen without a new event.
    const TkxDeadline slice = std::min(deadline, Clock::now() + milliseconds(100));
    if (std::optional<TkxJson> event = connection.NextEvent(tab.session, slice)) {
      TakeEvent(*event, address, tab);
    } else if (Clock::now() >= deadline) {
      return done();
    }
  }
  return true;
}

std::optional<TkxJson> Evaluate(TkxDevToolsConnection& connection, const TabState& tab, const char* script,
                                bool await_promise, TkxDeadline deadline) {
  std::optional<TkxJson> answer = connection.Call(
      "Runtime.evaluate", {{"expression", script}, {"returnByValue", true}, {"awaitPromise", await_promise}},
      tab.session, deadline);
  if (!answer || answer->contains("exceptionDetails")) return std::nullopt;
  return (*answer)["result"].value("value", TkxJson());
}

TkxJson HeadersObject(const std::vector<std::string>& lines) {
  TkxJson headers = TkxJson::object();
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    headers[line.substr(0, colon)] = value;
  }
  return headers;
}

// Loads, scrolls, waits and reads; the tab is open and attached. Failures go to `page`.
void LoadAndRead(TkxDevToolsConnection& connection, const TkxRenderSettings& settings, const std::string& address,
                 TabState& tab, TkxDeadline deadline, TkxRenderedPage& page) {
  const std::string limit_text = "the page did not settle within " + std::to_string(settings.PageLimitMs) + " ms";
  for (const char* domain : {"Page.enable", "Network.enable", "Inspector.enable"}) {
    if (!connection.Call(domain, TkxJson::object(), tab.session, deadline)) {
      page.Failure = "the tab did not answer";
      return;
    }
  }
  // A tab opened by the protocol may have no size of its own, and a page in a window of no
  // height shows nothing that loads when it comes into view.
  connection.Call("Emulation.setDeviceMetricsOverride",
                  {{"width", kViewWidth}, {"height", kViewHeight}, {"deviceScaleFactor", 1}, {"mobile", false}},
                  tab.session, deadline);
  if (!settings.UserAgent.empty()) {
    connection.Call("Network.setUserAgentOverride", {{"userAgent", settings.UserAgent}}, tab.session, deadline);
  }
  if (!settings.Headers.empty()) {
    connection.Call("Network.setExtraHTTPHeaders", {{"headers", HeadersObject(settings.Headers)}}, tab.session,
                    deadline);
  }
  std::string error;
  std::optional<TkxJson> navigated =
      connection.Call("Page.navigate", {{"url", address}}, tab.session, deadline, &error);
  if (navigated && navigated->contains("errorText")) error = (*navigated)["errorText"].get<std::string>();
  if (!navigated || !error.empty()) {
    // A renderer that crashed while loading ends the navigation with an error first; its
    // crash follows at once.
    TakeEventsUntil(connection, address, tab, std::min(deadline, Clock::now() + kCrashNews), [] { return false; });
    if (!tab.crashed.empty()) {
      page.Failure = tab.crashed;
    } else {
      page.Failure = error.empty() ? limit_text : "the page could not be loaded: " + error;
    }
    return;
  }
  if (!TakeEventsUntil(connection, address, tab, deadline, [&] { return tab.loaded; })) {
    page.Failure = tab.crashed.empty() ? limit_text : tab.crashed;
    return;
  }
  if (!Evaluate(connection, tab, kScrollScript, true, deadline)) {
    TakeEventsUntil(connection, address, tab, Clock::now(), [] { return false; });
    page.Failure = tab.crashed.empty() ? limit_text : tab.crashed;
    return;
  }
  // The quiet is counted from the end of the scroll: what the last steps asked for may
  // still be on its way, and a page quiet since its load would otherwise count as idle
  // before those requests were seen.
  tab.last_change = Clock::now();
  const bool idle = TakeEventsUntil(connection, address, tab, deadline, [&] {
    return tab.open_requests.empty() && Clock::now() - tab.last_change >= kIdleQuiet;
  });
  if (!tab.crashed.empty()) {
    page.Failure = tab.crashed;
    return;
  }
  // A page that keeps asking for more never idles: it ends at the limit, and what it
  // shows by then is still read.
  if (!idle) page.Failure = limit_text;
  // Reading takes a moment of its own, also for a page that settled at its very limit.
  const TkxDeadline read_deadline = std::max(deadline, Clock::now() + kReadGrace);
  std::optional<TkxJson> links = Evaluate(connection, tab, kLinksScript, false, read_deadline);
  if (!links || !links->is_array()) {
    if (page.Failure.empty()) page.Failure = tab.crashed.empty() ? limit_text : tab.crashed;
    return;
  }
  std::set<std::string> seen;
  for (const TkxJson& link : *links) {
    if (!link.is_string()) continue;
    const std::string url = WithoutFragment(link.get<std::string>());
    if (IsWebAddress(url) && seen.insert(url).second) page.Links.push_back(url);
  }
  if (settings.Snapshot) {
    std::optional<TkxJson> html = Evaluate(connection, tab, "document.documentElement.outerHTML", false, read_deadline);
    if (html && html->is_string()) page.Snapshot = html->get<std::string>();
  }
  page.Rendered = page.Failure.empty();
}

}  // namespace

TkxRenderedPage RenderPageInTab(TkxDevToolsConnection& connection, const TkxRenderSettings& settings,
                                const std::string& address) {
  const Clock::time_point start = Clock::now();
  const TkxDeadline deadline = start + milliseconds(settings.PageLimitMs);
  TkxRenderedPage page;
  std::optional<TkxJson> target = connection.Call("Target.createTarget", {{"url", "about:blank"}}, "", deadline);
  if (!target) {
    page.Failure = connection.Alive() ? "no tab could be opened" : "the browser is gone";
    return page;
  }
  const std::string target_id = target->value("targetId", "");
  std::optional<TkxJson> attached =
      connection.Call("Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}, "", deadline);
  TabState tab;
  if (attached) {
    tab.session = attached->value("sessionId", "");
    connection.Listen(tab.session);
    LoadAndRead(connection, settings, address, tab, deadline, page);
    connection.Forget(tab.session);
  } else {
    page.Failure = "the tab could not be attached";
  }
  // Whatever the page does, its tab goes; a tab that hangs is ended with its renderer.
  connection.Call("Target.closeTarget", {{"targetId", target_id}}, "", Clock::now() + kCloseLimit);
  page.Requested = std::move(tab.requested_in_order);
  page.Milliseconds = static_cast<int32_t>(std::chrono::duration_cast<milliseconds>(Clock::now() - start).count());
  return page;
}

}  // namespace velmora
