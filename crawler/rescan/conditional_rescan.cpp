/*
 * Serves a rescan's conditional requests by keeping two fact tables, the read-only one from the
 * previous scan and the one this scan fills. KeptAnswer looks an address up in the previous table
 * and reads its body back through KeptBody. AskConditionally then puts that answer's validators on
 * the fetcher, and TakeAnswer either substitutes the kept answer for a 304 or records a fresh 200
 * in the current table. AskAgain, KeepOriginal and NoteSavedFile read or update that current
 * entry, so they only have an effect after TakeAnswer has noted the address. PruneOriginals
 * deletes hash-named originals that no current entry names.
 */
#include "crawler/rescan/conditional_rescan.h"

#include <filesystem>
#include <set>
#include <utility>

#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/header_parser.h"
#include "crawler/rescan/content_hash.h"
#include "crawler/saving/storage_name.h"
#include "sitedata/response_code.h"

namespace velmora {
namespace {

// Accepts only exactly 64 lower-case hex digits, the form ContentHash produces, so PruneOriginals
// never deletes other files in the originals folder; "ABC…" in upper case fails.
bool IsHashName(std::string_view name) {
  return name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

TkxConditionalRescan::TkxConditionalRescan(const TkxWebSiteLinksFetcher_Options& settings,
                                           TkxResponseFactsTable previous)
    : s_(settings), previous_(std::move(previous)), save_folder_(settings.SaveFilesPath) {}

// The originals folder comes first, holding bodies under their hash with no subfolder, then the
// saved file; each candidate is rehashed and taken only on an exact match, so a saved file whose
// links were converted is refused.
std::optional<std::string> TkxConditionalRescan::KeptBody(const TkxResponseFacts& facts) {
  if (facts.ContentHash.empty()) return std::nullopt;
  if (!s_.OriginalsPath.empty()) {
    TkxSaveFolder originals(s_.OriginalsPath);
    std::optional<std::string> body = originals.Read({}, facts.ContentHash);
    if (body && ContentHash(*body) == facts.ContentHash) return body;
  }
  if (facts.File.empty()) return std::nullopt;
  const TkxStorageName name = SplitStoragePath(facts.File);
  std::optional<std::string> body = save_folder_.Read(name.Folder, name.FileName);
  if (body && ContentHash(*body) == facts.ContentHash) return body;
  return std::nullopt;
}

std::optional<TkxKeptAnswer> TkxConditionalRescan::KeptAnswer(const std::string& address) {
  // Without a save folder the previous scan kept no bodies to stand in for a 304.
  if (s_.SaveFilesPath.empty()) return std::nullopt;
  std::optional<TkxResponseFacts> facts = previous_.Find(address);
  // Only a 200 carrying an ETag or a Last-Modified text qualifies; without one there is nothing to
  // send as a validator.
  if (!facts || facts->Code != 200 || (facts->ETag.empty() && facts->LastModifiedText.empty())) return std::nullopt;
  std::optional<std::string> body = KeptBody(*facts);
  if (!body) return std::nullopt;
  return TkxKeptAnswer{std::move(*facts), std::move(*body)};
}

void TkxConditionalRescan::AskConditionally(const TkxKeptAnswer& kept, TkxWebPageContentFetcher& fetcher) {
  fetcher.SetValidators(kept.Facts.LastModifiedText, kept.Facts.ETag);
}

bool TkxConditionalRescan::TakeAnswer(const std::string& address, TkxWebPageContentFetcher& fetcher,
                                      std::optional<TkxKeptAnswer> kept) {
  // The fetcher reports a response index, turned here into the HTTP code.
  const int code = ResponseIndexToCode(fetcher.GetResponseCode());
  if (code == 304) {
    if (!kept) {
      // Nothing was asked conditionally: the answer says nothing about this address.
      fetcher.SetKnownOutcome(kUnknownResult);
      return false;
    }
    // The kept header text, header kinds, last-modified time, language and body are handed to the
    // fetcher as if downloaded; the facts then move into the current table, so the next scan gets
    // the same validators and hash.
    fetcher.TakeKnownAnswer(
        {kept->Facts.Headers, kept->Facts.HeaderKinds, kept->Facts.LastModified, kept->Facts.ContentLanguage},
        std::move(kept->Body));
    current_.Set(address, std::move(kept->Facts));
    return true;
  }
  // A non-200 answer, or a 200 whose body was spilled out of memory, gets no entry, so the next
  // scan asks for it without validators.
  if (code != 200 || fetcher.SpilledContent().Active()) return false;
  const std::string& headers = fetcher.GetResponseHeaders();
  TkxResponseFacts facts;
  facts.Code = 200;
  facts.LastModified = fetcher.GetLastModified();
  // The raw text is kept because AskConditionally sends it back verbatim as If-Modified-Since.
  facts.LastModifiedText = HeaderValueOf(headers, "Last-Modified");
  facts.ETag = HeaderValueOf(headers, "ETag");
  facts.ContentHash = ContentHash(fetcher.ContentStream());
  facts.HeaderKinds = fetcher.GetHeaderKinds();
  facts.ContentLanguage = fetcher.ContentLanguage();
  facts.Headers = headers;
  current_.Set(address, std::move(facts));
  // False even though facts were noted: true means only that a 304 stood in for a kept answer.
  return false;
}

void TkxConditionalRescan::AskAgain(const std::string& address, TkxWebPageContentFetcher& fetcher) const {
  const std::optional<TkxResponseFacts> facts = current_.Find(address);
  // Only the entity tag is sent; the last-modified text is passed empty.
  if (facts && !facts->ETag.empty()) fetcher.SetValidators({}, facts->ETag);
}

void TkxConditionalRescan::KeepOriginal(const std::string& address, std::string_view body) {
  if (s_.OriginalsPath.empty()) return;
  const std::optional<TkxResponseFacts> facts = current_.Find(address);
  if (!facts || facts->ContentHash.empty()) return;
  TkxSaveFolder originals(s_.OriginalsPath);
  // Originals are named by content hash, so equal bodies of different addresses share one file
  // that is written once.
  if (originals.Exists({}, facts->ContentHash)) return;
  originals.Write({}, facts->ContentHash, {body});
}

void TkxConditionalRescan::NoteSavedFile(const std::string& address, std::string file) {
  current_.Update(address, [&file](TkxResponseFacts& facts) { facts.File = std::move(file); });
}

bool TkxConditionalRescan::RemoveSavedFile(std::string_view file) {
  const TkxStorageName name = SplitStoragePath(file);
  return save_folder_.Remove(name.Folder, name.FileName);
}

void TkxConditionalRescan::PruneOriginals(const TkxResponseFactsTable& facts_table) {
  if (s_.OriginalsPath.empty()) return;
  std::set<std::string, std::less<>> named;
  // Every hash of the table is collected, empty ones included; only names outside this set are
  // removed.
  for (const auto& [address, facts] : facts_table.Entries()) named.insert(facts.ContentHash);
  std::error_code error;
  // Errors end the walk quietly through the error code, and a failed removal sets the same code,
  // which also stops the loop.
  for (std::filesystem::directory_iterator it(s_.OriginalsPath, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (IsHashName(name) && !named.contains(name)) std::filesystem::remove(it->path(), error);
  }
}

}  // namespace velmora
