/*
 * Turns Set-Cookie values into cookies, keeps them in a vector keyed by name, domain and path, and
 * builds the Cookie header for later requests. A caller first makes a TkxCookieAddress with
 * CookieAddressOf and reads each received value with ParseSetCookie. The result is stored with
 * Add, and CookieHeader then picks the entries whose secure flag, domain and path fit the target.
 * Expiry is compared with a `now` in the day-based form CookieNow returns. Expired entries leave
 * the store both in Add and at the start of CookieHeader.
 */
#include "crawler/fetch/cookie_store.h"

#include <algorithm>
#include <charconv>

#include "crawler/fetch/http_date.h"
#include "crawler/fetch/http_url.h"
#include "foundation/ascii_text.h"
#include "foundation/date_time.h"

namespace velmora {
namespace {

// The host is the domain or ends with "." + domain.
bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(std::string_view request_path, std::string_view cookie_path) {
  if (!request_path.starts_with(cookie_path)) return false;
  // Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx"; cookie path "/docs/"
  // matches "/docs/a" through its own trailing slash.
  return request_path.size() == cookie_path.size() || cookie_path.ends_with('/') ||
         request_path[cookie_path.size()] == '/';
}

// The default path: the request path up to, not including, its last "/".
std::string DefaultPath(std::string_view request_path) {
  const std::size_t slash = request_path.rfind('/');
  // "/a/b" gives "/a"; "/a" (slash at 0), an empty path or one without a slash gives "/".
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(request_path.substr(0, slash));
}

bool SameEntry(const TkxCookie& a, const TkxCookie& b) {
  // Value, flags and expiry are not part of an entry's identity, so a new cookie with the same
  // three replaces the old one.
  return a.Name == b.Name && a.Domain == b.Domain && a.Path == b.Path;
}

bool Expired(const TkxCookie& cookie, double now) {
  // Expires 0 marks a session cookie, which never counts as expired here.
  return cookie.Expires != 0 && cookie.Expires <= now;
}

}  // namespace

bool CookieAddressOf(std::string_view address, TkxCookieAddress& out) {
  TkxHttpUrl url;
  if (!ParseHttpUrl(address, url)) return false;
  out.Secure = url.Https;
  out.Host = AsciiLowerCase(url.Host);
  // Without a "?", find gives npos and the whole target is kept.
  out.Path = url.Target.substr(0, url.Target.find('?'));
  return true;
}

double CookieNow() {
  return LocalDateTimeNow();
}

bool TkxCookieStore::ParseSetCookie(std::string_view header_value, const TkxCookieAddress& from, double now,
                                    TkxCookie& out) {
  // Reset first, so no field of an earlier cookie survives a refusal or a missing attribute.
  out = TkxCookie{};
  std::size_t end = header_value.find(';');
  const std::string_view pair = header_value.substr(0, end);
  const std::size_t equals = pair.find('=');
  // The first segment must hold "=": a bare "name" is refused.
  if (equals == std::string_view::npos) return false;
  out.Name = std::string(TrimSpaceTab(pair.substr(0, equals)));
  out.Value = std::string(TrimSpaceTab(pair.substr(equals + 1)));
  if (out.Name.empty()) return false;
  // Defaults until a Domain or Path attribute says otherwise: host-only for the sending host,
  // default path of the request.
  out.Domain = from.Host;
  out.Path = DefaultPath(from.Path);
  bool has_max_age = false;
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = header_value.find(';', start);
    const std::string_view attribute = header_value.substr(start, end == std::string_view::npos ? end : end - start);
    const std::size_t eq = attribute.find('=');
    // Without "=", eq is npos, so the whole attribute is the key and the value stays empty
    // ("Secure").
    const std::string key = AsciiLowerCase(TrimSpaceTab(attribute.substr(0, eq)));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : TrimSpaceTab(attribute.substr(eq + 1));
    if (key == "domain" && !value.empty()) {
      std::string domain = AsciiLowerCase(value);
      // ".example.org" becomes "example.org"; an empty Domain value was skipped above, leaving the
      // cookie host-only.
      if (domain.front() == '.') domain.erase(0, 1);
      // A Domain that does not cover the sending host refuses the whole cookie, not just the
      // attribute.
      if (domain.empty() || !DomainMatches(from.Host, domain)) return false;
      out.Domain = domain;
      out.HostOnly = false;
    } else if (key == "path") {
      // A Path not starting with "/" falls back to the default path.
      out.Path = !value.empty() && value.front() == '/' ? std::string(value) : DefaultPath(from.Path);
    } else if (key == "secure") {
      out.Secure = true;
    } else if (key == "max-age") {
      long long seconds = 0;
      const auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // Only a number filling the whole value counts: "60s" is ignored. For 3600, Expires is now +
      // 3600 / 86400 = now + 0.0417 days.
      if (error == std::errc() && ptr == value.data() + value.size()) {
        // Max-Age wins in either order: a later Expires is skipped, and an earlier one is
        // overwritten here.
        has_max_age = true;
        // Zero or less expires at once; a tiny positive value keeps "expired" distinct
        // from "session cookie" (0).
        out.Expires = seconds <= 0 ? now - 1 : now + static_cast<double>(seconds) / kSecondsPerDay;
      }
    } else if (key == "expires" && !has_max_age) {
      const double when = ParseHttpDate(value);
      // A date that does not parse (0 or less) leaves the expiry as it was.
      if (when > 0) out.Expires = when;
    }
  }
  // Checked after all attributes, since Secure may come anywhere in the list.
  if (out.Secure && !from.Secure) return false;
  return true;
}

void TkxCookieStore::Add(const TkxCookie& cookie, double now) {
  // Looked up before the expiry test, so an expired cookie (Max-Age=0) deletes the stored entry it
  // names.
  auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const TkxCookie& c) { return SameEntry(c, cookie); });
  if (Expired(cookie, now)) {
    if (same != cookies_.end()) cookies_.erase(same);
    return;
  }
  if (same != cookies_.end()) {
    *same = cookie;
  } else {
    cookies_.push_back(cookie);
  }
}

std::string TkxCookieStore::CookieHeader(const TkxCookieAddress& to, double now) {
  // Purging changes the store, which is why building a header is not const.
  std::erase_if(cookies_, [now](const TkxCookie& c) { return Expired(c, now); });
  std::vector<const TkxCookie*> chosen;
  for (const TkxCookie& cookie : cookies_) {
    if (cookie.Secure && !to.Secure) continue;
    // A host-only cookie needs the exact host; a Domain cookie also goes to its subdomains.
    const bool domain_ok = cookie.HostOnly ? to.Host == cookie.Domain : DomainMatches(to.Host, cookie.Domain);
    if (domain_ok && PathMatches(to.Path, cookie.Path)) chosen.push_back(&cookie);
  }
  // Stable, so cookies of equal path length keep their insertion order; "/a/b" comes before "/a".
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const TkxCookie* a, const TkxCookie* b) { return a->Path.size() > b->Path.size(); });
  std::string header;
  for (const TkxCookie* cookie : chosen) {
    if (!header.empty()) header += "; ";
    header += cookie->Name + "=" + cookie->Value;
  }
  return header;
}

void TkxCookieStore::CopyFrom(const TkxCookieStore& other, double now) {
  // Copying into itself would loop over the very vector that Add appends to.
  if (&other == this) return;
  for (const TkxCookie& cookie : other.cookies_) Add(cookie, now);
}

}  // namespace velmora
