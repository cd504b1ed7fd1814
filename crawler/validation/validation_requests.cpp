/*
 * Sends a page to an HTML or CSS validation service and turns the answer headers into an error
 * count. Validate may wait on a TkxValidationGate and builds the service address from the gate or
 * from the default. It then either fetches a local page and POSTs its text, or sends a HEAD
 * request with the page address as the uri parameter. After an abort, the gate is released with
 * factor 5. ValidatePageOnline runs whichever validations are switched on and narrows each count
 * to one byte.
 */
#include "crawler/validation/validation_requests.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "crawler/fetch/fetcher_selector.h"
#include "crawler/options/plain_request_settings.h"
#include "crawler/validation/validation_gate.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

constexpr UriEncodeLevel kQueryValueLevel = 2;
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// A form value: only letters, digits and "-._~" stay, so a "+" in the page is not read
// back as a blank.
std::string FormValue(std::string_view text) {
  // Every other byte is percent-encoded, including "+", blanks and all non-ASCII bytes of the
  // UTF-8 text.
  return PercentEncodeExcept(text, [](unsigned char byte) {
    return IsAsciiAlnum(static_cast<char>(byte)) ||
           std::string_view("-._~").find(static_cast<char>(byte)) != std::string_view::npos;
  });
}

std::string_view HeaderValue(const TkxNameValueList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // The first header whose name matches without regard to case is used, with blanks trimmed. A
    // missing header gives an empty view.
    if (SameText(key, name)) return TrimBlanks(value);
  }
  return {};
}

// The service request for the page, without the scanned site's credentials or cookies:
// the service is another host.
TkxWebSiteLinksFetcher_Options ServiceRequestSettings(const TkxWebSiteLinksFetcher_Options& settings) {
  // The request starts from plain settings and copies only the user agent and the proxy fields.
  TkxWebSiteLinksFetcher_Options service = PlainRequestSettings();
  service.UserAgentID = settings.UserAgentID;
  service.ProxyAddress = settings.ProxyAddress;
  service.ProxyPort = settings.ProxyPort;
  service.ProxyUser = settings.ProxyUser;
  service.ProxyPass = settings.ProxyPass;
  return service;
}

// The page's text as this machine sees it, UTF-8; nullopt when it could not be read.
std::optional<std::string> FetchPageText(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings) {
  try {
    TkxWebPageContentFetcherSelector selector;
    TkxWebPageContentFetcher* fetcher = selector.GetFetcher(address, &settings);
    // The fetcher decodes the page into the code page.
    const std::string text = fetcher->GetTextString(address);
    const int code = ResponseIndexToCode(fetcher->GetResponseCode());
    // A non-2xx answer, an empty body or an exception gives nullopt. In that case no POST is sent,
    // so Errors stays kValidationNotValidated.
    if (code < 200 || code > 299 || text.empty()) return std::nullopt;
    return CodePageToUtf8(text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One validation through `controller` (may be null: no pacing) at `service_path`.
TkxValidationResult Validate(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings,
                             TkxValidationGate* controller, const char* default_service, std::string_view service_path,
                             bool may_post) {
  TkxValidationResult result;
  // A limit of 0 or less, or a refused Acquire, returns the default result at once: no request is
  // sent and Release is not called.
  if (controller != nullptr && (controller->Limit() <= 0 || !controller->Acquire())) return result;
  const std::string service =
      PathAddTrailingSlash(controller != nullptr ? controller->ServiceAddress() : default_service, false) +
      std::string(service_path);
  TkxNameValueList headers;
  // Only HTML validation (may_post) posts the text of local paths and localhost addresses. CSS
  // validation always passes the address in a HEAD request.
  if (may_post && (PathIsLocal(address) || UriIsLocalhost(address))) {
    if (std::optional<std::string> text = FetchPageText(address, settings)) {
      TkxFormPostResult answer =
          RequestText("POST", service, "fragment=" + FormValue(*text), kFormContentType, settings.UserAgentID);
      headers = std::move(answer.Headers);
      result.Text = std::move(answer.Text);
    }
  } else {
    headers =
        HeadHeaders(service + "?uri=" + UriPercentEncode(address, kQueryValueLevel), ServiceRequestSettings(settings));
  }
  result.Errors = ValidationErrorsFromHeaders(headers);
  // Factor 5 after an abort makes the next start wait five times as long.
  if (controller != nullptr) controller->Release(result.Errors == kValidationAborted ? 5 : 1);
  return result;
}

// Negative codes give nullopt, and large counts are capped: 300 is stored as 255.
std::optional<uint8_t> StoredCount(const TkxValidationResult& result) {
  if (result.Errors < 0) return std::nullopt;
  return static_cast<uint8_t>(std::min(result.Errors, 255));
}

bool Enabled(const TkxValidationGate* controller) {
  return controller != nullptr && controller->Limit() > 0;
}

}  // namespace

int32_t ValidationErrorsFromHeaders(const TkxNameValueList& headers) {
  const std::string_view status = HeaderValue(headers, "X-W3C-Validator-Status");
  // The status is compared without regard to case. A missing status header gives an empty view,
  // which falls to kValidationNotValidated.
  if (SameText(status, "Abort")) return kValidationAborted;
  if (!SameText(status, "Valid") && !SameText(status, "Invalid")) return kValidationNotValidated;
  const std::string_view errors = HeaderValue(headers, "X-W3C-Validator-Errors");
  // "Valid" without a count gives 0. "Invalid" without a count fails to parse and gives
  // kValidationNotValidated.
  if (errors.empty() && SameText(status, "Valid")) return 0;
  int32_t count = 0;
  const auto [end, error] = std::from_chars(errors.data(), errors.data() + errors.size(), count);
  // The whole header must parse. "12" gives 12, while "12x", "" or "-3" give
  // kValidationNotValidated.
  if (error != std::errc() || end != errors.data() + errors.size() || count < 0) return kValidationNotValidated;
  return count;
}

TkxValidationResult ValidateHtml(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings) {
  return Validate(address, settings, settings.HtmlValidator, kHtmlValidatorDefaultAddress, "check", true);
}

TkxValidationResult ValidateCss(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings) {
  return Validate(address, settings, settings.CssValidator, kCssValidatorDefaultAddress, "css-validator/validator",
                  false);
}

TkxPageValidation ValidatePageOnline(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings) {
  TkxPageValidation page;
  // The master switch is checked first, so neither controller is consulted when it is off.
  if (!settings.WebsiteValidationEnable) return page;
  if (Enabled(settings.HtmlValidator)) page.HtmlErrors = StoredCount(ValidateHtml(address, settings));
  if (Enabled(settings.CssValidator)) page.CssErrors = StoredCount(ValidateCss(address, settings));
  return page;
}

}  // namespace velmora
