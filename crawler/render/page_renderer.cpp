#include "crawler/render/page_renderer.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "crawler/render/devtools_connection.h"
#include "crawler/render/tab_render.h"

namespace velmora {

namespace {

constexpr int kStartLimitMs = 30000;

}  // namespace

TkxPageRenderer::TkxPageRenderer(TkxRenderSettings settings) : settings_(std::move(settings)) {}

TkxPageRenderer::~TkxPageRenderer() {
  End();
}

std::shared_ptr<TkxDevToolsConnection> TkxPageRenderer::Connection(std::string& failure) {
  std::lock_guard<std::mutex> hold(lock_);
  if (ended_) {
    failure = "the scan ended";
    return nullptr;
  }
  // A browser that died is started again: one crash of the whole browser costs the
  // pages rendered at that moment, not the rest of the scan.
  if (connection_ && connection_->Alive()) return connection_;
  try {
    connection_ = std::make_shared<TkxDevToolsConnection>(std::make_unique<TkxBrowserProcess>(settings_.Program));
  } catch (const std::exception& error) {
    connection_.reset();
    failure = error.what();
    return nullptr;
  }
  // The start of the browser is no part of any page's limit: its first answer says it is
  // ready for tabs.
  const auto started = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  if (!connection_->Call("Browser.getVersion", TkxJson::object(), "", started)) {
    connection_->End();
    connection_.reset();
    failure = "the browser did not start";
    return nullptr;
  }
  return connection_;
}

TkxRenderedPage TkxPageRenderer::Render(const std::string& address) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    tab_freed_.wait(hold, [this] { return ended_ || busy_tabs_ < std::max(settings_.Tabs, 1); });
    ++busy_tabs_;
  }
  TkxRenderedPage page;
  if (std::shared_ptr<TkxDevToolsConnection> connection = Connection(page.Failure)) {
    page = RenderPageInTab(*connection, settings_, address);
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    --busy_tabs_;
  }
  tab_freed_.notify_one();
  return page;
}

void TkxPageRenderer::End() {
  std::shared_ptr<TkxDevToolsConnection> connection;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
    connection = std::move(connection_);
  }
  tab_freed_.notify_all();
  // The last render under way may still hold the connection; the browser ends now all
  // the same, and the connection's reader goes with the last holder.
  if (connection) connection->End();
}

int TkxPageRenderer::BrowserProcessGroup() {
  std::lock_guard<std::mutex> hold(lock_);
  return connection_ && connection_->Alive() ? connection_->Browser().ProcessGroup() : -1;
}

}  // namespace velmora
