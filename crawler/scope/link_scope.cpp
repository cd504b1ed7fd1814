/*
 * Applies the prepared settings to found addresses. SetOptions normalises the settings, keeps a
 * pointer to them and builds sorted extension and MIME lists and three joined expressions, and
 * every later test reads these. The exclusion tests combine the list checks from scope_filters
 * with a matching expression. The limit tests call IsWithinLimits. The extension and MIME tests
 * binary-search the sorted lists.
 */
#include "crawler/scope/link_scope.h"

#include <algorithm>

#include "crawler/scope/scope_filters.h"
#include "foundation/code_tables.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// The content kind analysed as Flash when SearchLinksFlashSWF is set, even when the MIME list
// leaves it out.
constexpr uint8_t kContentKindFlash = 24;

}  // namespace

void TkxLinkScope::SetOptions(TkxWebSiteLinksFetcher_Options& options) {
  PrepareScopeOptions(options);
  options_ = &options;
  // MIME lists are kept and searched exactly as typed (true in both SortedList and InSortedList).
  // Extension lists follow ScanPathExtsCase and ListPathExtsCase.
  scan_mimes_ = SortedList(options.ScanPathMimes, true);
  scan_exts_ = SortedList(options.ScanPathExts, options.ScanPathExtsCase);
  list_mimes_ = SortedList(options.ListPathMimes, true);
  list_exts_ = SortedList(options.ListPathExts, options.ListPathExtsCase);
  SetUpExpression(output_, options.ListPathFiltersRegex);
  SetUpExpression(analysis_, options.IgnorePathsRegex);
  // Built from whatever RobotsDisallowPatterns holds at this point; BuildRobotsExpression rebuilds
  // it from the same list later.
  SetUpExpression(robots_, options.RobotsDisallowPatterns);
}

void TkxLinkScope::BuildRobotsExpression() {
  SetUpExpression(robots_, options_->RobotsDisallowPatterns);
}

void TkxLinkScope::SetUpExpression(Expression& expression, const TkxStringArray& entries) {
  std::lock_guard guard(expression.lock);
  // Cleared first, so a rebuild with no entries, or one that fails to compile, leaves the
  // expression matching nothing instead of keeping the old one.
  expression.active = false;
  const std::string joined = JoinedExpression(entries);
  if (joined.empty()) return;
  expression.regex.SetModifiers(PathFilterModifiers(*options_));
  expression.regex.SetExpression(joined);
  try {
    expression.regex.Compile();
    expression.active = true;
  } catch (const std::exception& error) {
    // A broken user expression is reported once and then matches nothing.
    if (options_->OnException) options_->OnException(options_->Session, error);
  }
}

bool TkxLinkScope::Matches(Expression& expression, std::string_view relative) {
  std::lock_guard guard(expression.lock);
  // An inactive expression never matches. An error while matching is reported on each call and
  // counts as no match.
  if (!expression.active) return false;
  try {
    return expression.regex.ExecText(relative);
  } catch (const std::exception& error) {
    if (options_->OnException) options_->OnException(options_->Session, error);
    return false;
  }
}

bool TkxLinkScope::IsRobotsBlocked(const TkxCleanLinkData& data) {
  if (!data.Internal) return false;
  // Robots paths are only prefixes: the text and strictly-below slots are null, so
  // IsExcludedByLists skips them.
  if (IsExcludedByLists(data.RelativePart, {nullptr, &options_->RobotsDisallowPaths, nullptr})) return true;
  return Matches(robots_, data.RelativePart);
}

bool TkxLinkScope::IsOutputExcluded(const TkxCleanLinkData& data) {
  if (!data.Internal) return false;
  const TkxPathExclusions lists{&options_->ListPathFiltersText, &options_->ListPathFiltersPaths,
                                &options_->ListPathFiltersSubPaths};
  return IsExcludedByLists(data.RelativePart, lists) || Matches(output_, data.RelativePart);
}

bool TkxLinkScope::IsAnalysisExcluded(const TkxCleanLinkData& data) {
  if (!data.Internal) return false;
  const TkxPathExclusions lists{&options_->IgnorePathsText, &options_->IgnorePathsPaths,
                                &options_->IgnorePathsSubPaths};
  return IsExcludedByLists(data.RelativePart, lists) || Matches(analysis_, data.RelativePart);
}

bool TkxLinkScope::IsWithinOutputLimits(std::string_view relative) const {
  return IsWithinLimits(relative, options_->OutputPaths, options_->ListDepthLevelPaths, options_->PathDelimiter);
}

bool TkxLinkScope::IsWithinAnalysisLimits(std::string_view relative) const {
  return IsWithinLimits(relative, options_->AllowPaths, options_->ScanDepthLevelPaths, options_->PathDelimiter);
}

bool TkxLinkScope::IsOutputAllowedByExtension(std::string_view address) const {
  const std::string extension = UriGetExtension(address);
  // The list was lower-cased by SortedList unless ListPathExtsCase is set, and InSortedList lowers
  // the extension under the same flag, so both sides agree.
  if (extension.empty() || list_exts_.empty()) return true;
  return InSortedList(list_exts_, extension, options_->ListPathExtsCase);
}

bool TkxLinkScope::IsAnalysisAllowedByExtension(std::string_view address) const {
  const std::string extension = UriGetExtension(address);
  const std::string lowered = LowerCase(extension);
  // Each of these extensions passes when its search option is on, whatever the extension list
  // says. The test uses the lower-cased form, so ".CSS" counts too.
  if (lowered == ".css" && options_->SearchLinksJavascript) return true;
  if (lowered == ".js" && options_->SearchLinksJavascriptEx) return true;
  if ((lowered == ".swf" || lowered == ".swt") && options_->SearchLinksFlashSWF) return true;
  if (extension.empty() || scan_exts_.empty()) return true;
  return InSortedList(scan_exts_, extension, options_->ScanPathExtsCase);
}

bool TkxLinkScope::IsOutputAllowedByMime(uint8_t content_kind) const {
  // Content kinds 0 and 1 are always allowed into the output, and so is every kind when the list
  // is empty.
  if (content_kind <= 1 || list_mimes_.empty()) return true;
  return InSortedList(list_mimes_, ContentKindName(content_kind), true);
}

bool TkxLinkScope::IsAnalysisAllowedByMime(uint8_t content_kind) const {
  // Kinds 0 and 1 are analysed only under a disk root; for web roots they are refused even when
  // the MIME list is empty.
  if (content_kind <= 1) return options_->IsDiskRoot();
  if (scan_mimes_.empty()) return true;
  if (content_kind == kContentKindFlash && options_->SearchLinksFlashSWF) return true;
  return InSortedList(scan_mimes_, ContentKindName(content_kind), true);
}

// Scans the unsorted list linearly and lower-cases both sides on each comparison, so it needs no
// prepared lists or options.
bool TkxLinkScope::IsExtensionInList(std::string_view address, const TkxStringArray& list, bool case_sensitive) {
  if (list.empty()) return true;
  const std::string extension = UriGetExtension(address);
  if (extension.empty()) return true;
  return std::any_of(list.begin(), list.end(), [&](const std::string& entry) {
    return case_sensitive ? entry == extension : LowerCase(entry) == LowerCase(extension);
  });
}

std::vector<std::string> TkxLinkScope::SortedList(const TkxStringArray& entries, bool case_sensitive) {
  std::vector<std::string> list(entries.begin(), entries.end());
  if (!case_sensitive) {
    for (auto& entry : list) LowerCaseInPlace(entry);
  }
  std::sort(list.begin(), list.end());
  return list;
}

bool TkxLinkScope::InSortedList(const std::vector<std::string>& list, std::string_view value, bool case_sensitive) {
  // std::less<> lets a string_view be compared with the stored strings directly. The list must
  // have been sorted with the same casing, which SortedList gives when it is called with the same
  // flag.
  if (case_sensitive) return std::binary_search(list.begin(), list.end(), value, std::less<>());
  const std::string lowered = LowerCase(value);
  return std::binary_search(list.begin(), list.end(), std::string_view(lowered), std::less<>());
}

}  // namespace velmora
