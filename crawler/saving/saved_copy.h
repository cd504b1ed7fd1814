#pragma once

// The saved copy of a website during one crawl session: storage names, writing and
// removing saved files, and rewriting the links of saved pages, style sheets and scripts
// so that the copy browses from disk ("\" delimiter) or from another web server ("/").
//
// One per session, shared by every worker. Settings and scope are read only; the
// storage-name table has its own lock; address records are read under the record locks
// the session hands in. A file is converted by one thread at a time (the session's
// state bits see to that).

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/analysis/script_candidates.h"
#include "crawler/options/crawl_options.h"
#include "crawler/options/crawl_state.h"
#include "crawler/saving/saved_file_io.h"
#include "crawler/saving/spill_file.h"
#include "crawler/saving/storage_name.h"
#include "crawler/scope/clean_link.h"
#include "foundation/critical_section.h"
#include "foundation/read_write_lock.h"
#include "foundation/text_hash.h"
#include "foundation/thread_annotations.h"

namespace velmora {

struct TkxFixContentToDisk_Data;

class TkxLinkScope;
class TkxSpilledBody;
class TkxUriInfo;
class TkxUriList;

// What conversion needs of a record, read under its lock.
struct TkxSavedRecordFacts {
  std::string Address;   // the whole address
  std::string Relative;  // the relative part (the whole address for external records)
  uint8_t ContentKind = 0;
  uint8_t Charset = 0;
  uint8_t ResponseCode = 0;  // response code index
  CrawlStateWord State = 0;
};

// The files this session wrote for the copy, for the end-of-scan summary.
struct TkxSaveTally {
  int64_t Files = 0;        // files the save step wrote or tried to write
  int64_t Failed = 0;       // writes (saves and conversions) that failed
  std::string FirstReason;  // why the first one failed ("No space left on device")
  // The first kNamedFailures files that failed, relative to the save folder ("dir/a.html").
  std::vector<std::string> NotWritten;
  static constexpr std::size_t kNamedFailures = 20;
};

// Responses that leave no file in the copy, so that links to them keep the web address:
// refused (4xx), failed on the server (5xx), broken off in transport, or over the size
// limit. `response_index` indexes the response code table.
bool ResponseLeavesNoFile(uint8_t response_index);

class TkxSavedCopy {
 public:
  // The record an address redirects to (the session's redirect map), or null.
  using RedirectLookup = std::function<TkxUriInfo*(std::string_view address)>;
  using RecordLockOf = std::function<TkxMultiReadExclusiveWrite_CounterLock&(const TkxUriInfo*)>;

  // `settings` must have been prepared by `scope`; both outlive this object.
  TkxSavedCopy(const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope, RedirectLookup redirects,
               RecordLockOf record_lock);
  ~TkxSavedCopy();
  TkxSavedCopy(const TkxSavedCopy&) = delete;
  TkxSavedCopy& operator=(const TkxSavedCopy&) = delete;

  const TkxWebSiteLinksFetcher_Options& Settings() const { return s_; }
  const TkxLinkScope& Scope() const { return scope_; }
  TkxStorageNameTable& Names() { return names_; }
  TkxSavedRecordFacts Facts(const TkxUriInfo& record) const;

  TkxStorageName StorageName(std::string_view address, std::optional<uint8_t> content_kind, bool directory) {
    return velmora::StorageName(address, content_kind, directory, s_, scope_, names_);
  }
  // Takes the name of `address` (as SaveContent takes it) from its response's
  // `content_type` (a "Content-Type:" value): the file and every link to it then use a
  // name whose extension fits the content. Called once the response is known, before any
  // page that links to it is converted.
  void NameForResponse(std::string_view address, std::string_view content_type) {
    velmora::StorageName(address, content_type, false, s_, scope_, names_);
  }

  // Writes the saved file of `address` (a record's relative part), replacing an older
  // one (see TkxSaveFolder::Write). False when nothing was saved: no save folder, a refused
  // name, or a failed write.
  bool SaveContent(std::string_view address, std::optional<uint8_t> content_kind, std::string_view bytes);
  // The same for a file whose links are converted soon: its folder is made at once, so a
  // refused name or an unwritable folder answers false as above, and `bytes` are held
  // until the conversion writes them converted, once. Past a budget of memory they wait in
  // a temporary file (or, where none can be made or too many wait there, are written at
  // once and read back by the conversion). Bytes still held when the copy ends are written
  // as they came. `script_candidates`, what the analysis of a script file found for its
  // conversion, is kept for that conversion too.
  bool SaveContentForConversion(std::string_view address, std::optional<uint8_t> content_kind, std::string bytes,
                                std::optional<TkxScriptCandidates> script_candidates = std::nullopt);
  // Moves the bytes held in memory for a record's file out of memory: its conversion waits
  // for the end of the scan, and the memory is needed now. They wait in the spill file,
  // or, where it cannot take them, are written to the copy as they came.
  void ParkHeldContent(const TkxUriInfo& record);
  // The same for a body that was spilled to a temporary file: it is moved into place
  // (a body whose spilling failed counts as a failed write).
  bool SaveSpilledContent(std::string_view address, std::optional<uint8_t> content_kind, TkxSpilledBody& body);
  // Marks the file of `address` (as SaveContent takes it) as missing from the copy: its
  // body failed or was refused. Links to it keep the web address instead of a local path
  // to nothing; a later successful save clears the mark, a failed one sets it.
  void MarkNotSaved(std::string_view address);
  // Removes the saved file of a record when there is one.
  bool DeleteSavedFile(const TkxUriInfo& record);
  TkxSaveTally SaveTally() const;

  // Rewrites the links of a record's saved file in place, from the bytes held for it or
  // else from the file (nothing when it is missing, empty or a Flash movie). True when
  // the file was rewritten.
  bool ConvertSavedFile(const TkxUriInfo& record);
  // The text of a record (as the saved file holds it, in the code page) with its links
  // rewritten; dispatched by the address's extension to the style-sheet, script or
  // HTML converter. A script's `script_candidates` spare its second search where they
  // describe `text`.
  std::string ConvertContent(const TkxSavedRecordFacts& record, std::string_view text,
                             const TkxScriptCandidates* script_candidates = nullptr);
  // The local form of one reference found in the page at `page_address` (a whole
  // address): a relative path to the saved file with "/" between folders in both modes
  // (browsers take a backslash in a file address only as a quirk, other readers of the
  // copy not at all), or the cleaned absolute address for
  // another site's page unless `keep_absolute_external` asks for its local copy.
  std::string ConvertLink(std::string_view page_address, std::string_view reference, bool keep_absolute_external,
                          bool follow_redirects);
  // The same for a text the script search guessed to be an address: a guess whose file
  // is not in the copy (it missed, or failed) keeps its text as written, since a script
  // may build on it; it is not turned into a web address.
  std::string ConvertGuessedLink(std::string_view page_address, std::string_view reference);
  // The same for a reference its caller has cleaned already: `link` as CleanLink left it
  // (an address with a local copy: not empty, not Other), `reference` its text with the
  // fragment.
  std::string ConvertCleanedLink(std::string_view page_address, TkxCleanLinkData link, std::string_view reference,
                                 bool keep_absolute_external, bool follow_redirects);

  // Converts the saved file of every record of `list` that waits for it (saved, not yet
  // converted) and marks it converted, on up to `threads` threads (one keeps the order of
  // the list, and with it the order in which new storage names are given).
  void ConvertPendingFiles(TkxUriList& list, int threads = 1);
  // The same for one record.
  void ConvertIfPending(TkxUriInfo& record);
  TkxMultiReadExclusiveWrite_CounterLock& RecordLock(const TkxUriInfo* record) const { return record_lock_(record); }

  // The "Page Redirected" pages of internal directory addresses that redirect: each
  // points to the local copy of the final address.
  void WriteRedirectPages(TkxUriList& internal_list);

 private:
  // The path from a page saved in `page_folder` to the saved file of `target_relative`.
  std::string RelativePath(std::string_view page_folder, std::string_view target_relative);
  // ConvertContent's replacements, recorded in `data` for `text`.
  void Convert(const TkxSavedRecordFacts& record, std::string_view text, const TkxScriptCandidates* script_candidates,
               TkxFixContentToDisk_Data& data);
  // Writes a file of the copy; a failure is counted and reported through OnException
  // with the file and the reason, never passed over in silence.
  bool Write(const TkxStorageName& name, std::string_view bytes);
  bool Write(const TkxStorageName& name, const std::vector<std::string_view>& pieces);
  // Counts a failed write of `name` with errno as its reason and reports it.
  void WriteFailed(const TkxStorageName& name);
  // SaveContent and SaveSpilledContent around `write`, which writes the file of `name`.
  bool Save(std::string_view address, std::optional<uint8_t> content_kind,
            const std::function<bool(const TkxStorageName& name)>& write);
  bool IsNotSaved(std::string_view address);
  // The folder of a page's saved file. A page's links are converted one after another on
  // one thread, so the last page's answer is kept per thread instead of cleaning and
  // naming the page's address again for every link.
  const std::string& PageFolder(std::string_view page_address);

  const TkxWebSiteLinksFetcher_Options& s_;
  const TkxLinkScope& scope_;
  RedirectLookup redirects_;
  RecordLockOf record_lock_;
  TkxStorageNameTable names_;
  // Saved files whose links are converted: two addresses with one storage name (a folder
  // and its index page) share a file, which must not be converted twice.
  TkxCriticalSection converted_lock_;
  TkxTextSet converted_ GUARDED_BY(converted_lock_);
  // Bytes of saved files waiting for their conversion, by storage path: in memory, and
  // past the budget in the spill file.
  TkxTextMap<std::string> held_ GUARDED_BY(converted_lock_);
  std::size_t held_bytes_ GUARDED_BY(converted_lock_) = 0;
  TkxTextMap<TkxSpillFile::Piece> spilled_ GUARDED_BY(converted_lock_);
  TkxSpillFile spill_;
  std::once_flag spill_opened_;
  // Stores bytes past the budget in the spill file; nullopt when it cannot.
  std::optional<TkxSpillFile::Piece> Spill(std::string_view bytes);
  // Forgets what was held for `path`, in memory or spilled.
  void Unhold(std::string_view path) REQUIRES(converted_lock_);
  // The bytes held for `path`, taken out of the tables, or nullopt (a spilled text that
  // cannot be read back is reported as a failed write).
  std::optional<std::string> TakeHeld(std::string_view path);
  // What the analysis of a script file found for its conversion, by storage path.
  TkxTextMap<TkxScriptCandidates> script_candidates_ GUARDED_BY(converted_lock_);
  std::optional<TkxScriptCandidates> TakeScriptCandidates(std::string_view path);
  // A save and a conversion of one file must not interleave: a conversion reading the
  // file while a save rewrites it and clears its mark would leave converted text
  // unmarked, to be converted again. One lock per file, striped by the path's hash.
  TkxCriticalSection& FileLock(std::string_view path);
  std::array<TkxCriticalSection, 31> file_locks_;
  TkxSaveFolder folder_;
  // Addresses (keyed as the storage-name table keys them) whose file is not in the copy.
  TkxCriticalSection not_saved_lock_;
  TkxTextSet not_saved_ GUARDED_BY(not_saved_lock_);
  mutable TkxCriticalSection tally_lock_;
  TkxSaveTally tally_ GUARDED_BY(tally_lock_);
  const uint64_t identity_;  // tells this copy's kept page answers from another's
};

}  // namespace velmora
