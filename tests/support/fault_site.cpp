/*
 * Serves a numbered test site through a ScriptServer. Answer turns a request path into a page
 * index and looks up the path's fault with the pure FaultOf. It records that fault under mutex_ in
 * the decision, count and answer maps, builds the page with PageBody, and bends the response into
 * the chosen failure. The accessors copy those maps under the same lock, so a test can read them
 * while the server still answers.
 */
#include "tests/support/fault_site.h"

#include <charconv>
#include <string_view>

namespace velmora::test {

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "none";
    case Fault::ServerError:
      return "500";
    case Fault::Reset:
      return "reset";
    case Fault::Stall:
      return "stall";
    case Fault::Truncated:
      return "truncated";
  }
  return "?";
}

FaultSite::FaultSite(std::size_t pages, int stall_ms)
    : pages_(pages), stall_ms_(stall_ms), server_([this](const ScriptRequest& request) { return Answer(request); }) {}

Fault FaultSite::FaultOf(const std::string& path) {
  if (path == "/") return Fault::None;
  // FNV-1a: the same fault for an address on every request, spread evenly over addresses.
  uint64_t hash = 14695981039346656037ull;
  for (char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // Each fault gets a band of the 2000 values: below 40 is 2 %, 40 to 59 is 1 %, 60 to 79 is 1 %,
  // 80 to 89 is 0.5 %.
  const uint64_t per_mille = (hash >> 16) % 2000;  // half per mille
  if (per_mille < 40) return Fault::ServerError;
  if (per_mille < 60) return Fault::Reset;
  if (per_mille < 80) return Fault::Stall;
  if (per_mille < 90) return Fault::Truncated;
  return Fault::None;
}

std::map<std::string, Fault> FaultSite::Decisions() const {
  std::lock_guard hold(mutex_);
  return decisions_;
}

std::map<Fault, std::size_t> FaultSite::Counts() const {
  std::lock_guard hold(mutex_);
  return counts_;
}

std::size_t FaultSite::AnswersOf(const std::string& path) const {
  std::lock_guard hold(mutex_);
  const auto found = answers_.find(path);
  return found == answers_.end() ? 0 : found->second;
}

std::string FaultSite::PageBody(std::size_t index) const {
  std::string body = "<html><head><title>Page " + std::to_string(index) + "</title></head><body>\n";
  const auto link = [&](std::size_t target) {
    if (target < pages_)
      body += "<a href=\"/p" + std::to_string(target) + ".html\">" + std::to_string(target) + "</a>\n";
  };
  // With 100 pages, page 3 links 31 to 40 and (3*7919+13)%100 = 70; link drops any target at or
  // past pages_.
  for (std::size_t child = 10 * index + 1; child <= 10 * index + 10; ++child) link(child);
  link((index * 7919 + 13) % pages_);
  body += "<p>" + std::string(2000, 's') + "</p></body></html>\n";
  return body;
}

ScriptResponse FaultSite::Answer(const ScriptRequest& request) {
  ScriptResponse response;
  response.headers = {{"Content-Type", "text/html"}};
  std::size_t index = 0;
  const std::string& path = request.target;
  if (path != "/") {
    const std::string_view name = path;
    const bool numbered =
        name.starts_with("/p") && name.ends_with(".html") &&
        std::from_chars(name.data() + 2, name.data() + name.size() - 5, index).ptr == name.data() + name.size() - 5;
    if (!numbered || index >= pages_) {
      response.status = 404;
      response.reason = "Not Found";
      return response;
    }
  }
  // Only paths that got past the 404 checks are recorded; the home page keeps index 0.
  const Fault fault = FaultOf(path);
  {
    std::lock_guard hold(mutex_);
    decisions_[path] = fault;
    ++counts_[fault];
    ++answers_[path];
  }
  response.body = PageBody(index);
  switch (fault) {
    case Fault::None:
      break;
    case Fault::ServerError:
      response.status = 500;
      response.reason = "Internal Server Error";
      break;
    case Fault::Reset:
      // The head goes out with no body byte, and Serve then closes the connection with an RST.
      response.reset_after_body_bytes = 0;
      break;
    case Fault::Stall:
      response.delay_before_ms = stall_ms_;
      break;
    // raw replaces the status, headers and body, and SendResponse ends the connection after
    // sending it.
    case Fault::Truncated:
      // A head that promises the whole body, half of it, and the connection closed.
      response.raw =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(response.body.size()) +
          "\r\nConnection: close\r\n\r\n" + response.body.substr(0, response.body.size() / 2);
      break;
  }
  return response;
}

}  // namespace velmora::test
