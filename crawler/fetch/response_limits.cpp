/*
 * Derives the bounds for one response body from the crawl settings, classing the response by its
 * bare, lower-cased media type without parameters. ResponseBodyLimit and ResponseBodyRules share
 * that page test, and TransferStopRequested lets a running transfer ask the scan's session whether
 * to end.
 */
#include "crawler/fetch/response_limits.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "crawler/fetch/request_with_retries.h"
#include "foundation/ascii_text.h"

namespace velmora {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::string BareType(std::string_view content_type) {
  // "Text/HTML; charset=utf-8" becomes "text/html"; without a ';', find gives npos and the whole
  // type is kept.
  return AsciiLowerCase(content_type.substr(0, content_type.find(';')));
}

bool IsPageType(std::string_view content_type) {
  const std::string lower = BareType(content_type);
  // An empty type counts as a page, so a response without Content-Type gets the page limit and is
  // read back.
  return lower.empty() || lower.starts_with("text/") || lower.find("html") != std::string::npos ||
         lower.find("xml") != std::string::npos || lower.find("javascript") != std::string::npos ||
         lower.find("json") != std::string::npos;
}

}  // namespace

uint64_t ResponseBodyLimit(const TkxWebSiteLinksFetcher_Options& settings, std::string_view content_type) {
  const int32_t mib = IsPageType(content_type) ? settings.MaxResponseSizePages : settings.MaxResponseSizeFiles;
  // The setting is in MiB, so 5 gives 5,242,880 bytes; zero or a negative value means no limit.
  return mib > 0 ? static_cast<uint64_t>(mib) * kMiB : 0;
}

TkxBodyRules ResponseBodyRules(const TkxWebSiteLinksFetcher_Options& settings, std::string_view content_type) {
  TkxBodyRules rules;
  rules.Limit = ResponseBodyLimit(settings, content_type);
  rules.InMemory = settings.BodyInMemoryBytes;
  rules.SpillFolder = settings.SaveFilesPath;
  rules.ReadBack = IsPageType(content_type) || BareType(content_type).find("flash") != std::string::npos;
  if (rules.ReadBack && rules.SpillFolder.empty()) {
    std::error_code none;
    // On failure this overload returns an empty path, so SpillFolder stays empty.
    rules.SpillFolder = std::filesystem::temp_directory_path(none).string();
  }
  return rules;
}

bool TransferStopRequested(const TkxWebSiteLinksFetcher_Options& settings) {
  return settings.Session != nullptr && settings.Session->StopRequested();
}

}  // namespace velmora
