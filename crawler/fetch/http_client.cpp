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
  // the caller reads from `proxy_status`.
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
    proxy_status = static_cast<int>(parser.get().result_int());
    if (proxy_status != 200) {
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
  TkxHttpUrl url;
  if (!ParseHttpUrl(address, url)) {
    error_text_ = "not a web address";
    return TkxHttpOutcome::Failed;
  }
  const bool head = method == "HEAD";
  const bool proxied = !ProxyHost.empty();
  const std::string wanted_key = (url.Https ? "s:" : "p:") + url.HostHeader() + (proxied ? "@" + ProxyHost : "");
  TkxCookieAddress cookie_address;
  const bool cookie_address_ok = CookieAddressOf(address, cookie_address);

  bool send_auth = BasicAuthentication;
  std::string offered_user = send_auth ? Username : std::string();
  std::string offered_password = send_auth ? Password : std::string();
  for (int auth_round = 0;; ++auth_round) {
    http::request<http::string_body> request;
    request.method_string(method);
    request.version(11);
    request.target(proxied && !url.Https ? (url.Https ? "https://" : "http://") + url.HostHeader() + url.Target
                                         : url.Target);
    request.set(http::field::host, url.HostHeader());
    if (!UserAgent.empty()) request.set(http::field::user_agent, UserAgent);
    if (!Accept.empty()) request.set(http::field::accept, Accept);
    if (!AcceptCharset.empty()) request.set(http::field::accept_charset, AcceptCharset);
    if (!AcceptEncoding.empty()) request.set(http::field::accept_encoding, AcceptEncoding);
    if (!AcceptLanguage.empty()) request.set(http::field::accept_language, AcceptLanguage);
    if (!Connection.empty()) request.set(http::field::connection, Connection);
    if (send_auth) request.set(http::field::authorization, BasicCredentials(offered_user, offered_password));
    if (proxied && !url.Https && (!ProxyUsername.empty() || !ProxyPassword.empty())) {
      request.set(http::field::proxy_authorization, BasicCredentials(ProxyUsername, ProxyPassword));
    }
    if (AllowCookies && cookie_store_ != nullptr && cookie_address_ok) {
      const std::string cookies = cookie_store_->CookieHeader(cookie_address, CookieNow());
      if (!cookies.empty()) request.set(http::field::cookie, cookies);
    }
    for (std::size_t start = 0; start < CustomHeaders.size();) {
      std::size_t end = CustomHeaders.find("\r\n", start);
      if (end == std::string::npos) end = CustomHeaders.size();
      const std::string line = CustomHeaders.substr(start, end - start);
      start = end + 2;
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos || colon == 0) continue;
      const std::size_t value_at = FindFirstNotOfSet(line, " \t", colon + 1);
      request.set(line.substr(0, colon), value_at == std::string::npos ? "" : line.substr(value_at));
    }
    if (!body.empty() || method == "POST") {
      if (!content_type.empty()) request.set(http::field::content_type, content_type);
      request.body() = body;
      request.prepare_payload();
    }

    std::optional<http::response_parser<SinkBody>> parser;
    auto fresh_parser = [&] {
      sink.Clear();
      parser.emplace();
      // The sink holds the limits; the parser's own would stop every large file.
      parser->body_limit(std::numeric_limits<std::uint64_t>::max());
      parser->get().body().sink = &sink;
      parser->get().body().inflate = Compressor && !head;
      if (head) parser->skip(true);
    };
    fresh_parser();
    error_code ec;
    bool reused = impl_->Open() && impl_->key == wanted_key;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!reused) {
        impl_->proxy_status = 0;
        const Impl::Step step = impl_->Connect(*this, url, wanted_key, error_text_);
        if (step.ec) {
          if (impl_->proxy_status > 0) {
            response_.Status = impl_->proxy_status;
            impl_->Close();
            return TkxHttpOutcome::Done;
          }
          if (step.ec == asio::error::access_denied) {
            tls_failure_ = impl_->tls_failure;
            return TkxHttpOutcome::TlsRefused;
          }
          return Classify(step.ec, step.connecting);
        }
      }
      ec = impl_->Write(request, ReadTimeout);
      bool got_bytes = false;
      if (!ec) ec = impl_->Read(*parser, ReadTimeout, got_bytes);
      if (ec && reused && !got_bytes && IsConnectionLoss(ec)) {
        impl_->Close();
        reused = false;
        fresh_parser();
        continue;
      }
      break;
    }
    if (parser->is_header_done()) {
      const auto& message = parser->get();
      response_.Status = static_cast<int>(message.result_int());
      response_.Headers.clear();
      for (const auto& field : message) {
        response_.Headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      }
    }
    if (ec == http::error::body_limit) {
      impl_->Close();
      if (sink.Status() == TkxBodySink::State::DecompressError) {
        error_text_ = "the body did not inflate (" + response_.Header("Content-Encoding") + ")";
        return TkxHttpOutcome::DecompressError;
      }
      error_text_ =
          "the body, or its inflated form, passes " + std::to_string(sink.Limit()) + " bytes or a sane inflation ratio";
      return TkxHttpOutcome::TooLarge;
    }
    if (ec) {
      error_text_ = ec.message();
      impl_->Close();
      return Classify(ec, false);
    }
    const auto& message = parser->get();
    if (!message.keep_alive() || EqualsNoCase(Connection, "close")) impl_->Close();

    if (cookie_address_ok && cookie_store_ != nullptr) {
      const double now = CookieNow();
      for (const auto& [name, value] : response_.Headers) {
        if (!EqualsNoCase(name, "Set-Cookie")) continue;
        TkxCookie cookie;
        if (!TkxCookieStore::ParseSetCookie(value, cookie_address, now, cookie)) continue;
        if (!AllowCookies) continue;
        cookie_store_->Add(cookie, now);
        if (OnNewCookie) OnNewCookie(cookie);
      }
    }
    if (response_.Status == 401 && OnAuthorization && auth_round < MaxAuthRetries) {
      std::string user = offered_user;
      std::string password = offered_password;
      if (OnAuthorization(user, password)) {
        offered_user = user;
        offered_password = password;
        send_auth = true;
        continue;
      }
    }
    break;
  }
  return TkxHttpOutcome::Done;
}

}  // namespace velmora
