/*
 * Keeps the saved copy of a site on disk: it writes fetched content under storage names, keeps
 * pages that wait for link conversion in memory or in a spill file, and rewrites their links
 * later. Each save goes through Save, which counts the file, takes the file's striped lock and
 * runs a writer; on success it clears the file's not-saved and converted marks.
 * SaveContentForConversion puts the bytes in memory, in the spill file or straight on disk.
 * ConvertIfPending and ConvertSavedFile later take them back through TakeHeld, run Convert and
 * write the result, and the destructor writes whatever was never converted. ConvertLink and
 * ConvertGuessedLink clean a reference through the scope, then ConvertCleanedLink follows
 * redirects and builds a relative path with RelativePath and PageFolder. Failed writes go through
 * WriteFailed, which updates the tally and calls OnException.
 */
#include "crawler/saving/saved_copy.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "crawler/analysis/tag_table.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/options/crawl_state.h"
#include "crawler/saving/content_conversion.h"
#include "crawler/saving/saved_file_io.h"
#include "crawler/scope/clean_link.h"
#include "crawler/scope/link_scope.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {

namespace {

// Caps how far a redirect chain is followed, so a cycle between records ends after at most ten
// lookups.
constexpr int kMaxRedirectHops = 10;
// Converted links use "/" whatever the storage names use; backslashes of storage paths are
// replaced by it.
constexpr char kLinkDelimiter = '/';
// Most bytes of pages held in memory for their conversion: enough for the pages of the
// workers' current batch, while a backlog of pages waiting for their links goes to disk.
constexpr std::size_t kHeldBytesBudget = 2u << 20;
// Most pages waiting in the spill file. Each costs an entry in memory (about 130 bytes),
// and on a site of a million pages most pages wait for their links until late in the
// scan: past this many, a page is written to the copy at once and read back by its
// conversion.
constexpr std::size_t kMostSpilled = 1u << 17;

// Folder segments, whichever of the two delimiters separates them.
std::vector<std::string_view> Segments(std::string_view folder) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start < folder.size()) {
    std::size_t end = FindFirstOfSet(folder, "\\/", start);
    if (end == std::string_view::npos) end = folder.size();
    // Empty pieces from doubled, leading or trailing delimiters are skipped: "\a//b\" gives {"a",
    // "b"}.
    if (end > start) segments.push_back(folder.substr(start, end - start));
    // When no delimiter is left, end equals the size, so start passes the size and the loop ends.
    start = end + 1;
  }
  return segments;
}

// The fragment ("#...") of a reference, which cleaning drops but the local link keeps.
std::string_view FragmentOf(std::string_view reference) {
  // The fragment starts at the first '#' and keeps it: "page.html#top" gives "#top", and no '#'
  // gives an empty view.
  const std::size_t hash = reference.find('#');
  return hash == std::string_view::npos ? std::string_view() : reference.substr(hash);
}

uint64_t NextIdentity() {
  // The counter is shared by the process and starts at 1. Identity 0 is never handed out, so
  // PageFolder's fresh per-thread cache (Copy = 0) never matches a copy.
  static std::atomic<uint64_t> last{0};
  return ++last;
}

}  // namespace

bool ResponseLeavesNoFile(uint8_t response_index) {
  const int code = ResponseIndexToCode(response_index);
  return code >= 400 || code == kResponseTooLarge || IsTransportFailure(code);
}

// Each copy gets its own identity, so a page folder cached on a thread by an earlier copy is not
// reused by this one.
TkxSavedCopy::TkxSavedCopy(const TkxWebSiteLinksFetcher_Options& settings, const TkxLinkScope& scope,
                           RedirectLookup redirects, RecordLockOf record_lock)
    : s_(settings),
      scope_(scope),
      redirects_(std::move(redirects)),
      record_lock_(std::move(record_lock)),
      folder_(settings.SaveFilesPath),
      identity_(NextIdentity()) {}

TkxSavedCopy::~TkxSavedCopy() {
  // Bytes that were never converted are written as they came, so the copy still has every saved
  // file.
  for (auto& [path, bytes] : held_) Write(SplitStoragePath(path), bytes);
  for (const auto& [path, piece] : spilled_) {
    if (std::optional<std::string> bytes = spill_.Take(piece)) {
      Write(SplitStoragePath(path), *bytes);
    } else {
      // A spilled text that cannot be read back is counted as a failed write of its file.
      WriteFailed(SplitStoragePath(path));
    }
  }
}

TkxCriticalSection& TkxSavedCopy::FileLock(std::string_view path) {
  // Paths are spread over 31 locks by hash. Two paths that share a lock are only made to wait on
  // each other.
  return file_locks_[std::hash<std::string_view>{}(path) % file_locks_.size()];
}

TkxSavedRecordFacts TkxSavedCopy::Facts(const TkxUriInfo& record) const {
  // The fields are copied under a read lock, so the file work that follows runs on a snapshot
  // without holding the record lock.
  TkxReadLock hold(record_lock_(&record));
  return {std::string(record.GetFullAddress()),
          std::string(record.GetPathRelative()),
          record.MimeCode,
          record.CharsetCode,
          record.ResponseCode,
          record.CrawlState};
}

bool TkxSavedCopy::Write(const TkxStorageName& name, std::string_view bytes) {
  return Write(name, std::vector<std::string_view>{bytes});
}

bool TkxSavedCopy::Write(const TkxStorageName& name, const std::vector<std::string_view>& pieces) {
  // errno is cleared first, so WriteFailed can tell an operating-system error from a refusal that
  // sets no errno.
  errno = 0;
  if (folder_.Write(name.Folder, name.FileName, pieces)) return true;
  WriteFailed(name);
  return false;
}

void TkxSavedCopy::WriteFailed(const TkxStorageName& name) {
  const std::string reason = errno != 0 ? std::strerror(errno) : "the name leaves the save folder";
  std::string path = name.Path();
  // Backslashes become "/" so that reported names read as "dir/a.html" in either mode.
  for (char& c : path)
    if (c == '\\') c = '/';
  {
    std::lock_guard<TkxCriticalSection> hold(tally_lock_);
    // Every failure is counted, but only the first reason is kept and only the first 20 paths are
    // named.
    if (tally_.Failed++ == 0) tally_.FirstReason = reason;
    if (tally_.NotWritten.size() < TkxSaveTally::kNamedFailures) tally_.NotWritten.push_back(path);
  }
  // The callback runs after the tally lock is released.
  if (s_.OnException) {
    s_.OnException(
        this, std::runtime_error("the saved file " + s_.SaveFilesPath + path + " could not be written: " + reason));
  }
}

TkxSaveTally TkxSavedCopy::SaveTally() const {
  std::lock_guard<TkxCriticalSection> hold(tally_lock_);
  return tally_;
}

bool TkxSavedCopy::SaveContent(std::string_view address, std::optional<uint8_t> content_kind, std::string_view bytes) {
  // The writer closure writes the whole buffer under the name Save chose.
  return Save(address, content_kind, [&](const TkxStorageName& name) { return Write(name, bytes); });
}

bool TkxSavedCopy::SaveSpilledContent(std::string_view address, std::optional<uint8_t> content_kind,
                                      TkxSpilledBody& body) {
  return Save(address, content_kind, [&](const TkxStorageName& name) {
    // Place moves the spilled body into position; errno is reset so its failure reason is its own.
    errno = 0;
    if (folder_.Place(name.Folder, name.FileName, body)) return true;
    WriteFailed(name);
    return false;
  });
}

bool TkxSavedCopy::Save(std::string_view address, std::optional<uint8_t> content_kind,
                        const std::function<bool(const TkxStorageName& name)>& write) {
  // Without a save folder nothing is saved and nothing is counted.
  if (s_.SaveFilesPath.empty()) return false;
  const TkxStorageName name = StorageName(address, content_kind, false);
  const std::string path = name.Path();
  {
    std::lock_guard<TkxCriticalSection> hold(tally_lock_);
    // The count is taken before the write, so it includes attempts that fail.
    ++tally_.Files;
  }
  // The file lock is held across the write and the mark updates, so a conversion cannot read the
  // file in between.
  std::lock_guard<TkxCriticalSection> file(FileLock(path));
  if (!write(name)) {
    // A failed save marks the address, so links to it keep the web address.
    MarkNotSaved(address);
    return false;
  }
  {
    std::lock_guard<TkxCriticalSection> hold(not_saved_lock_);
    // The key is lowercased unless paths are case-sensitive, matching MarkNotSaved. The emptiness
    // check skips building the key when nothing is marked.
    if (!not_saved_.empty()) not_saved_.erase(s_.CaseSensitivePaths ? std::string(address) : LowerCase(address));
  }
  std::lock_guard<TkxCriticalSection> hold(converted_lock_);
  // A rewritten file must be converted again. Without this, a stale entry would make
  // ConvertSavedFile's insert fail and the new text would stay unconverted.
  converted_.erase(path);
  return true;
}

bool TkxSavedCopy::SaveContentForConversion(std::string_view address, std::optional<uint8_t> content_kind,
                                            std::string bytes, std::optional<TkxScriptCandidates> script_candidates) {
  return Save(address, content_kind, [&](const TkxStorageName& name) {
    bool keep;
    bool spill;
    {
      std::lock_guard<TkxCriticalSection> hold(converted_lock_);
      // With the 2 MiB budget (2,097,152 bytes), 1.9 MiB already held plus a 0.2 MiB page gives
      // about 2.1 MiB, so the page is not kept. It is spilled if fewer than 131,072 pages wait in
      // the spill file.
      keep = held_bytes_ + bytes.size() <= kHeldBytesBudget;
      spill = !keep && spilled_.size() < kMostSpilled;
    }
    errno = 0;
    // The folder is made now, so a refused name or an unwritable folder fails the save itself
    // rather than the later conversion.
    if (!folder_.Prepare(name.Folder, name.FileName)) {
      WriteFailed(name);
      return false;
    }
    std::optional<TkxSpillFile::Piece> piece;
    // Spill returns nullopt when the spill file could not be opened.
    if (spill) piece = Spill(bytes);
    // Without the spill file the bytes are written now and read back by the conversion.
    if (!keep && !piece && !Write(name, bytes)) return false;
    std::lock_guard<TkxCriticalSection> hold(converted_lock_);
    // An older save of the same file must not come back in place of this one.
    Unhold(name.Path());
    // Bytes written straight to disk (neither kept nor spilled) leave no entry, so the conversion
    // reads the file.
    if (keep) {
      held_bytes_ += bytes.size();
      held_.emplace(name.Path(), std::move(bytes));
    } else if (piece) {
      spilled_.emplace(name.Path(), *piece);
    }
    // Candidates are replaced or cleared, so those of an older save never describe the new text.
    if (script_candidates) {
      script_candidates_.insert_or_assign(name.Path(), std::move(*script_candidates));
    } else {
      script_candidates_.erase(name.Path());
    }
    return true;
  });
}

std::optional<TkxScriptCandidates> TkxSavedCopy::TakeScriptCandidates(std::string_view path) {
  std::lock_guard<TkxCriticalSection> hold(converted_lock_);
  auto found = script_candidates_.find(path);
  if (found == script_candidates_.end()) return std::nullopt;
  // Candidates are handed out once; a second call for the same path gets nullopt.
  std::optional<TkxScriptCandidates> candidates(std::move(found->second));
  script_candidates_.erase(found);
  return candidates;
}

std::optional<TkxSpillFile::Piece> TkxSavedCopy::Spill(std::string_view bytes) {
  // The spill file is opened on first need in the save folder. call_once does not try again after
  // a failed open, so later spills return nullopt and their bytes go to disk.
  std::call_once(spill_opened_, [this] { spill_.Open(folder_.Path()); });
  if (!spill_.IsOpen()) return std::nullopt;
  return spill_.Put(bytes);
}

void TkxSavedCopy::Unhold(std::string_view path) {
  // The caller holds converted_lock_. The memory total drops by what the entry held, so the budget
  // check stays true to the table.
  if (auto found = held_.find(path); found != held_.end()) {
    held_bytes_ -= found->second.size();
    held_.erase(found);
  }
  // The older text stays in the spill file, unread, until the file closes.
  if (auto found = spilled_.find(path); found != spilled_.end()) spilled_.erase(found);
}

std::optional<std::string> TkxSavedCopy::TakeHeld(std::string_view path) {
  std::optional<TkxSpillFile::Piece> piece;
  {
    std::lock_guard<TkxCriticalSection> hold(converted_lock_);
    // Memory is checked before the spill file. The entry leaves the table under the lock, so a
    // second taker finds nothing.
    if (auto found = held_.find(path); found != held_.end()) {
      held_bytes_ -= found->second.size();
      std::optional<std::string> bytes(std::move(found->second));
      held_.erase(found);
      return bytes;
    }
    auto found = spilled_.find(path);
    if (found == spilled_.end()) return std::nullopt;
    piece = found->second;
    spilled_.erase(found);
  }
  // The spill file is read after the lock is released, so other threads are not held up by the
  // disk read.
  std::optional<std::string> bytes = spill_.Take(*piece);
  // SplitStoragePath recovers the name from the path so the failure is reported against the right
  // file.
  if (!bytes) WriteFailed(SplitStoragePath(path));
  return bytes;
}

void TkxSavedCopy::ParkHeldContent(const TkxUriInfo& record) {
  if (s_.SaveFilesPath.empty()) return;
  const TkxSavedRecordFacts facts = Facts(record);
  const TkxStorageName name = StorageName(facts.Relative, facts.ContentKind, false);
  const std::string path = name.Path();
  std::lock_guard<TkxCriticalSection> file(FileLock(path));
  std::string bytes;
  bool room;
  {
    std::lock_guard<TkxCriticalSection> hold(converted_lock_);
    auto found = held_.find(path);
    // Only bytes held in memory are moved.
    if (found == held_.end()) return;  // spilled already, or converted
    held_bytes_ -= found->second.size();
    bytes = std::move(found->second);
    held_.erase(found);
    // Whether the spill file has room is decided under the lock, together with taking the bytes.
    room = spilled_.size() < kMostSpilled;
  }
  // Bytes written as they came would replace the converted file of an earlier scan for a
  // while: an unchanged page would be rewritten, and browsed with web links meanwhile.
  if (std::optional<TkxSpillFile::Piece> piece = room ? Spill(bytes) : std::nullopt) {
    std::lock_guard<TkxCriticalSection> hold(converted_lock_);
    spilled_.emplace(path, *piece);
    return;
  }
  // With no spill room, or a failed spill, the bytes go to the copy as they came; the conversion
  // later reads them back from the file.
  Write(name, bytes);
}

void TkxSavedCopy::MarkNotSaved(std::string_view address) {
  std::lock_guard<TkxCriticalSection> hold(not_saved_lock_);
  // Keys follow the storage-name table's case rule, so "A.html" and "a.html" share a mark unless
  // paths are case-sensitive.
  not_saved_.insert(s_.CaseSensitivePaths ? std::string(address) : LowerCase(address));
}

bool TkxSavedCopy::IsNotSaved(std::string_view address) {
  std::lock_guard<TkxCriticalSection> hold(not_saved_lock_);
  // The emptiness check avoids building a lowercased key on the usual path, where nothing failed.
  return !not_saved_.empty() && not_saved_.contains(s_.CaseSensitivePaths ? std::string(address) : LowerCase(address));
}

bool TkxSavedCopy::DeleteSavedFile(const TkxUriInfo& record) {
  if (s_.SaveFilesPath.empty()) return false;
  const TkxSavedRecordFacts facts = Facts(record);
  const TkxStorageName name = StorageName(facts.Relative, std::nullopt, false);
  std::lock_guard<TkxCriticalSection> file(FileLock(name.Path()));
  // Held bytes and candidates are dropped, so the destructor does not write the removed file back.
  TakeHeld(name.Path());
  TakeScriptCandidates(name.Path());
  return folder_.Remove(name.Folder, name.FileName);
}

bool TkxSavedCopy::ConvertSavedFile(const TkxUriInfo& record) {
  if (s_.SaveFilesPath.empty()) return false;
  const TkxSavedRecordFacts facts = Facts(record);
  const TkxStorageName name = StorageName(facts.Relative, facts.ContentKind, false);
  const std::string lower_extension = LowerCase(UriGetExtension(name.FileName));
  // Flash movies are left untouched; the extension is lowercased first, so ".SWF" is caught too.
  if (lower_extension == ".swf" || lower_extension == ".swt") return false;
  std::lock_guard<TkxCriticalSection> file(FileLock(name.Path()));
  {
    std::lock_guard<TkxCriticalSection> hold(converted_lock_);
    // The insert fails when this storage path was converted already, for example through a folder
    // address and its index page. Save erases the mark when the file is rewritten.
    if (!converted_.insert(name.Path()).second) return false;
  }
  std::optional<std::string> content = TakeHeld(name.Path());
  const std::optional<TkxScriptCandidates> script_candidates = TakeScriptCandidates(name.Path());
  const bool held = content.has_value();
  // Bytes not held were written earlier, either directly or by ParkHeldContent, and are read back
  // from the file.
  if (!held) content = folder_.Read(name.Folder, name.FileName);
  // Missing or empty content returns false, and the converted mark stays set.
  if (!content || content->empty()) return false;
  // A Unicode page was saved as UTF-8 and is converted in the code page.
  const bool unicode = facts.Charset == 2 || facts.Charset == 3;
  // Where the system code page is already UTF-8, the text is converted as it is.
  const bool recode = unicode && !SystemCodePageIsUtf8();
  if (recode) *content = Utf8ToCodePage(*content);
  TkxFixContentToDisk_Data data;
  Convert(facts, *content, script_candidates ? &*script_candidates : nullptr, data);
  if (recode) {
    const std::string converted = CodePageToUtf8(data.Result());
    // Read-back text that the conversion left unchanged is not rewritten. Held text is always
    // written, because it is not on disk yet.
    if (!held && converted == *content) return true;
    return Write(name, converted);
  }
  // The pieces go to the file as they are: a page is not copied whole once more.
  if (!held && data.Replacements.empty()) return true;
  // The file is written as a list of pieces rather than one joined string.
  return Write(name, data.Pieces());
}

std::string TkxSavedCopy::RelativePath(std::string_view page_folder, std::string_view target_relative) {
  const TkxStorageName target = StorageName(target_relative, std::nullopt, false);
  const std::vector<std::string_view> from = Segments(page_folder);
  const std::vector<std::string_view> to = Segments(target.Folder);
  std::size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  std::string path;
  // Each page folder segment below the common part adds one "../".
  for (std::size_t i = common; i < from.size(); ++i) path.append("..").push_back(kLinkDelimiter);
  for (std::size_t i = common; i < to.size(); ++i) path.append(to[i]).push_back(kLinkDelimiter);
  path.append(target.FileName);
  return path;
}

std::string TkxSavedCopy::ConvertLink(std::string_view page_address, std::string_view reference,
                                      bool keep_absolute_external, bool follow_redirects) {
  // With link conversion off, or an empty reference, the text is returned as written.
  if (s_.SaveFilesLinkConversion.empty() || reference.empty()) return std::string(reference);
  TkxCleanLinkData data;
  data.Base.assign(page_address);
  data.Address.assign(reference);
  // CleanLink resolves the reference against the page's address and fills Internal, RelativePart
  // and Other.
  scope_.CleanLink(data);
  // Mail, news, FTP and telnet addresses have no local copy; a local path would break them.
  if (data.Address.empty() || data.Other) return std::string(reference);
  return ConvertCleanedLink(page_address, std::move(data), reference, keep_absolute_external, follow_redirects);
}

std::string TkxSavedCopy::ConvertGuessedLink(std::string_view page_address, std::string_view reference) {
  if (s_.SaveFilesLinkConversion.empty() || reference.empty()) return std::string(reference);
  TkxCleanLinkData data;
  data.Base.assign(page_address);
  data.Address.assign(reference);
  scope_.CleanLink(data);
  // A guess for a file that is not in the copy keeps its written text; internal guesses are
  // checked by their relative part and others by their full address.
  if (data.Address.empty() || data.Other || IsNotSaved(data.Internal ? data.RelativePart : data.Address)) {
    return std::string(reference);
  }
  return ConvertCleanedLink(page_address, std::move(data), reference, true, true);
}

std::string TkxSavedCopy::ConvertCleanedLink(std::string_view page_address, TkxCleanLinkData data,
                                             std::string_view reference, bool keep_absolute_external,
                                             bool follow_redirects) {
  if (s_.SaveFilesLinkConversion.empty()) return std::string(reference);
  if (follow_redirects) {
    std::string address = data.Address;
    bool moved = false;
    for (int hop = 0; hop < kMaxRedirectHops; ++hop) {
      const TkxUriInfo* target = redirects_ ? redirects_(address) : nullptr;
      // The chain stops when the map has no entry or an address redirects to itself; otherwise it
      // ends after ten hops.
      if (target == nullptr) break;
      const std::string next(target->GetFullAddress());
      if (next == address) break;
      address = next;
      moved = true;
    }
    if (moved) {
      // The link is cleaned again from the final full address, so Internal and RelativePart
      // describe the target rather than the first address.
      data = TkxCleanLinkData();
      data.Address = address;
      scope_.CleanLink(data);
    }
  }
  const std::string_view fragment = FragmentOf(reference);
  // The folder is a reference into per-thread storage and stays valid only until this thread's
  // next PageFolder call.
  const std::string& page_folder = PageFolder(page_address);
  std::string local;
  if (data.Internal) {
    // A file that is not in the copy stays reachable on the web.
    if (IsNotSaved(data.RelativePart)) return data.Address + std::string(fragment);
    local = RelativePath(page_folder, data.RelativePart);
  } else if (UriIsWebAddress(data.Address)) {
    // A web address of another site stays absolute unless the caller asks for its local copy and
    // that copy was saved.
    if (!keep_absolute_external || IsNotSaved(data.Address)) return data.Address + std::string(fragment);
    local = RelativePath(page_folder, data.Address);
  } else if (IsWebEngine(s_.ScannerEngine)) {
    // A local file named by a website: a web scan never copies one, so the link stays.
    return std::string(reference);
  } else {
    // In a local-file scan the storage path itself is used, not a path relative to the page, with
    // backslashes turned into "/".
    const TkxStorageName name = StorageName(data.Address, std::nullopt, false);
    local = name.Path();
    for (char& c : local) {
      if (c == '\\') c = kLinkDelimiter;
    }
  }
  return local + std::string(fragment);
}

const std::string& TkxSavedCopy::PageFolder(std::string_view page_address) {
  thread_local struct {
    uint64_t Copy = 0;
    std::string Address;
    std::string Folder;
  } last;
  // The answer is reused only for the same copy and the same page address.
  if (last.Copy == identity_ && last.Address == page_address) return last.Folder;
  TkxCleanLinkData page;
  page.Address.assign(page_address);
  scope_.CleanLink(page);
  last.Copy = identity_;
  last.Address.assign(page_address);
  // Internal pages are named by their relative part and external pages by their full address, as
  // SaveContent names them.
  last.Folder = StorageName(page.Internal ? page.RelativePart : page.Address, std::nullopt, false).Folder;
  return last.Folder;
}

void TkxSavedCopy::ConvertIfPending(TkxUriInfo& record) {
  {
    // The converted bit is set under the write lock before converting, so two threads never
    // convert one record. It stays set even if the conversion fails.
    TkxWriteLock hold(record_lock_(&record));
    const CrawlStateWord state = record.CrawlState;
    if (!(state & kCrawlStateContentSaved) || (state & kCrawlStateLinksConverted)) return;
    record.CrawlState = state | kCrawlStateLinksConverted;
  }
  ConvertSavedFile(record);
}

void TkxSavedCopy::ConvertPendingFiles(TkxUriList& list, int threads) {
  std::atomic<int32_t> next{0};
  std::mutex failure_lock;
  std::exception_ptr failure;
  const auto convert = [&] {
    try {
      // Each thread takes the next index from the shared counter; with one thread the records are
      // converted in list order.
      for (int32_t i = next++; i < list.Count(); i = next++) ConvertIfPending(*list.Record(i));
    } catch (...) {
      // The others stop too; the caller hears of the first failure as from one thread.
      next = list.Count();
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  // The calling thread works too, so only threads − 1 helpers start; a value of 1 or less starts
  // none.
  for (int i = 1; i < threads; ++i) helpers.emplace_back(convert);
  convert();
  for (std::thread& helper : helpers) helper.join();
  // The first failure is rethrown only after every helper has joined.
  if (failure) std::rethrow_exception(failure);
}

void TkxSavedCopy::WriteRedirectPages(TkxUriList& internal_list) {
  if (s_.SaveFilesPath.empty()) return;
  for (int32_t i = 0; i < internal_list.Count(); ++i) {
    const TkxUriInfo* record = internal_list.Record(i);
    const TkxSavedRecordFacts facts = Facts(*record);
    {
      TkxReadLock hold(record_lock_(record));
      // Only records whose response is a redirect get a page.
      if (!ResponseIndexIsRedirect(record->ResponseCode)) continue;
    }
    const std::string_view relative = facts.Relative;
    const std::string_view path = relative.substr(0, FindFirstOfSet(relative, "?#@"));
    // Only directory addresses are handled: the path before "?", "#" or "@" must be empty or end
    // in "/". "docs/" passes and "docs/a.html" is skipped.
    if (!path.empty() && !path.ends_with('/')) continue;
    const TkxUriInfo* target = redirects_ ? redirects_(facts.Address) : nullptr;
    if (target == nullptr && record->Extension != nullptr) {
      // The record's own redirect relation names the target when the map missed it.
      TkxReadLock hold(record_lock_(record));
      target = record->Extension->RedirectedTo;
    }
    // A record that redirects to itself gets no page.
    if (target == nullptr || target == record) continue;
    // The first hop is already taken, so the loop starts at 1 and at most ten records are visited
    // in all.
    for (int hop = 1; hop < kMaxRedirectHops; ++hop) {
      const TkxUriInfo* next = redirects_ ? redirects_(target->GetFullAddress()) : nullptr;
      if (next == nullptr || next == target) break;
      target = next;
    }
    const TkxSavedRecordFacts final_facts = Facts(*target);
    const std::string link =
        RelativePath(StorageName(facts.Relative, std::nullopt, false).Folder, final_facts.Relative);
    // The page refreshes to the link after ten seconds and also offers it as a plain link.
    const std::string page =
        "<html><head><title>Page Redirected</title><meta http-equiv=\"refresh\" content=\"10;url=" + link +
        "\"></head><body><h1>Page Redirected</h1><div>To this <a href=\"" + link +
        "\">location</a>.</div></body></html>";
    const TkxStorageName name = StorageName(facts.Relative, std::nullopt, false);
    // The page replaces whatever was saved under the name, held bytes too.
    std::lock_guard<TkxCriticalSection> file(FileLock(name.Path()));
    TakeHeld(name.Path());
    Write(name, page);
  }
}

}  // namespace velmora
