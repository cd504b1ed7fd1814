#pragma once

// The client TLS contexts of the process: one per trust configuration (the trust store
// OpenSSL reads, SSL_CERT_FILE / SSL_CERT_DIR as set when it is first asked for, and
// whether certificates are verified), shared by every connection of every fetcher. Each
// keeps the last TLS session of every place it connected to, so a new connection to a
// place any thread has already reached resumes that session instead of a full handshake.
// All of it is safe to use from several threads at once.

#include <openssl/ssl.h>

#include <boost/asio/ssl/context.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace velmora {

class TkxTlsClientContext {
 public:
  // The context of the trust configuration in force now; made on first use, kept for
  // the life of the process.
  static std::shared_ptr<TkxTlsClientContext> For(bool verify);

  explicit TkxTlsClientContext(bool verify);
  TkxTlsClientContext(const TkxTlsClientContext&) = delete;
  TkxTlsClientContext& operator=(const TkxTlsClientContext&) = delete;

  boost::asio::ssl::context& Context() { return context_; }

  // Before the handshake of `ssl`: names the place it leads to (the host and port, and
  // the proxy when tunnelled; the same text for the same place) and hands it the session
  // kept for that place, if any. `place` must outlive `ssl`: the sessions the server
  // sends later are kept under it.
  void Prepare(SSL* ssl, const std::string* place);

  // Sessions kept (for tests and logs).
  std::size_t SessionCount() const;

 private:
  static int OnNewSession(SSL* ssl, SSL_SESSION* session);

  struct SessionFree {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
  };
  using SessionPtr = std::unique_ptr<SSL_SESSION, SessionFree>;

  boost::asio::ssl::context context_;
  mutable std::mutex lock_;
  std::map<std::string, SessionPtr> sessions_;  // by place
};

}  // namespace velmora
