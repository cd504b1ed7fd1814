// Arbitrary bytes as the raw response-header text of a web engine: the common header
// parser, the redirect resolution, the HTTP date reader and the Set-Cookie reader.
// Besides the sanitizers' checks, the parsers' promises are asserted: line breaks come
// out as CR LF only, codes stay inside their tables, and an accepted cookie has a name,
// a path from the root and a domain that covers the host that set it.
//
// The first byte picks the address the response answers; the rest is the header text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "crawler/fetch/cookie_store.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/fetch/http_date.h"
#include "foundation/code_tables.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

namespace {

constexpr std::string_view kAddresses[] = {
    "http://example.com/dir/page.html?q=1#top",
    "https://www.example.com:8443/",
    "http://example.com",
    "https://sub.example.com/a/b/c",
};

// Every CR is followed by LF and every LF follows a CR.
void CheckLineBreaks(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') Check(i + 1 < text.size() && text[i + 1] == '\n');
    if (text[i] == '\n') Check(i > 0 && text[i - 1] == '\r');
  }
}

bool DomainCovers(std::string_view domain, std::string_view host) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

void CheckCookies(std::string_view text, std::string_view address) {
  TkxCookieAddress from;
  Check(CookieAddressOf(address, from));
  constexpr double kNow = 45000;  // a day in 2023
  TkxCookieStore store;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (!line.starts_with("Set-Cookie:")) continue;
    TkxCookie cookie;
    if (!TkxCookieStore::ParseSetCookie(line.substr(11), from, kNow, cookie)) continue;
    Check(!cookie.Name.empty());
    Check(!cookie.Path.empty() && cookie.Path.front() == '/');
    Check(cookie.Domain.empty() || cookie.Domain.front() != '.');
    Check(DomainCovers(cookie.Domain, from.Host));
    Check(!cookie.Secure || from.Secure);
    store.Add(cookie, kNow);
  }
  store.CookieHeader(from, kNow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view address = kAddresses[data[0] % std::size(kAddresses)];
  const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

  const TkxParsedHeaders parsed = ParseRawHeaderText(raw, address);
  CheckLineBreaks(parsed.Text);
  Check(NormaliseLineBreaks(parsed.Text) == parsed.Text);
  Check(!parsed.HasStatus || parsed.Status >= 0);
  Check((parsed.HeaderKinds & 0xFF) < kContentKindCount && (parsed.HeaderKinds >> 8) < kCharsetCount);
  Check(parsed.LastModified == 0 || parsed.LastModified >= 1);

  Check(ResolveRedirectLocation(address, raw).empty() == raw.empty());
  ParseHttpDate(raw);
  CheckCookies(parsed.Text, address);
  return 0;
}
