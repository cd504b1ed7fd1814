#pragma once

// Settings and a saved copy for the saving and conversion tests: a web root
// "http://example.com/" with the usual page extensions and analysed content types, and a
// redirect map the test fills.

#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "crawler/options/crawl_options.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/link_scope.h"
#include "foundation/read_write_lock.h"
#include "sitedata/uri_info.h"
#include "tests/crawler/minimal_settings.h"
#include "tests/crawler/scope_test_options.h"

namespace velmora::test {

inline TkxWebSiteLinksFetcher_Options SavingOptions(std::string save_folder = {}) {
  TkxWebSiteLinksFetcher_Options options = WebScopeOptions();
  options.ScanPathExts = {".htm", ".html", ".php", ".asp"};
  options.ScanPathMimes = {"text/html", "text/css", "text/javascript", "text/plain"};
  options.SaveFilesPath = std::move(save_folder);
  options.SaveFilesLinkExtConversionHtml = ".html";
  options.SaveFilesLinkConversion = "\\";
  options.SearchLinksAllTags = true;
  options.SearchLinksJavascript = true;
  options.CutoutLinksPageRelativePartInternal = true;  // fragments do not make addresses
  return options;
}

// A prepared scope and a saved copy over `options`, with a redirect map of its own.
class SavedCopyFixture {
 public:
  explicit SavedCopyFixture(TkxWebSiteLinksFetcher_Options options) : options_(std::move(options)) {
    scope_.SetOptions(options_);
    copy_ = std::make_unique<TkxSavedCopy>(
        options_, scope_,
        [this](std::string_view address) -> TkxUriInfo* {
          auto found = redirects_.find(std::string(address));
          return found == redirects_.end() ? nullptr : found->second.get();
        },
        [this](const TkxUriInfo*) -> TkxMultiReadExclusiveWrite_CounterLock& { return lock_; });
  }

  TkxSavedCopy& Copy() { return *copy_; }
  TkxWebSiteLinksFetcher_Options& Options() { return options_; }
  // `from` redirects to the record of `to` (whole addresses).
  void Redirect(const std::string& from, const std::string& to) {
    auto record = std::make_shared<TkxUriInfo>();
    const std::string root = options_.RootAliases.front();
    if (to.starts_with(root)) {
      record->SetPath(root, to.substr(root.size()));
    } else {
      record->SetAddress(to, 1);
    }
    redirects_[from] = std::move(record);
  }

 private:
  TkxWebSiteLinksFetcher_Options options_ = MinimalCrawlSettings();
  TkxLinkScope scope_;
  TkxMultiReadExclusiveWrite_CounterLock lock_;
  std::map<std::string, std::shared_ptr<TkxUriInfo>> redirects_;
  std::unique_ptr<TkxSavedCopy> copy_;
};

// `text` with the numbers of numbered names ("KX_<n>") counted 0, 1, 2 ... in the order
// they first appear. A number is a hash of its address: tests pin which names are
// numbered and which are the same, not the hash.
inline std::string Renumbered(std::string_view text, std::string_view prefix = "KX_") {
  std::map<std::string, int, std::less<>> numbers;
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(prefix, at)) != std::string_view::npos;) {
    std::size_t end = found + prefix.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    out.append(text.substr(at, found + prefix.size() - at));
    const std::string_view digits = text.substr(found + prefix.size(), end - found - prefix.size());
    if (!digits.empty()) {
      const int number = numbers.try_emplace(std::string(digits), static_cast<int>(numbers.size())).first->second;
      out.append(std::to_string(number));
    }
    at = end;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace velmora::test
