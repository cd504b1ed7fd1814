#pragma once

// Session-level requests of the web engines: the login post at the start of a scan,
// and the form post and header request of the online validation.

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "crawler/options/crawl_options.h"

namespace velmora {

// The login fields do not pair up into names and values.
class EkxParamsMisMatchError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

using TkxNameValueList = std::vector<std::pair<std::string, std::string>>;

// "name=value" pieces joined by "&" split into a flat list of names and values: each
// piece gives its text before and after its first "=" (one item when it has none).
std::vector<std::string> SplitLoginFields(const std::string& fields);
// The form body of a flat name/value list: each value percent-decoded and encoded again
// for a form value, "name=value" joined by "&". Throws EkxParamsMisMatchError when the
// list has an odd length; empty for an empty list.
std::string BuildFormBody(const std::vector<std::string>& names_and_values);

// Posts the login form of the settings (only with AllowCookies and a LoginPath): the
// login page is fetched first, with a temporary fetcher for the first root alias, so the
// server can set its cookies; then the fields are posted to it. Cookies received join
// the session's shared store. Request failures are not errors; unpaired fields are.
void HttpLogin(const TkxWebSiteLinksFetcher_Options& settings);

struct TkxFormPostResult {
  int Status = 0;            // the response status; 0 when there was no response
  std::string Text;          // the response body decoded to text by its announced kinds
  TkxNameValueList Headers;  // the raw response headers
};

// A form post with a fresh client (cookies on, no settings); errors give empty results.
TkxFormPostResult PostForm(const std::string& address, const TkxNameValueList& fields, const std::string& user_agent);
// One request with a fresh client (cookies on, no settings, no redirects followed) and a
// body the caller encoded; errors give empty results. `should_abort`, when set, is asked
// a few times a second and ends the request.
TkxFormPostResult RequestText(const std::string& method, const std::string& address, const std::string& body,
                              const std::string& content_type, const std::string& user_agent,
                              const std::function<bool()>& should_abort = nullptr);

// A HEAD request with a fresh client prepared from `settings` (user agent, cookies with
// the shared store, basic authentication, proxy); the raw response headers, or none on
// any error.
TkxNameValueList HeadHeaders(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings);

}  // namespace velmora
