#pragma once

// A rescan of a project whose copy exists asks only for what changed. Every GET of an
// internal address that the previous scan saved carries that answer's validators
// ("If-Modified-Since" as the server sent its last-modified time, "If-None-Match" with
// its entity tag). A "304 Not Modified" then stands for the previous "200 OK": its
// header text and its body, read back from the kept original (a page whose saved file
// has converted links) or from the saved file itself (any other file), take the place
// of the answer, so the page is analysed, saved and converted exactly as a full download
// would have it, and its links are found again. The saved file is only rewritten where
// its bytes change (TkxSaveFolder::Write leaves an equal file alone).
//
// A body is only offered when its hash still matches the one the previous scan noted:
// a file edited or lost since is asked for without validators. A 304 to a request that
// carried none is no usable answer (a broken server): the address gets
// kUnknownResult, an error a resume retries.
//
// Shared by every worker of a session; thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "crawler/fetch/content_fetcher.h"
#include "crawler/options/crawl_options.h"
#include "crawler/saving/saved_file_io.h"
#include "sitedata/response_facts.h"

namespace velmora {

// The previous answer of an address, ready to stand in for a 304.
struct TkxKeptAnswer {
  TkxResponseFacts Facts;
  std::string Body;
};

class TkxConditionalRescan {
 public:
  // `settings`: the session's working settings (save folder, originals folder), which
  // outlive this object. `previous`: what the previous scan noted.
  TkxConditionalRescan(const TkxWebSiteLinksFetcher_Options& settings, TkxResponseFactsTable previous);

  // The previous answer of `address` when it can stand in for a 304: a 200 with a
  // validator whose body is still at hand, unchanged. Reads the body.
  std::optional<TkxKeptAnswer> KeptAnswer(const std::string& address);
  // Sets the validators of `kept` on the fetcher for its next GET.
  static void AskConditionally(const TkxKeptAnswer& kept, TkxWebPageContentFetcher& fetcher);

  // Takes the answer of the request of `address`, made with the validators of `kept`
  // or (null) without any: a 304 to the first becomes the kept answer; a 304 to the
  // second becomes kUnknownResult; a 200 whose body is in memory has its validators,
  // header text and body hash noted for the next scan. True when the answer was a 304
  // that now stands for the kept one.
  bool TakeAnswer(const std::string& address, TkxWebPageContentFetcher& fetcher, std::optional<TkxKeptAnswer> kept);

  // Sets on the fetcher the entity tag this scan noted for `address`, for a second
  // request of a body a step holds already: a local file answers 304 unless it changed
  // in between.
  void AskAgain(const std::string& address, TkxWebPageContentFetcher& fetcher) const;

  // Keeps `body`, the content of `address`'s answer as it came, for the next scan: its
  // saved file is about to have its links converted. Written once per distinct body.
  void KeepOriginal(const std::string& address, std::string_view body);
  // Notes the storage name of the saved file of `address` ("dir\page.html").
  void NoteSavedFile(const std::string& address, std::string file);

  const TkxResponseFactsTable& Previous() const { return previous_; }
  // The facts of this scan so far (the session completes each entry from its record).
  TkxResponseFactsTable& Current() { return current_; }

  // Removes the saved file of the previous scan named `file` (storage name); true when
  // one was removed.
  bool RemoveSavedFile(std::string_view file);
  // Removes kept originals that no entry of `facts` (this scan's) names.
  void PruneOriginals(const TkxResponseFactsTable& facts);

 private:
  // The body of `facts` from the kept original or the saved file, when its hash matches.
  std::optional<std::string> KeptBody(const TkxResponseFacts& facts);

  const TkxWebSiteLinksFetcher_Options& s_;
  const TkxResponseFactsTable previous_;
  TkxResponseFactsTable current_;
  TkxSaveFolder save_folder_;
};

}  // namespace velmora
