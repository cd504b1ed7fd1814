/*
 * A reader thread pulls NUL-ended messages from the browser in short slices, parses each as JSON
 * and sorts it under lock_. Answers carrying an "id" go to answers_, events carrying a "sessionId"
 * go to that session's queue, and a detach event goes to the queue of the session it names. Call
 * and NextEvent wait on changed_ for their own entry. Setting alive_ to false, by End or by a
 * closed pipe, wakes every waiter. The destructor ends the browser before it joins the reader.
 */
#include "crawler/render/devtools_connection.h"

namespace velmora {

namespace {

// The reader wakes at least this often, so it sees alive_ turned false by End even when the
// browser stays silent.
constexpr int kReadSliceMs = 200;

}  // namespace

TkxDevToolsConnection::TkxDevToolsConnection(std::unique_ptr<TkxBrowserProcess> browser)
    : browser_(std::move(browser)) {
  // Started last: the loop uses browser_ at once.
  reader_ = std::thread([this] { ReadLoop(); });
}

TkxDevToolsConnection::~TkxDevToolsConnection() {
  End();
  // The join returns within about one read slice, because End has already cleared alive_.
  if (reader_.joinable()) reader_.join();
}

void TkxDevToolsConnection::ReadLoop() {
  while (true) {
    std::optional<std::string> message = browser_->Receive(kReadSliceMs);
    if (message) {
      // Parsing without exceptions turns malformed text into a discarded value, which is dropped
      // like any non-object.
      TkxJson parsed = TkxJson::parse(*message, nullptr, false);
      if (!parsed.is_discarded() && parsed.is_object()) Dispatch(std::move(parsed));
      continue;
    }
    std::lock_guard<std::mutex> hold(lock_);
    // Reached only after a slice with no message.
    if (browser_->Closed() || !alive_) {
      alive_ = false;
      changed_.notify_all();
      return;
    }
  }
}

void TkxDevToolsConnection::Dispatch(TkxJson message) {
  std::lock_guard<std::mutex> hold(lock_);
  if (message.contains("id")) {
    const int64_t id = message["id"].get<int64_t>();
    // An answer nobody waits for any more (its caller timed out) is dropped.
    if (waiting_.count(id) != 0) answers_[id] = std::move(message);
  } else if (message.contains("sessionId")) {
    const auto queue = events_.find(message["sessionId"].get<std::string>());
    // Events of a session that was never listened to, or was forgotten, are dropped.
    if (queue != events_.end()) queue->second.push_back(std::move(message));
  } else if (message.value("method", "") == "Target.detachedFromTarget") {
    // A tab whose target went away (a crashed renderer among others) gets the event on
    // its own queue, so that its render stops waiting.
    const std::string session = message["params"].value("sessionId", "");
    const auto queue = events_.find(session);
    if (queue != events_.end()) queue->second.push_back(std::move(message));
  }
  changed_.notify_all();
}

std::optional<TkxJson> TkxDevToolsConnection::Call(const std::string& method, const TkxJson& params,
                                                   const std::string& session, TkxDeadline deadline,
                                                   std::string* error) {
  int64_t id;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!alive_) return std::nullopt;
    id = next_id_++;
    // Registered before the command is sent, so an answer that comes back at once is kept by
    // Dispatch.
    waiting_.insert(id);
  }
  TkxJson command = {{"id", id}, {"method", method}, {"params", params}};
  if (!session.empty()) command["sessionId"] = session;
  bool sent;
  {
    // A separate lock, so a slow write never blocks the reader's dispatching.
    std::lock_guard<std::mutex> hold(send_lock_);
    sent = browser_->Send(command.dump());
  }
  std::unique_lock<std::mutex> hold(lock_);
  if (sent) changed_.wait_until(hold, deadline, [&] { return answers_.count(id) != 0 || !alive_; });
  // After this, a late answer is dropped.
  waiting_.erase(id);
  const auto answer = answers_.find(id);
  if (answer == answers_.end()) return std::nullopt;
  TkxJson message = std::move(answer->second);
  answers_.erase(answer);
  if (message.contains("error")) {
    if (error != nullptr) *error = message["error"].value("message", "error");
    return std::nullopt;
  }
  // A success without "result" still gives an engaged, empty object.
  return message.value("result", TkxJson::object());
}

void TkxDevToolsConnection::Listen(const std::string& session) {
  std::lock_guard<std::mutex> hold(lock_);
  // Creates an empty queue; a second call keeps the events already queued.
  events_[session];
}

void TkxDevToolsConnection::Forget(const std::string& session) {
  std::lock_guard<std::mutex> hold(lock_);
  events_.erase(session);
}

std::optional<TkxJson> TkxDevToolsConnection::NextEvent(const std::string& session, TkxDeadline deadline) {
  std::unique_lock<std::mutex> hold(lock_);
  const auto queue = events_.find(session);
  if (queue == events_.end()) return std::nullopt;
  changed_.wait_until(hold, deadline, [&] { return !queue->second.empty() || !alive_; });
  // Events queued before the browser died are still handed out.
  if (queue->second.empty()) return std::nullopt;
  TkxJson event = std::move(queue->second.front());
  queue->second.pop_front();
  return event;
}

bool TkxDevToolsConnection::Alive() {
  std::lock_guard<std::mutex> hold(lock_);
  return alive_;
}

void TkxDevToolsConnection::End() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    alive_ = false;
    changed_.notify_all();
  }
  // Called outside lock_, because it can wait seconds for the process group while the reader and
  // waiters need the lock.
  browser_->End();
}

}  // namespace velmora
