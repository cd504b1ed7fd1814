#include "crawler/fetch/http_client.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <limits>
#include <optional>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/http_url.h"
#include "crawler/fetch/polled_socket.h"
#include "crawler/fetch/tls_client_context.h"
#include "crawler/fetch/tls_failure.h"
#include "foundation/ascii_text.h"

namespace velmora {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

constexpr std::size_t kReadChunk = 64 * 1024;

std::string Base64(const std::string& text) {
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string BasicCredentials(const std::string& user, const std::string& password) {
  return "Basic " + Base64(user + ":" + password);
}

bool IsIpAddress(const std::string& host) {
  error_code ec;
  asio::ip::make_address(host, ec);
  return !ec;
}

// A closed or broken connection; a reused connection that fails so before any byte of
// the response came was closed by the server while idle and is simply opened again.
bool IsConnectionLoss(const error_code& ec) {
  return ec == http::error::end_of_stream || ec == http::error::partial_message || ec == asio::error::eof ||
         ec == asio::error::connection_reset || ec == asio::error::connection_aborted ||
         ec == asio::error::broken_pipe || ec == asio::ssl::error::stream_truncated;
}

TkxHttpOutcome Classify(const error_code& ec, bool connecting) {
  if (ec == beast::error::timeout) return connecting ? TkxHttpOutcome::ConnectTimeout : TkxHttpOutcome::ReadTimeout;
  if (IsConnectionLoss(ec) || ec == asio::error::connection_refused || ec == asio::error::host_unreachable ||
      ec == asio::error::network_unreachable || ec == asio::error::not_connected) {
    return TkxHttpOutcome::SocketError;
  }
  return TkxHttpOutcome::Failed;
}

// A body type whose reader hands every piece to a TkxBodySink, which inflates, bounds
// and stores it: nothing of the body grows inside the parser.
struct SinkBody {
  struct value_type {
    TkxBodySink* sink = nullptr;
    bool inflate = false;  // inflate what the Content-Encoding names
  };

  class reader {
   public:
    // Made with the parser, before the header is read: its fields are looked at in init.
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>& header, value_type& body)
        : field_([&header](http::field name) { return std::string(header[name]); }), body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, error_code& ec) {
      const std::string encoding =
          body_.inflate ? AsciiLowerCase(field_(http::field::content_encoding)) : std::string();
      body_.sink->Begin(field_(http::field::content_type), encoding,
                        length ? std::optional<uint64_t>(*length) : std::nullopt);
      ec = body_.sink->Status() == TkxBodySink::State::Open ? error_code() : http::error::body_limit;
    }

    template <class Buffers>
    std::size_t put(const Buffers& buffers, error_code& ec) {
      std::size_t taken = 0;
      for (const auto piece : beast::buffers_range_ref(buffers)) {
        taken += piece.size();
        if (!body_.sink->Put(std::string_view(static_cast<const char*>(piece.data()), piece.size()))) {
          ec = http::error::body_limit;
          return taken;
        }
      }
      ec = {};
      return taken;
    }

    void finish(error_code& ec) { ec = body_.sink->Finish() ? error_code() : http::error::body_limit; }

   private:
    std::function<std::string(http::field)> field_;
    value_type& body_;
  };
};

using ResponseParser = http::response_parser<SinkBody>;

// A parser ready for a new response; the previous attempt's body is dropped.
void FreshParser(std::optional<ResponseParser>& parser, TkxBodySink& sink, bool inflate, bool head) {
  sink.Clear();
  parser.emplace();
  // The sink holds the limits; the parser's own would stop every large file.
  parser->body_limit(std::numeric_limits<std::uint64_t>::max());
  parser->get().body().sink = &sink;
  parser->get().body().inflate = inflate;
  if (head) parser->skip(true);
}

// Where one exchange goes: the address, the connection it needs (`key`, compared with
// the open one's) and where its cookies belong.
struct ExchangeTarget {
  TkxHttpUrl url;
  bool proxied = false;
  std::string key;
  TkxCookieAddress cookie_address;
  bool cookie_address_ok = false;
};

bool ExchangeTargetOf(const std::string& address, const std::string& proxy_host, ExchangeTarget& out) {
  if (!ParseHttpUrl(address, out.url)) return false;
  out.proxied = !proxy_host.empty();
  out.key = (out.url.Https ? "s:" : "p:") + out.url.HostHeader() + (out.proxied ? "@" + proxy_host : "");
  out.cookie_address_ok = CookieAddressOf(address, out.cookie_address);
  return true;
}

// The Basic credentials sent with the request; a 401 may replace them.
struct OfferedCredentials {
  bool send = false;
  std::string user;
  std::string password;
};

// "Name: value" lines joined by CR LF, each replacing a header of that name; lines
// without a name are left out.
void AddCustomHeaders(http::request<http::string_body>& request, const std::string& lines) {
  for (std::size_t start = 0; start < lines.size();) {
    std::size_t end = lines.find("\r\n", start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    start = end + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) continue;
    const std::size_t value_at = FindFirstNotOfSet(line, " \t", colon + 1);
    request.set(line.substr(0, colon), value_at == std::string::npos ? "" : line.substr(value_at));
  }
}

void AddCookieHeader(const TkxHttp& client, const ExchangeTarget& target, http::request<http::string_body>& request) {
  if (!client.AllowCookies || client.CookieStore() == nullptr || !target.cookie_address_ok) return;
  const std::string cookies = client.CookieStore()->CookieHeader(target.cookie_address, CookieNow());
  if (!cookies.empty()) request.set(http::field::cookie, cookies);
}

// The request as the client's settings shape it; custom headers come last, so they
// replace any header set before them.
http::request<http::string_body> BuildRequest(const TkxHttp& client, const std::string& method,
                                              const ExchangeTarget& target, const OfferedCredentials& offered,
                                              const std::string& body, const std::string& content_type) {
  const TkxHttpUrl& url = target.url;
  http::request<http::string_body> request;
  request.method_string(method);
  request.version(11);
  // A plain request through a proxy names the whole address; a tunnelled one only its path.
  request.target(target.proxied && !url.Https ? "http://" + url.HostHeader() + url.Target : url.Target);
  request.set(http::field::host, url.HostHeader());
  const std::pair<http::field, const std::string&> settings[] = {
      {http::field::user_agent, client.UserAgent},           {http::field::accept, client.Accept},
      {http::field::accept_charset, client.AcceptCharset},   {http::field::accept_encoding, client.AcceptEncoding},
      {http::field::accept_language, client.AcceptLanguage}, {http::field::connection, client.Connection}};
  for (const auto& [field, value] : settings)
    if (!value.empty()) request.set(field, value);
  if (offered.send) request.set(http::field::authorization, BasicCredentials(offered.user, offered.password));
  if (target.proxied && !url.Https && (!client.ProxyUsername.empty() || !client.ProxyPassword.empty())) {
    request.set(http::field::proxy_authorization, BasicCredentials(client.ProxyUsername, client.ProxyPassword));
  }
  AddCookieHeader(client, target, request);
  AddCustomHeaders(request, client.CustomHeaders);
  if (method == "GET") AddCustomHeaders(request, client.Validators);
  if (!body.empty() || method == "POST") {
    if (!content_type.empty()) request.set(http::field::content_type, content_type);
    request.body() = body;
    request.prepare_payload();
  }
  return request;
}

TkxHttpResponse ResponseOf(const http::response<SinkBody>& message) {
  TkxHttpResponse response;
  response.Status = static_cast<int>(message.result_int());
  for (const auto& field : message) {
    response.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  return response;
}

// Every cookie the response sets enters the store (when cookies are on) and is reported.
void TakeCookies(const TkxHttp& client, const TkxHttpResponse& response, const TkxCookieAddress& from) {
  if (client.CookieStore() == nullptr || !client.AllowCookies) return;
  const double now = CookieNow();
  for (const auto& [name, value] : response.Headers) {
    if (!EqualsNoCase(name, "Set-Cookie")) continue;
    TkxCookie cookie;
    if (!TkxCookieStore::ParseSetCookie(value, from, now, cookie)) continue;
    client.CookieStore()->Add(cookie, now);
    if (client.OnNewCookie) client.OnNewCookie(cookie);
  }
}

// After a 401: true when the client offers new credentials to try (now in `offered`).
bool RetryWithNewCredentials(const TkxHttp& client, int status, int auth_round, OfferedCredentials& offered) {
  if (status != 401 || !client.OnAuthorization || auth_round >= client.MaxAuthRetries) return false;
  std::string user = offered.user;
  std::string password = offered.password;
  if (!client.OnAuthorization(user, password)) return false;
  offered = OfferedCredentials{true, user, password};
  return true;
}

// How one request on the connection ended.
struct Transferred {
  TkxHttpOutcome outcome = TkxHttpOutcome::Done;
  // False when the proxy refused the tunnel: its status stands for the response, and
  // nothing more is done with it.
  bool from_server = true;
};

}  // namespace

std::string TkxHttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : Headers)
    if (EqualsNoCase(key, name)) return value;
  return {};
}

std::string TkxHttpResponse::RawHeaders() const {
  std::string text;
  for (const auto& [key, value] : Headers) {
    if (!text.empty()) text += "\r\n";
    text += key + ": " + value;
  }
  return text;
}

struct TkxHttp::Impl {
  struct Step {
    error_code ec;
    bool connecting = false;
  };

  asio::io_context ioc;
  // Shared with every client of the process that trusts the same way; it resumes the
  // TLS sessions any of them made.
  std::shared_ptr<TkxTlsClientContext> tls_context;
  std::string tls_place;  // what the secure connection leads to, while it lives
  std::unique_ptr<TkxPolledSocket> plain;
  std::unique_ptr<beast::ssl_stream<TkxPolledSocket>> tls;
  std::string key;  // what the open connection leads to
  beast::flat_buffer buffer;

  TkxPolledSocket& Lowest() { return tls ? beast::get_lowest_layer(*tls) : *plain; }

  bool Open() {
    if (!plain && !tls) return false;
    return Lowest().socket().is_open();
  }

  void Close() {
    if (plain || tls) {
      error_code ignored;
      Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
      Lowest().socket().close(ignored);
    }
    tls.reset();
    plain.reset();
    key.clear();
    buffer.clear();
  }

  void Expire(int32_t ms) { Lowest().SetTimeout(ms); }

  // Set for one request: when it must end, and who may end it early.
  std::optional<std::chrono::steady_clock::time_point> deadline;
  const std::function<bool()>* abort = nullptr;
  TkxHttpOutcome interrupt = TkxHttpOutcome::Done;  // Done: not interrupted

  // While a handshake runs: when the connect time-out ends it. Each wait of the socket
  // is bounded on its own, so a server that sends its handshake a few bytes at a time
  // is stopped by this.
  std::optional<std::chrono::steady_clock::time_point> handshake_deadline;
  bool HandshakeOverdue() const {
    return handshake_deadline && std::chrono::steady_clock::now() >= *handshake_deadline;
  }

  // True once the request must end: past its deadline, or asked to abort.
  bool Interrupted() {
    if (interrupt == TkxHttpOutcome::Done) {
      if (abort != nullptr && *abort && (*abort)()) {
        interrupt = TkxHttpOutcome::Aborted;
      } else if (deadline && std::chrono::steady_clock::now() >= *deadline) {
        interrupt = TkxHttpOutcome::TransferTimeout;
      }
    }
    return interrupt != TkxHttpOutcome::Done;
  }

  template <class Fn>
  void WithStream(Fn&& fn) {
    if (tls) {
      fn(*tls);
    } else {
      fn(*plain);
    }
  }

  error_code Write(http::request<http::string_body>& request, int32_t timeout) {
    error_code result;
    Expire(timeout);
    WithStream([&](auto& stream) { http::write(stream, request, result); });
    return result;
  }

  // Reads one response; `got_bytes` tells whether any of it arrived.
  template <class Parser>
  error_code Read(Parser& parser, int32_t timeout, bool& got_bytes) {
    got_bytes = buffer.size() > 0;
    // Each read takes what the buffer's free capacity allows, and a buffer the parser
    // empties never grows: without room reserved, bodies come in 512-byte reads.
    if (buffer.capacity() < kReadChunk) buffer.reserve(kReadChunk);
    error_code result;
    while (!parser.is_done()) {
      Expire(timeout);
      std::size_t used = 0;
      WithStream([&](auto& stream) { used = http::read_some(stream, buffer, parser, result); });
      if (used > 0 || buffer.size() > 0) got_bytes = true;
      if (!result && Interrupted()) result = asio::error::operation_aborted;
      if (result) break;
    }
    return result;
  }

  Step Connect(const TkxHttp& client, const TkxHttpUrl& url, const std::string& wanted_key, std::string& error_text) {
    Close();
    const bool proxied = !client.ProxyHost.empty();
    const std::string& host = proxied ? client.ProxyHost : url.Host;
    const uint16_t port = proxied ? client.ProxyPort : url.Port;
    tcp::resolver resolver(ioc);
    Step step;
    step.connecting = true;
    const auto endpoints = resolver.resolve(host, std::to_string(port), step.ec);
    if (step.ec) {
      step.ec = asio::error::host_unreachable;
      error_text = "host not found: " + host;
      return step;
    }
    plain = std::make_unique<TkxPolledSocket>(ioc);
    plain->SetInterrupt([this] { return Interrupted() || HandshakeOverdue(); });
    const auto connect_start = std::chrono::steady_clock::now();
    Expire(client.ConnectTimeout);
    step.ec = plain->Connect(endpoints);
    if (step.ec) {
      error_text = "connect: " + step.ec.message();
      Close();
      return step;
    }
    plain->socket().set_option(tcp::no_delay(true), step.ec);
    step.ec = {};
    step.connecting = false;
    if (url.Https) {
      if (proxied) {
        step.ec = Tunnel(client, url, error_text);
        if (step.ec) return step;
      }
      // The handshake gets what the connection left of the connect time-out.
      int32_t handshake_ms = client.ReadTimeout;
      if (client.ConnectTimeout > 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - connect_start);
        handshake_ms = std::max<int32_t>(1, client.ConnectTimeout - static_cast<int32_t>(spent.count()));
        handshake_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(handshake_ms);
      }
      step.ec = Handshake(client, url.Host, wanted_key, handshake_ms, error_text);
      handshake_deadline.reset();
      if (step.ec) return step;
    }
    key = wanted_key;
    return step;
  }

  // CONNECT through the proxy; a refusal is a response of its own (a 407, say), which
  // the caller reads from `proxy_status` (0 while no proxy refused: a tunnel that stands
  // says nothing of how the connection through it ends).
  int proxy_status = 0;
  error_code Tunnel(const TkxHttp& client, const TkxHttpUrl& url, std::string& error_text) {
    const std::string authority = url.HostHeader().find(':') == std::string::npos
                                      ? url.HostHeader() + ":" + std::to_string(url.Port)
                                      : url.HostHeader();
    http::request<http::string_body> request{http::verb::connect, authority, 11};
    request.set(http::field::host, authority);
    if (!client.UserAgent.empty()) request.set(http::field::user_agent, client.UserAgent);
    if (!client.ProxyUsername.empty() || !client.ProxyPassword.empty()) {
      request.set(http::field::proxy_authorization, BasicCredentials(client.ProxyUsername, client.ProxyPassword));
    }
    error_code ec = Write(request, client.ReadTimeout);
    if (ec) return ec;
    http::response_parser<http::empty_body> parser;
    parser.skip(true);
    bool got = false;
    ec = Read(parser, client.ReadTimeout, got);
    if (ec) return ec;
    if (const int status = static_cast<int>(parser.get().result_int()); status != 200) {
      proxy_status = status;
      error_text = "proxy refused the tunnel";
      return asio::error::connection_refused;
    }
    return {};
  }

  // After a handshake that failed with access_denied: the failure code that says why.
  int tls_failure = 0;

  error_code Handshake(const TkxHttp& client, const std::string& host, const std::string& wanted_key, int32_t timeout,
                       std::string& error_text) {
    tls_context = TkxTlsClientContext::For(client.TlsVerify);
    tls_place = wanted_key;
    tls = std::make_unique<beast::ssl_stream<TkxPolledSocket>>(std::move(*plain), tls_context->Context());
    plain.reset();
    if (!IsIpAddress(host)) SSL_set_tlsext_host_name(tls->native_handle(), host.c_str());
    tls_context->Prepare(tls->native_handle(), &tls_place);
    error_code ec;
    if (client.TlsVerify) {
      tls->set_verify_mode(asio::ssl::verify_peer, ec);
      // OpenSSL checks the name itself, so that a mismatch comes back as its own
      // verify result rather than as a refusal without a reason.
      X509_VERIFY_PARAM* param = SSL_get0_param(tls->native_handle());
      if (IsIpAddress(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
      } else {
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
      }
    } else {
      tls->set_verify_mode(asio::ssl::verify_none, ec);
    }
    Expire(timeout);
    tls->handshake(asio::ssl::stream_base::client, ec);
    if (!ec) return ec;
    const long verified = SSL_get_verify_result(tls->native_handle());
    const bool overdue = ec == beast::error::timeout || (ec == asio::error::operation_aborted && HandshakeOverdue());
    error_text = "TLS: " + ec.message();
    Close();
    if (IsConnectionLoss(ec) || (ec == asio::error::operation_aborted && !overdue)) return ec;
    // Not the network's doing: the handshake took too long, the certificate was refused,
    // or the server and we share no protocol version or cipher.
    if (overdue) {
      tls_failure = kTlsHandshakeTimeout;
    } else if (client.TlsVerify && verified != X509_V_OK) {
      tls_failure = TlsVerifyFailureCode(verified);
    } else {
      tls_failure = kTlsProtocolRefused;
    }
    return asio::error::access_denied;
  }

  // How sending a request on one connection ended.
  struct Sent {
    Step step;
    bool connect_failed = false;  // no connection could be opened: `step` tells why
    bool got_bytes = false;       // some of the response arrived
  };

  // Sends `request` and reads its response into `parser`, on the open connection when
  // `reuse` (it leads to target), else on a new one.
  Sent SendOnce(TkxHttp& client, http::request<http::string_body>& request, const ExchangeTarget& target,
                ResponseParser& parser, bool reuse) {
    Sent sent;
    if (!reuse) {
      proxy_status = 0;
      sent.step = Connect(client, target.url, target.key, client.error_text_);
      sent.connect_failed = static_cast<bool>(sent.step.ec);
      if (sent.connect_failed) return sent;
    }
    sent.step.ec = Write(request, client.ReadTimeout);
    if (!sent.step.ec) sent.step.ec = Read(parser, client.ReadTimeout, sent.got_bytes);
    return sent;
  }

  Transferred ConnectFailure(TkxHttp& client, const Step& step) {
    if (proxy_status > 0) {
      client.response_.Status = proxy_status;
      Close();
      return {TkxHttpOutcome::Done, false};
    }
    if (step.ec == asio::error::access_denied) {
      client.tls_failure_ = tls_failure;
      return {TkxHttpOutcome::TlsRefused};
    }
    return {Classify(step.ec, step.connecting)};
  }

  // A read or write that failed; the connection is closed, as it is in an unknown state.
  TkxHttpOutcome TransferFailure(TkxHttp& client, const error_code& ec, const TkxBodySink& sink) {
    Close();
    if (ec != http::error::body_limit) {
      client.error_text_ = ec.message();
      return Classify(ec, false);
    }
    if (sink.Status() == TkxBodySink::State::DecompressError) {
      client.error_text_ = "the body did not inflate (" + client.response_.Header("Content-Encoding") + ")";
      return TkxHttpOutcome::DecompressError;
    }
    if (sink.Status() == TkxBodySink::State::StoreError) {
      client.error_text_ = "the body could not be kept in its temporary file";
      return TkxHttpOutcome::Failed;
    }
    client.error_text_ =
        "the body, or its inflated form, passes " + std::to_string(sink.Limit()) + " bytes or a sane inflation ratio";
    return TkxHttpOutcome::TooLarge;
  }

  // One request and its response; its status and headers go into the client's response.
  // A reused connection that the server closed while idle is opened again once.
  Transferred Transfer(TkxHttp& client, http::request<http::string_body>& request, const ExchangeTarget& target,
                       bool head, TkxBodySink& sink) {
    std::optional<ResponseParser> parser;
    FreshParser(parser, sink, client.Compressor && !head, head);
    const bool reused = Open() && key == target.key;
    Sent sent = SendOnce(client, request, target, *parser, reused);
    if (reused && sent.step.ec && !sent.got_bytes && IsConnectionLoss(sent.step.ec)) {
      Close();
      FreshParser(parser, sink, client.Compressor && !head, head);
      sent = SendOnce(client, request, target, *parser, false);
    }
    if (sent.connect_failed) return ConnectFailure(client, sent.step);
    if (parser->is_header_done()) client.response_ = ResponseOf(parser->get());
    if (sent.step.ec) return {TransferFailure(client, sent.step.ec, sink)};
    if (!parser->get().keep_alive() || EqualsNoCase(client.Connection, "close")) Close();
    return {};
  }
};

TkxHttp::TkxHttp() : impl_(std::make_unique<Impl>()), cookie_store_(new TkxCookieStore), owns_cookie_store_(true) {}

TkxHttp::~TkxHttp() {
  Disconnect();
  if (owns_cookie_store_) delete cookie_store_;
}

void TkxHttp::SetCookieStore(TkxCookieStore* store) {
  if (owns_cookie_store_) delete cookie_store_;
  cookie_store_ = store;
  owns_cookie_store_ = false;
}

bool TkxHttp::Connected() const {
  return impl_->Open();
}

void TkxHttp::Disconnect() {
  impl_->Close();
}

TkxHttpOutcome TkxHttp::Request(const std::string& method, const std::string& address, const std::string& body,
                                const std::string& content_type, std::string& content, TkxSpilledBody* spill) {
  TkxBodySink sink(content, spill, BodyRules);
  sink.Clear();
  impl_->interrupt = TkxHttpOutcome::Done;
  impl_->abort = &ShouldAbort;
  impl_->deadline.reset();
  if (TransferTimeout > 0) {
    impl_->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TransferTimeout);
  }
  TkxHttpOutcome outcome =
      ShouldAbort && ShouldAbort() ? TkxHttpOutcome::Aborted : Exchange(method, address, body, content_type, sink);
  if (impl_->interrupt != TkxHttpOutcome::Done && outcome != TkxHttpOutcome::Done) {
    outcome = impl_->interrupt;
    error_text_ = outcome == TkxHttpOutcome::Aborted ? "stopped" : "the transfer took longer than its time limit";
    impl_->Close();
  }
  if (outcome != TkxHttpOutcome::Done) sink.Clear();
  impl_->abort = nullptr;
  return outcome;
}

TkxHttpOutcome TkxHttp::Exchange(const std::string& method, const std::string& address, const std::string& body,
                                 const std::string& content_type, TkxBodySink& sink) {
  response_ = TkxHttpResponse{};
  error_text_.clear();
  tls_failure_ = 0;
  ExchangeTarget target;
  if (!ExchangeTargetOf(address, ProxyHost, target)) {
    error_text_ = "not a web address";
    return TkxHttpOutcome::Failed;
  }
  OfferedCredentials offered{BasicAuthentication, BasicAuthentication ? Username : std::string(),
                             BasicAuthentication ? Password : std::string()};
  for (int auth_round = 0;; ++auth_round) {
    http::request<http::string_body> request = BuildRequest(*this, method, target, offered, body, content_type);
    const Transferred sent = impl_->Transfer(*this, request, target, method == "HEAD", sink);
    if (sent.outcome != TkxHttpOutcome::Done || !sent.from_server) return sent.outcome;
    if (target.cookie_address_ok) TakeCookies(*this, response_, target.cookie_address);
    if (!RetryWithNewCredentials(*this, response_.Status, auth_round, offered)) return TkxHttpOutcome::Done;
  }
}

}  // namespace velmora
