#pragma once

// The scope of one scan: which found addresses are inside the website, and which of them
// are analysed, listed in the output, or blocked by robots.txt. The crawl session holds
// one; it reads the session's working settings, which it normalises once in SetOptions.
//
// Thread safety: after SetOptions (and BuildRobotsExpression, before the first request)
// every operation may be called from any thread. The three regular expressions keep match
// state, so each is used under a lock of its own.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/options/crawl_options.h"
#include "crawler/scope/clean_link.h"
#include "parsing/regex.h"

namespace velmora {

class TkxLinkScope {
 public:
  TkxLinkScope() = default;
  TkxLinkScope(const TkxLinkScope&) = delete;
  TkxLinkScope& operator=(const TkxLinkScope&) = delete;

  // Normalises `options` in place (PrepareScopeOptions), loads the extension and MIME
  // filter lists and builds the output and analysis exclusion expressions. `options` must
  // outlive the scope; the scope reads it, including the robots.txt lists filled later.
  void SetOptions(TkxWebSiteLinksFetcher_Options& options);
  // Builds the robots.txt expression from RobotsDisallowPatterns (none when empty).
  void BuildRobotsExpression();

  const TkxWebSiteLinksFetcher_Options& Options() const { return *options_; }

  void CleanLink(TkxCleanLinkData& data) const { velmora::CleanLink(data, *options_); }

  // Exclusion tests on the relative part; false for addresses that are not internal.
  bool IsRobotsBlocked(const TkxCleanLinkData& data);
  bool IsOutputExcluded(const TkxCleanLinkData& data);
  bool IsAnalysisExcluded(const TkxCleanLinkData& data);

  bool IsWithinOutputLimits(std::string_view relative) const;
  bool IsWithinAnalysisLimits(std::string_view relative) const;
  bool IsOutputAllowedByExtension(std::string_view address) const;
  bool IsAnalysisAllowedByExtension(std::string_view address) const;
  bool IsOutputAllowedByMime(uint8_t content_kind) const;
  bool IsAnalysisAllowedByMime(uint8_t content_kind) const;

  // True when the list is empty or the address has no extension; otherwise whether the
  // extension (with its dot) is in the list, compared lower-cased unless case sensitive.
  static bool IsExtensionInList(std::string_view address, const TkxStringArray& list, bool case_sensitive);

 private:
  // One joined expression and the lock that serialises its use.
  struct Expression {
    std::mutex lock;
    TkxRegex regex;
    bool active = false;
  };

  void SetUpExpression(Expression& expression, const TkxStringArray& entries);
  bool Matches(Expression& expression, std::string_view relative);
  // A sorted list for binary search; entries lower-cased unless case sensitive.
  static std::vector<std::string> SortedList(const TkxStringArray& entries, bool case_sensitive);
  static bool InSortedList(const std::vector<std::string>& list, std::string_view value, bool case_sensitive);

  const TkxWebSiteLinksFetcher_Options* options_ = nullptr;
  std::vector<std::string> scan_mimes_;
  std::vector<std::string> scan_exts_;
  std::vector<std::string> list_mimes_;
  std::vector<std::string> list_exts_;
  Expression robots_;
  Expression output_;
  Expression analysis_;
};

}  // namespace velmora
