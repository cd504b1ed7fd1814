#pragma once

// The two online validation requests and what a scan keeps of them. A page of the
// local machine, which the public service cannot reach, is fetched here and its text
// posted; any other page is passed by address. The service answers in two response
// headers: "X-W3C-Validator-Status" ("Valid", "Invalid" or "Abort") and
// "X-W3C-Validator-Errors" (the error count).

#include <cstdint>
#include <optional>
#include <string>

#include "crawler/fetch/http_login.h"
#include "crawler/options/crawl_options.h"

namespace velmora {

// The public services, used when a request has no controller to name its service.
inline constexpr const char* kHtmlValidatorDefaultAddress = "https://validator.w3.org/";
inline constexpr const char* kCssValidatorDefaultAddress = "https://jigsaw.w3.org/";

inline constexpr int32_t kValidationNotValidated = -100;
inline constexpr int32_t kValidationAborted = -1000;

struct TkxValidationResult {
  // The service's error count, or kValidationNotValidated (no request, no answer or an
  // answer without a verdict) or kValidationAborted.
  int32_t Errors = kValidationNotValidated;
  std::string Text;  // the body of a posted page's answer
};

// The result the two headers give. Only an answer with a verdict counts: "Valid" or
// "Invalid" with a numeric count ("Valid" alone means 0), "Abort" gives
// kValidationAborted, anything else was not a validation.
int32_t ValidationErrorsFromHeaders(const TkxNameValueList& headers);

// Each waits for its controller (settings.HtmlValidator, settings.CssValidator) when
// one is set; a controller whose limit is 0 or less, or that is stopped, lets nothing
// through. Network errors give kValidationNotValidated.
TkxValidationResult ValidateHtml(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings);
TkxValidationResult ValidateCss(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings);

// What a scan stores of a page's validation: the one-byte counts (above 255 as 255) of
// the validations that ran and gave a count; a missing count leaves the record as it is.
struct TkxPageValidation {
  std::optional<uint8_t> HtmlErrors;
  std::optional<uint8_t> CssErrors;
};
// Runs the validations that `settings` switches on (WebsiteValidationEnable and a
// controller with a limit above 0) for the analysed page `address`.
TkxPageValidation ValidatePageOnline(const std::string& address, const TkxWebSiteLinksFetcher_Options& settings);

}  // namespace velmora
