// Header text, redirect locations, cookies and login form bodies: the pure parts of the
// web engines.

#include <gtest/gtest.h>
#include <zlib.h>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/fetch/http_inflate.h"
#include "crawler/fetch/http_login.h"
#include "crawler/fetch/http_url.h"
#include "crawler/fetch/system_engine_fetcher.h"
#include "foundation/code_tables.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// Protocol-relative locations take the current scheme, and absolute ones are kept as written,
// including an upper-case scheme. Root-relative ones keep host and port but drop the query.
// Relative ones resolve against the directory, ignoring slashes in the query. A current address
// with no path counts as "/", and an empty location yields empty.
TEST(HttpHeadersTest, RedirectLocationsResolveAgainstTheCurrentAddress) {
  struct Case {
    const char* current;
    const char* location;
    const char* target;
  };
  const Case cases[] = {
      {"https://a.example/dir/page.html", "//cdn.example/x", "https://cdn.example/x"},
      {"http://a.example/dir/page.html", "//cdn.example/x", "http://cdn.example/x"},
      {"http://a.example/dir/page.html", "HTTPS://b.example/y", "HTTPS://b.example/y"},
      {"http://a.example:8080/dir/page.html?q=1", "/top.html", "http://a.example:8080/top.html"},
      {"http://a.example/dir/page.html?q=/x/y", "next.html", "http://a.example/dir/next.html"},
      {"http://a.example", "next.html", "http://a.example/next.html"},
      {"http://a.example/dir/", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveRedirectLocation(c.current, c.location), c.target) << c.location;
}

TEST(HttpHeadersTest, RawHeaderTextIsReadWithCaseSensitiveNames) {
  // The lines end in \n, \r\n and a lone \r in turn, and Content-Language carries leading and
  // trailing spaces, so the parser must split on all three endings and trim values.
  const std::string raw =
      "HTTP/1.1 301 Moved\nLocation: /moved/\r\nContent-Type: text/html; charset=iso-8859-1\r"
      "Content-Length: 1234\r\n  Content-Language: de  \r\ncontent-length: 99\r\n"
      "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n";
  const TkxParsedHeaders parsed = ParseRawHeaderText(raw, "http://a.example/old/x.html");
  EXPECT_TRUE(parsed.HasStatus);
  EXPECT_EQ(parsed.Status, 301);
  EXPECT_EQ(parsed.RedirectTarget, "http://a.example/moved/");
  EXPECT_EQ(parsed.HeaderKinds & 0xFF, ContentKindCode("text/html"));
  EXPECT_EQ(parsed.HeaderKinds >> 8, CharsetCode("iso-8859-1"));
  EXPECT_EQ(parsed.ContentLength, 1234);  // the lower-case line is not a header name here
  EXPECT_EQ(parsed.ContentLanguage, "de");
  EXPECT_GT(parsed.LastModified, 34643.5);  // 1994-11-06 in any zone
  EXPECT_LT(parsed.LastModified, 34645.5);
  // The first LF directly follows a CR, and no "\r\r" remains, so Text holds the headers rewritten
  // with CRLF line ends.
  EXPECT_EQ(parsed.Text.find('\n'), parsed.Text.find("\r\n") + 1);
  EXPECT_EQ(parsed.Text.find("\r\r"), std::string::npos);

  // Without a status line HasStatus is false. A Content-Length that is not a number still counts
  // as present but gives 0.
  const TkxParsedHeaders odd = ParseRawHeaderText("garbage\r\nContent-Length: many\r\n", "http://a.example/");
  EXPECT_FALSE(odd.HasStatus);
  EXPECT_TRUE(odd.HasContentLength);
  EXPECT_EQ(odd.ContentLength, 0);
}

// GetResponseCode returns an index that ResponseIndexToCode turns back into 302. The
// protocol-relative Location takes https from the address set first, and GetResponseHeaders
// returns the text unchanged.
TEST(HttpHeadersTest, FetcherTakesParsedHeaders) {
  TkxSystemEngineFetcher fetcher;
  fetcher.SetAddress("https://a.example/p/q.html");
  fetcher.ParseHeaders("HTTP/1.0 302 Found\r\nLocation: //b.example/r\r\n");
  EXPECT_EQ(ResponseIndexToCode(fetcher.GetResponseCode()), 302);
  EXPECT_EQ(fetcher.RedirectTarget(), "https://b.example/r");
  EXPECT_EQ(fetcher.GetResponseHeaders(), "HTTP/1.0 302 Found\r\nLocation: //b.example/r\r\n");
}

TEST(HttpHeadersTest, AddressesTakenApartForRequests) {
  TkxHttpUrl url;
  // The scheme matches in any case, the user part and the fragment are dropped, and the host keeps
  // its case. HostHeader adds the port because it is not the scheme's default.
  ASSERT_TRUE(ParseHttpUrl("HTTPS://user@Host.example:8443/a/b?c=d#frag", url));
  EXPECT_TRUE(url.Https);
  EXPECT_EQ(url.Host, "Host.example");
  EXPECT_EQ(url.Port, 8443);
  EXPECT_EQ(url.Target, "/a/b?c=d");
  EXPECT_EQ(url.HostHeader(), "Host.example:8443");
  // An IPv6 host loses its brackets in Host but gets them back in HostHeader, and a missing path
  // before the query becomes "/".
  ASSERT_TRUE(ParseHttpUrl("http://[::1]?x", url));
  EXPECT_EQ(url.Host, "::1");
  EXPECT_EQ(url.Target, "/?x");
  EXPECT_EQ(url.HostHeader(), "[::1]");
  // These are rejected: a non-http scheme, an empty host, port 0, a port above 65535, a
  // non-numeric port and a relative address.
  for (const char* bad : {"ftp://h/", "http://", "http://h:0/", "http://h:70000/", "http://h:8x/", "/relative"}) {
    EXPECT_FALSE(ParseHttpUrl(bad, url)) << bad;
  }
}

TEST(HttpHeadersTest, InflateRejectsBrokenAndTruncatedStreams) {
  // "hello" gzip-compressed.
  const std::string gzip(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcb\x48\xcd\xc9\xc9\x07\x00\x86\xa6\x10\x36\x05\x00\x00\x00", 25);
  std::string body = gzip;
  EXPECT_EQ(InflateBody("gzip", body), TkxInflateResult::Done);
  EXPECT_EQ(body, "hello");
  // On failure InflateBody leaves the input exactly as it was. An unknown encoding such as "br"
  // counts as Done and passes the bytes through.
  std::string truncated = gzip.substr(0, 14);
  EXPECT_EQ(InflateBody("gzip", truncated), TkxInflateResult::Failed);
  EXPECT_EQ(truncated, gzip.substr(0, 14));
  std::string garbage = "not compressed";
  EXPECT_EQ(InflateBody("deflate", garbage), TkxInflateResult::Failed);
  std::string identity = "as is";
  EXPECT_EQ(InflateBody("br", identity), TkxInflateResult::Done);
  EXPECT_EQ(identity, "as is");
}

// Packs plain with zlib's compress2 at level 9 and trims the buffer from compressBound's worst
// case to the size actually produced.
std::string Deflated(const std::string& plain) {
  uLongf size = compressBound(plain.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9);
  out.resize(size);
  return out;
}

// A limit of 0 sets no size limit, yet the zeros still fail through the ratio check. Text 3 MiB
// long passes a 4 MiB limit but not a 1 MiB one, and on any failure the body keeps the packed
// input.
TEST(HttpHeadersTest, InflateStopsAtTheSizeLimitAndAtABombRatio) {
  // Text that compresses about 4:1, as pages do, and zeros that compress 1000:1.
  std::string text;
  for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) text += "<p>row " + std::to_string(i * 7919 % 100003) + "</p>\n";
  const std::string zeros(8 * 1024 * 1024, '\0');
  struct Case {
    const std::string* plain;
    uint64_t limit;
    TkxInflateResult expected;
  } cases[] = {
      {&text, 0, TkxInflateResult::Done},
      {&text, 4 * 1024 * 1024, TkxInflateResult::Done},
      {&text, 1024 * 1024, TkxInflateResult::TooLarge},
      {&zeros, 0, TkxInflateResult::TooLarge},
  };
  for (const Case& c : cases) {
    const std::string packed = Deflated(*c.plain);
    std::string body = packed;
    EXPECT_EQ(InflateBody("deflate", body, c.limit), c.expected) << c.plain->size() << " limit " << c.limit;
    EXPECT_EQ(body, c.expected == TkxInflateResult::Done ? *c.plain : packed);
  }
}

TEST(HttpCookieStoreTest, DomainPathSecureAndExpiry) {
  const double now = CookieNow();
  TkxCookieAddress shop;
  // CookieAddressOf lower-cases the host and drops the port and the query.
  ASSERT_TRUE(CookieAddressOf("http://www.Shop.example:8080/cart/view.html?x=1", shop));
  EXPECT_EQ(shop.Host, "www.shop.example");
  EXPECT_EQ(shop.Path, "/cart/view.html");
  TkxCookieStore store;
  TkxCookie cookie;
  ASSERT_TRUE(TkxCookieStore::ParseSetCookie("host=1", shop, now, cookie));
  // Without a Path attribute, the default path is the directory of the request path, here "/cart".
  EXPECT_EQ(cookie.Path, "/cart");
  store.Add(cookie, now);
  ASSERT_TRUE(TkxCookieStore::ParseSetCookie("wide=2; Domain=.shop.example; Path=/", shop, now, cookie));
  store.Add(cookie, now);
  ASSERT_TRUE(TkxCookieStore::ParseSetCookie("gone=3; Path=/; Max-Age=0", shop, now, cookie));
  store.Add(cookie, now);
  ASSERT_TRUE(
      TkxCookieStore::ParseSetCookie("old=4; Path=/; Expires=Sun, 06 Nov 1994 08:49:37 GMT", shop, now, cookie));
  store.Add(cookie, now);
  EXPECT_FALSE(TkxCookieStore::ParseSetCookie("evil=5; Domain=other.example", shop, now, cookie));
  EXPECT_FALSE(TkxCookieStore::ParseSetCookie("tls=6; Secure", shop, now, cookie));
  EXPECT_FALSE(TkxCookieStore::ParseSetCookie("=7", shop, now, cookie));
  // Only "host" and "wide" are stored: the Max-Age=0 and past-Expires cookies parse but are not
  // kept. Parsing rejects a foreign domain, Secure over http and an empty name.
  EXPECT_EQ(store.Count(), 2u);

  struct Case {
    const char* address;
    const char* header;
  };
  const Case cases[] = {
      {"http://www.shop.example/cart/list", "host=1; wide=2"},
      {"http://www.shop.example/cart", "host=1; wide=2"},
      {"http://www.shop.example/cartoon", "wide=2"},
      {"http://img.shop.example/cart/x", "wide=2"},
      {"http://shop.example/", "wide=2"},
      {"http://notshop.example/", ""},
  };
  for (const Case& c : cases) {
    TkxCookieAddress to;
    ASSERT_TRUE(CookieAddressOf(c.address, to));
    EXPECT_EQ(store.CookieHeader(to, now), c.header) << c.address;
  }

  TkxCookieAddress secure_site;
  ASSERT_TRUE(CookieAddressOf("https://www.shop.example/", secure_site));
  ASSERT_TRUE(TkxCookieStore::ParseSetCookie("tls=6; Secure; Path=/", secure_site, now, cookie));
  TkxCookieStore copy;
  // CopyFrom takes the stored cookies; then a Secure cookie set over https is added, and it is
  // sent only to https addresses.
  copy.CopyFrom(store, now);
  copy.Add(cookie, now);
  EXPECT_EQ(copy.CookieHeader(secure_site, now), "wide=2; tls=6");
  EXPECT_EQ(copy.CookieHeader(shop, now), "host=1; wide=2");
  // The same name, domain and path replaces the value.
  ASSERT_TRUE(TkxCookieStore::ParseSetCookie("wide=new; Domain=shop.example; Path=/", shop, now, cookie));
  copy.Add(cookie, now);
  // The replaced cookie keeps its place in the header order ahead of "tls".
  EXPECT_EQ(copy.CookieHeader(secure_site, now), "wide=new; tls=6");
}

TEST(HttpLoginFieldsTest, BodiesAndMismatches) {
  // Empty segments are skipped, a raw space becomes %20 and existing escapes stay. Fields split at
  // the first '=', so a later '=' is encoded as %3D, and a field with no '=' throws
  // EkxParamsMisMatchError.
  EXPECT_EQ(BuildFormBody(SplitLoginFields("user=ann&pass=a%20b c&&x=")), "user=ann&pass=a%20b%20c&x=");
  EXPECT_EQ(BuildFormBody(SplitLoginFields("")), "");
  EXPECT_EQ(BuildFormBody(SplitLoginFields("q=a=b")), "q=a%3Db");
  EXPECT_THROW(BuildFormBody(SplitLoginFields("user=ann&flag")), EkxParamsMisMatchError);
}

}  // namespace
}  // namespace velmora
