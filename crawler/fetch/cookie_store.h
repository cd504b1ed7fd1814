#pragma once

// Cookies as a browser keeps them: each one bound to a domain (the host that set it,
// or that host's parent domain when it said so), a path, an optional expiry and the
// secure flag. A store is not locked: the crawl session guards its shared store with
// its cookie lock, and each HTTP client owns a store used by one thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TkxCookie {
  std::string Name;
  std::string Value;
  std::string Domain;    // lower case, without a leading "."
  std::string Path;      // begins with "/"
  bool HostOnly = true;  // no Domain attribute: sent to this exact host only
  bool Secure = false;   // sent over HTTPS only
  double Expires = 0;    // days since 1899-12-30, local time; 0 = until the session ends
};

// The parts of a request address that decide which cookies go with it.
struct TkxCookieAddress {
  bool Secure = false;  // https
  std::string Host;     // lower case, without port
  std::string Path;     // the request path without query, beginning with "/"
};

// Takes an absolute "http://" or "https://" address apart; false for anything else.
bool CookieAddressOf(std::string_view address, TkxCookieAddress& out);

// The current local time in the form of TkxCookie::Expires.
double CookieNow();

class TkxCookieStore {
 public:
  // Reads one Set-Cookie value received for `from`. False when the cookie is refused
  // (no name, a Domain that does not cover the host, a secure cookie over plain HTTP).
  static bool ParseSetCookie(std::string_view header_value, const TkxCookieAddress& from, double now, TkxCookie& out);

  // Adds or replaces the cookie with the same name, domain and path; an expired cookie
  // removes that entry instead.
  void Add(const TkxCookie& cookie, double now);
  // "name=value; name2=value2" for a request to `to`: longer paths first; expired
  // cookies are dropped on the way. Empty when none applies.
  std::string CookieHeader(const TkxCookieAddress& to, double now);
  // Adds every cookie of `other` (replacing equal ones).
  void CopyFrom(const TkxCookieStore& other, double now);
  void Clear() { cookies_.clear(); }

  const std::vector<TkxCookie>& Cookies() const { return cookies_; }
  std::size_t Count() const { return cookies_.size(); }

 private:
  std::vector<TkxCookie> cookies_;
};

}  // namespace velmora
