#include "crawler/fetch/tls_client_context.h"

#include <cstdlib>
#include <tuple>

namespace velmora {

namespace {

// Places whose sessions are kept; past it one is dropped for each new one. A crawl
// reaches a few hosts, a scan of outside links may reach thousands.
constexpr std::size_t kMaxPlaces = 512;

// The place a connection leads to, on the SSL object (ex_data), for the session callback.
int PlaceIndex() {
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// The context that made an SSL object, on its SSL_CTX (ex_data).
int OwnerIndex() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::shared_ptr<TkxTlsClientContext> TkxTlsClientContext::For(bool verify) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, std::string, bool>, std::shared_ptr<TkxTlsClientContext>> contexts;
  // The trust store is part of the key: a test or a user may point SSL_CERT_FILE
  // elsewhere between scans, and a session made under one trust must not skip the
  // checks of another.
  const auto key = std::make_tuple(Environment("SSL_CERT_FILE"), Environment("SSL_CERT_DIR"), verify);
  std::lock_guard<std::mutex> hold(lock);
  std::shared_ptr<TkxTlsClientContext>& slot = contexts[key];
  if (!slot) slot = std::make_shared<TkxTlsClientContext>(verify);
  return slot;
}

TkxTlsClientContext::TkxTlsClientContext(bool verify) : context_(boost::asio::ssl::context::tls_client) {
  if (verify) context_.set_default_verify_paths();
  SSL_CTX* native = context_.native_handle();
  SSL_CTX_set_ex_data(native, OwnerIndex(), this);
  // Sessions are kept here, by place, not in OpenSSL's own cache (which a client never
  // looks up by itself).
  SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(native, &TkxTlsClientContext::OnNewSession);
}

void TkxTlsClientContext::Prepare(SSL* ssl, const std::string* place) {
  SSL_set_ex_data(ssl, PlaceIndex(), const_cast<std::string*>(place));
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = sessions_.find(*place);
  if (found == sessions_.end()) return;
  // Each connection resumes a copy of its own: OpenSSL marks a connection's session
  // unusable when the connection ends without close_notify, and the kept one must stay
  // good for the others.
  SessionPtr copy(SSL_SESSION_dup(found->second.get()));
  if (copy) SSL_set_session(ssl, copy.get());
}

int TkxTlsClientContext::OnNewSession(SSL* ssl, SSL_SESSION* session) {
  auto* self = static_cast<TkxTlsClientContext*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), OwnerIndex()));
  const auto* place = static_cast<const std::string*>(SSL_get_ex_data(ssl, PlaceIndex()));
  if (self == nullptr || place == nullptr || SSL_SESSION_is_resumable(session) != 1) return 0;
  // A copy, for the same reason as in Prepare; the callback keeps no reference.
  SessionPtr copy(SSL_SESSION_dup(session));
  if (!copy) return 0;
  std::lock_guard<std::mutex> hold(self->lock_);
  auto found = self->sessions_.find(*place);
  if (found != self->sessions_.end()) {
    found->second = std::move(copy);
    return 0;
  }
  if (self->sessions_.size() >= kMaxPlaces) self->sessions_.erase(self->sessions_.begin());
  self->sessions_.emplace(*place, std::move(copy));
  return 0;
}

std::size_t TkxTlsClientContext::SessionCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return sessions_.size();
}

}  // namespace velmora
