#include "crawler/fetch/curl_request.h"

#include <curl/curl.h>

#include <mutex>

namespace velmora {
namespace {

constexpr long kReadPiece = 32768;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string* headers;
  std::string* content;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::string_view line(data, size * count);
  // A new status line starts the headers of another response (a 100 Continue before
  // the real one, an authentication round): only the last response counts.
  if (line.starts_with("HTTP/")) sink->headers->clear();
  sink->headers->append(line);
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Sink*>(user)->content->append(data, size * count);
  return size * count;
}

}  // namespace

void SystemEngineRequest(const TkxSystemRequest& request, std::string& raw_headers, std::string& content) {
  GlobalInit();
  raw_headers.clear();
  content.clear();
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return;
  Sink sink{&raw_headers, &content};
  curl_easy_setopt(curl, CURLOPT_URL, request.Address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReadPiece);
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, request.VerifyTls ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, request.VerifyTls ? 2L : 0L);
  if (request.Head) {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  }
  if (!request.Username.empty() || !request.Password.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.Username.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.Password.c_str());
  }
  if (request.ConnectTimeout > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeout));
  if (request.ReadTimeout > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((request.ReadTimeout + 999) / 1000));
  }
  curl_easy_perform(curl);
  curl_easy_cleanup(curl);
}

}  // namespace velmora
