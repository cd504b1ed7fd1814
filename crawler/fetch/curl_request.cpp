#include "crawler/fetch/curl_request.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/tls_failure.h"
#include "foundation/ascii_text.h"

namespace velmora {
namespace {

constexpr long kReadPiece = 32768;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  const TkxSystemRequest* request;
  CURL* curl;
  std::string* headers;
  TkxBodySink body;
  bool started = false;
  bool aborted = false;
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
  auto* sink = static_cast<Sink*>(user);
  if (!sink->started) {
    sink->started = true;
    const char* type = nullptr;
    curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_TYPE, &type);
    curl_off_t declared = -1;
    curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
    // The system engine leaves content encodings alone.
    sink->body.Begin(type != nullptr ? type : "", {},
                     declared >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(declared)) : std::nullopt);
  }
  // Returning less than was given ends the transfer with a write error.
  return sink->body.Put(std::string_view(data, size * count)) ? size * count : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* sink = static_cast<Sink*>(user);
  sink->aborted = sink->request->ShouldAbort && sink->request->ShouldAbort();
  return sink->aborted ? 1 : 0;
}

// The standard OpenSSL environment variables replace the bundle and the folder of
// trusted certificates as OpenSSL itself reads them; libcurl alone ignores them.
void SetTrustStore(CURL* curl) {
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    curl_easy_setopt(curl, CURLOPT_CAINFO, file);
  }
  if (const char* folder = std::getenv("SSL_CERT_DIR"); folder != nullptr && *folder != '\0') {
    curl_easy_setopt(curl, CURLOPT_CAPATH, folder);
  }
}

// The failure code of a secure connection that curl could not make, or 0 when `result`
// is no TLS failure.
int TlsFailureOf(CURL* curl, CURLcode result, const std::string& address) {
  if (result == CURLE_PEER_FAILED_VERIFICATION) {
    long verified = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verified);
    // curl compares the host name itself once OpenSSL accepted the chain, and then
    // reports no reason (X509_V_OK) or an unspecified one (1): a refusal so is that
    // comparison's.
    return verified == 0 || verified == 1 ? kTlsHostMismatch : TlsVerifyFailureCode(verified);
  }
  if (result == CURLE_SSL_CONNECT_ERROR) {
    // A handshake the network broke off is no refusal.
    long os_error = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
    return os_error == 0 ? kTlsProtocolRefused : 0;
  }
  if (result == CURLE_OPERATION_TIMEDOUT && AsciiLowerCase(address.substr(0, 6)) == "https:") {
    // The connect time-out covers the handshake. A new connection that has a local port
    // got through to the server; without the time of a finished handshake, that is
    // where it stalled. (curl records no connect time until the handshake ends.)
    long connections = 0;
    long local_port = 0;
    curl_off_t secured = 0;
    curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connections);
    curl_easy_getinfo(curl, CURLINFO_LOCAL_PORT, &local_port);
    curl_easy_getinfo(curl, CURLINFO_APPCONNECT_TIME_T, &secured);
    if (connections > 0 && local_port > 0 && secured == 0) return kTlsHandshakeTimeout;
  }
  return 0;
}

}  // namespace

TkxSystemClient::TkxSystemClient() {
  GlobalInit();
  handle_ = curl_easy_init();
}

TkxSystemClient::~TkxSystemClient() {
  if (handle_ != nullptr) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

int TkxSystemClient::Request(const TkxSystemRequest& request, std::string& raw_headers, std::string& content,
                             TkxSpilledBody* spill) {
  raw_headers.clear();
  auto* curl = static_cast<CURL*>(handle_);
  Sink sink{&request, curl, &raw_headers, TkxBodySink(content, spill, request.BodyRules)};
  sink.body.Clear();
  if (curl == nullptr) return kCommError;
  // A reset clears the options of the previous request and keeps the open connections,
  // the TLS session and DNS caches and the loaded trust store.
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_URL, request.Address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.UserAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReadPiece);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, request.VerifyTls ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, request.VerifyTls ? 2L : 0L);
  SetTrustStore(curl);
  // HEAD goes as HTTP/1.1 like GET: an HTTP/1.0 request closes the connection after
  // every answer.
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  if (request.Head) {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  }
  if (!request.Cookie.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, request.Cookie.c_str());
  // curl keeps the list's pointer until the transfer ends.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> extra_headers(nullptr, curl_slist_free_all);
  for (const std::string& line : request.ExtraHeaders) {
    curl_slist* appended = curl_slist_append(extra_headers.get(), line.c_str());
    if (appended == nullptr) break;
    extra_headers.release();
    extra_headers.reset(appended);
  }
  if (extra_headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, extra_headers.get());
  if (!request.Username.empty() || !request.Password.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.Username.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.Password.c_str());
  }
  if (request.ConnectTimeout > 0)
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeout));
  if (request.ReadTimeout > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>((request.ReadTimeout + 999) / 1000));
  }
  if (request.TransferTimeout > 0)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.TransferTimeout));
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  const auto start = std::chrono::steady_clock::now();
  const CURLcode result = curl_easy_perform(curl);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // A page held in a temporary file while it arrived comes back into memory here.
  if (result == CURLE_OK && sink.body.Finish()) return 0;
  const bool too_large = sink.body.Status() == TkxBodySink::State::TooLarge;
  sink.body.Clear();
  if (too_large) return kResponseTooLarge;
  // curl keeps its own clock and rounds to milliseconds: its transfer limit may end a
  // request a little before ours says the limit was reached.
  constexpr auto kClockSlack = std::chrono::milliseconds(10);
  const bool past_deadline =
      request.TransferTimeout > 0 && elapsed + kClockSlack >= std::chrono::milliseconds(request.TransferTimeout);
  if (sink.aborted || (result == CURLE_OPERATION_TIMEDOUT && past_deadline)) return kTimeoutGeneric;
  if (const int tls = TlsFailureOf(curl, result, request.Address); tls != 0) return tls;
  return kCommError;
}

}  // namespace velmora
