// InitLink: one found address becomes a record of the internal or external list,
// requested once when needed, and pages go on to analysis.

#include <chrono>
#include <mutex>

#include "crawler/analysis/content_search.h"
#include "crawler/fetch/address_family.h"
#include "crawler/fetch/failure_codes.h"
#include "crawler/fetch/fetcher_selector.h"
#include "crawler/fetch/request_with_retries.h"
#include "crawler/saving/content_type_extension.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/crawler_traps.h"
#include "crawler/session/init_link_steps.h"
#include "crawler/session/links_fetcher.h"
#include "foundation/code_tables.h"
#include "foundation/date_time.h"
#include "foundation/text_mode.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {

namespace {

bool IsClientError(uint8_t code) {
  const int value = ResponseIndexToCode(code);
  return value >= 400 && value < 500;
}

// Request failures after which the content is not counted as downloaded.
bool IsFailedTransfer(uint8_t code) {
  const int value = ResponseIndexToCode(code);
  return value == kResponseTooLarge || IsTransportFailure(value) || (value >= 500 && value <= 505);
}

bool IsNonHttpFamily(std::string_view address) {
  switch (AddressFamily(address, TkxFetcherClass::None)) {
    case TkxFetcherClass::EmailFamily:
    case TkxFetcherClass::UsenetFamily:
    case TkxFetcherClass::FtpFamily:
    case TkxFetcherClass::TelnetFamily:
      return true;
    default:
      return false;
  }
}

// A date as days since 1899-12-30.
double DateToDateTime(std::chrono::year_month_day date) {
  using namespace std::chrono;
  return static_cast<double>(sys_days(date).time_since_epoch().count()) + kUnixEpochInDays;
}

std::vector<std::string> SplitHeaderLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Keeps the links map honest on every exit: an address entered and never published
// (a dropped address, an exception) is published without a record, so the workers
// waiting for it go on without recording a relation.
class LinksMapGuard {
 public:
  LinksMapGuard(TkxLinksMapBufferController& map, TkxLinksMapBufferItem* item) : map_(map), item_(item) {}
  ~LinksMapGuard() {
    if (item_ != nullptr) map_.Publish(item_, nullptr);
  }
  void Publish(TkxUriInfo* record) {
    if (item_ == nullptr) return;
    map_.Publish(item_, record);
    item_ = nullptr;
  }

 private:
  TkxLinksMapBufferController& map_;
  TkxLinksMapBufferItem* item_;
};

// Withdraws an admission under MaxAddresses that ends without a record (an exception).
class Admission {
 public:
  Admission(TkxWebSiteLinksFetcher& session, bool held) : session_(session), held_(held) {}
  ~Admission() {
    if (held_) session_.WithdrawAdmission();
  }
  void Ended() { held_ = false; }

 private:
  TkxWebSiteLinksFetcher& session_;
  bool held_;
};

// An address asked for again: its earlier analysis and the references it found are
// forgotten, so that the analysis starts afresh.
void ForgetAnalysis(TkxWebSiteLinksFetcher& session, TkxUriInfo* target, bool external, TkxReadWriteMaster* locks) {
  bool analysed;
  {
    TkxReadLock hold(session.RecordLock(target));
    analysed = (target->CrawlState &
                (kCrawlStateAnalysisStarted | kCrawlStateAnalysisFinished | kCrawlStateAnalysisReferencesDone)) != 0;
  }
  if (!analysed) return;
  ClearReferences(target, external, locks);
  TkxWriteLock hold(session.RecordLock(target));
  target->CrawlState = target->CrawlState & ~(kCrawlStateAnalysisStarted | kCrawlStateAnalysisFinished |
                                              kCrawlStateAnalysisContentDone | kCrawlStateAnalysisReferencesDone);
}

// The record of a new address, in its list.
TkxUriInfo* CreateRecordOf(TkxUriList& list, const TkxCleanLinkData& clean, const TkxWebSiteLinksFetcher_Options& s) {
  const bool with_extension =
      s.CollectWebsiteDataExAllRefs || s.StoreResponseHeadersText || !s.SearchContentNames.empty();
  TkxUriInfo* record = list.CreateRecord(with_extension);
  if (clean.Internal) {
    record->SetPath(clean.RootPart, clean.RelativePart);
  } else {
    record->SetAddress(clean.Address, 1);
  }
  return record;
}

// The response's own date, else one the address names (".../2024/05/01/..."), for the
// addresses whose dates are reported.
double LastModifiedOf(TkxWebPageContentFetcher& fetcher, const TkxCleanLinkData& clean,
                      const TkxWebSiteLinksFetcher_Options& s) {
  double last_modified = fetcher.GetLastModified();
  if (last_modified <= 0 && (clean.Internal || s.VerifyExternalLinks)) {
    const std::chrono::year_month_day date = UriFindDate(clean.Address);
    if (date.ok()) last_modified = DateToDateTime(date);
  }
  return last_modified;
}

void ReserveCopyName(TkxSavedCopy& copy, std::string_view path, uint8_t code, uint8_t content_kind,
                     TkxWebPageContentFetcher& fetcher) {
  if (ResponseLeavesNoFile(code)) {
    // No file in the copy: the name stays free, and pages link the web address instead.
    copy.MarkNotSaved(path);
  } else if (!ResponseIndexIsNoResponse(code)) {
    // A file whose name does not fit its content type gets one that does (a style sheet
    // at "/css2?family=x": KX_n.css). Taking the name now, before this reference settles
    // its page, lets the page's conversion link the name the save will use.
    std::string content_type = ContentTypeOfHeaders(fetcher.GetResponseHeaders());
    if (content_type.empty()) content_type = ContentKindName(content_kind);
    copy.NameForResponse(path, content_type);
  }
}

}  // namespace

// The filter flags of an address (robots.txt block, do not output, do not analyse).
struct TkxFilterFlags {
  bool robots = false;
  bool not_output = false;
  bool not_analysed = false;
};

static TkxFilterFlags FilterFlagsOf(TkxLinkScope& scope, const TkxWebSiteLinksFetcher_Options& s,
                                    const TkxCleanLinkData& clean, TkxRelationKind kind) {
  TkxFilterFlags flags;
  if (clean.Internal) {
    flags.robots = scope.IsRobotsBlocked(clean);
    // A resource a page uses (picture, style sheet, script, font, media) belongs with the
    // page whatever the extension list says: a copy without it is broken.
    flags.not_output = scope.IsOutputExcluded(clean) || !scope.IsWithinOutputLimits(clean.RelativePart) ||
                       (kind != TkxRelationKind::Source && !scope.IsOutputAllowedByExtension(clean.RelativePart));
    // A manifest or module script is read like a style sheet or script whatever the
    // analysis extension list says.
    flags.not_analysed =
        scope.IsAnalysisExcluded(clean) || !scope.IsWithinAnalysisLimits(clean.RelativePart) ||
        !(scope.IsAnalysisAllowedByExtension(clean.Address) || HasResourceSearchExtension(clean.Address, s));
  } else {
    flags.not_output = !s.CollectWebsiteDataExAllCats;
    flags.not_analysed = !(kind == TkxRelationKind::Source && !s.SaveFilesPath.empty());
  }
  return flags;
}

// What the request step hands to the next ones.
struct TkxWebSiteLinksFetcher::LinkRequest {
  TkxThreadCacheDataItem* Cache;
  TkxWebPageContentFetcher* Fetcher;
  TkxFilterFlags Flags;
  TkxRequestResult Result;
  bool Moved;  // the request ended at another address, which `clean` now holds
};

TkxLinkClass ClassifyLink(const TkxWebSiteLinksFetcher_Options& s, const TkxCleanLinkData& clean,
                          TkxRelationKind kind) {
  const bool save_files = !s.SaveFilesPath.empty();
  const bool is_source = kind == TkxRelationKind::Source;
  TkxLinkClass link;
  if (clean.Internal) {
    if (s.IgnoreDynamicCircular && IsCrawlerTrap(clean.Base, clean.Address, clean.RelativePart)) return link;
    if (s.IgnorePathsCharsCount > 0 && clean.Address.size() > static_cast<size_t>(s.IgnorePathsCharsCount)) {
      return link;
    }
  }
  if (clean.External && !(is_source && save_files) && !s.CollectWebsiteDataExAllCats) return link;
  link.NonHttp = clean.Other && IsNonHttpFamily(clean.Address);
  if (!clean.Internal && !clean.External && !link.NonHttp) return link;  // no list files it
  link.Kept = true;
  return link;
}

void TkxWebSiteLinksFetcher::InitLink(TkxUriInitLinkItem& item, TkxThread_Worker* worker) {
  ScanLog(nullptr, &item, "InitLink:Begin");
  try {
    item.Target = InitLinkRecord(item, worker);
  } catch (const std::exception& error) {
    ReportException(worker != nullptr ? static_cast<const void*>(worker) : this, error);
  }
  SettleReferrer(item);
  ScanLog(item.Target, &item, "InitLink:End");
}

// Classify and filter, claim the address in the links map and the list, request, fill
// the record, queue what follows from it.
bool TkxWebSiteLinksFetcher::IsMissedGuess(const std::string& key) {
  std::lock_guard<TkxCriticalSection> hold(missed_guesses_lock_);
  return !missed_guesses_.empty() && missed_guesses_.contains(key);
}

void TkxWebSiteLinksFetcher::AddMissedGuess(const TkxCleanLinkData& clean) {
  {
    std::lock_guard<TkxCriticalSection> hold(missed_guesses_lock_);
    missed_guesses_.insert(clean.Key);
  }
  // The conversion of the script keeps the guessed text as it stands.
  if (!settings_.SaveFilesPath.empty()) saved_copy_->MarkNotSaved(clean.Internal ? clean.RelativePart : clean.Address);
}

bool TkxWebSiteLinksFetcher::MissedBy(const TkxUriInitLinkItem& item, TkxUriInfo* target) {
  if (!item.Guess) return false;
  TkxReadLock hold(RecordLock(target));
  return IsClientError(target->ResponseCode);
}

TkxUriInfo* TkxWebSiteLinksFetcher::InitLinkRecord(TkxUriInitLinkItem& item, TkxThread_Worker* worker) {
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  const bool save_files = !s.SaveFilesPath.empty();
  // A file a page uses counts as its source whatever the relation that led to it.
  const bool is_source = item.Resource;
  const TkxRelationKind role = is_source ? TkxRelationKind::Source : item.Kind;

  TkxCleanLinkData clean;
  if (item.Referrer != nullptr) clean.Base = item.Referrer->GetFullAddress();
  clean.Address = item.Address;
  scope_.CleanLink(clean);
  const TkxLinkClass link = ClassifyLink(s, clean, role);
  if (!link.Kept) return nullptr;
  const bool external = !clean.Internal;
  if (item.Guess && IsMissedGuess(clean.Key)) return nullptr;

  TkxLinksMapBufferController::Ticket ticket = links_map_->Enter(clean.Key);
  while (!ticket.Processing) {
    TkxUriInfo* target = links_map_->WaitFor(ticket.Item);
    // A guess that missed left no record; a real reference to the address is one.
    if (target == nullptr && !item.Guess && IsMissedGuess(clean.Key)) {
      ticket = links_map_->Enter(clean.Key);
      continue;
    }
    if (target != nullptr && !MissedBy(item, target)) RecordLinkRelation(item, target, clean);
    return target;
  }
  LinksMapGuard published(*links_map_, ticket.Item);

  TkxUriList& list = external ? *external_list_ : *internal_list_;
  TkxMultiReadExclusiveWrite_CounterLock& list_lock = external ? external_list_lock_ : internal_list_lock_;
  TkxUriInfo* target;
  {
    TkxReadLock hold(list_lock);
    target = list.FindRecord(clean.Key);
  }
  const bool is_new = target == nullptr;
  // The user's bound on an endless site (unique redirects, ?page=N).
  if (is_new && !AdmitNewAddress()) return nullptr;
  Admission admission(*this, is_new);
  if (!is_new) {
    // A guess is no broken link of the page that made it.
    if (!MissedBy(item, target)) RecordLinkRelation(item, target, clean);
    published.Publish(target);
    if (!item.Update) return target;
    ForgetAnalysis(*this, target, external, &record_locks_);
  }

  LinkRequest request = RequestLink(item, clean);
  if (is_new && item.Guess && IsClientError(request.Fetcher->GetResponseCode())) {
    AddMissedGuess(clean);
    return nullptr;
  }
  if (is_new) target = CreateRecordOf(list, clean, s);

  FillRecord(item, target, clean, link.NonHttp, request);
  const std::string& redirect = request.Fetcher->RedirectTarget();
  if (!redirect.empty()) QueueRedirect(target, redirect, is_source, worker);

  RecordLinkRelation(item, target, clean);
  if (is_new) {
    AddAdmittedRecord(list, list_lock, target);
    admission.Ended();
  }
  published.Publish(target);

  if (!external || (is_source && save_files)) QueueAnalysis(item, target, external, request, worker);
  return target;
}

TkxWebSiteLinksFetcher::LinkRequest TkxWebSiteLinksFetcher::RequestLink(const TkxUriInitLinkItem& item,
                                                                        TkxCleanLinkData& clean) {
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  const bool save_files = !s.SaveFilesPath.empty();
  const bool is_source = item.Resource;
  TkxThreadCacheDataItem* cache = CacheItemOfCurrentThread();
  cache->ResetWatches();
  TkxWebPageContentFetcher* fetcher = cache->Selector->GetFetcher(clean.Address, &s);
  fetcher->Reset();
  TkxFilterFlags flags = FilterFlagsOf(scope_, s, clean, is_source ? TkxRelationKind::Source : item.Kind);
  const bool blocked = (flags.robots && s.RobotsFileObey) || (flags.not_output && flags.not_analysed);
  const bool wanted = clean.Internal || (clean.External && (s.VerifyExternalLinks || (is_source && save_files)));
  TkxRequestResult result;
  if (!blocked && wanted) {
    const bool head_preferred = flags.not_analysed && !save_files;
    // A page of the copy asks whether it changed; a 304 then brings the kept answer back.
    std::optional<TkxKeptAnswer> kept;
    if (clean.Internal && !head_preferred) kept = rescan_->KeptAnswer(clean.Address);
    if (kept) TkxConditionalRescan::AskConditionally(*kept, *fetcher);
    result = RequestWithRetries(*this, {&cache->RequestWatch, &cache->AttemptWatch}, s, *fetcher, clean.Address,
                                head_preferred);
    if (clean.Internal) rescan_->TakeAnswer(clean.Address, *fetcher, std::move(kept));
  } else {
    fetcher->SetAddress(clean.Address);
  }

  bool moved = false;
  if (!fetcher->Address().empty() && fetcher->Address() != clean.Address) {
    clean.Address = fetcher->Address();
    scope_.CleanLink(clean);
    moved = true;
  }
  return {cache, fetcher, flags, result, moved};
}

void TkxWebSiteLinksFetcher::FillRecord(const TkxUriInitLinkItem& item, TkxUriInfo* target,
                                        const TkxCleanLinkData& clean, bool non_http, LinkRequest& request) {
  const TkxWebSiteLinksFetcher_Options& s = settings_;
  const bool save_files = !s.SaveFilesPath.empty();
  const bool external = !clean.Internal;
  TkxThreadCacheDataItem* cache = request.Cache;
  TkxWebPageContentFetcher* fetcher = request.Fetcher;
  TkxFilterFlags& flags = request.Flags;
  const TkxRequestResult& result = request.Result;
  const bool moved = request.Moved;

  const uint8_t code = fetcher->GetResponseCode();
  const uint16_t kinds = fetcher->GetHeaderKinds();
  const uint8_t content_kind = static_cast<uint8_t>(kinds & 0xFF);
  const double last_modified = LastModifiedOf(*fetcher, clean, s);
  if (moved) {
    const TkxFilterFlags again = FilterFlagsOf(scope_, s, clean, item.Resource ? TkxRelationKind::Source : item.Kind);
    flags.robots = flags.robots || again.robots;
    flags.not_output = flags.not_output || again.not_output;
    flags.not_analysed = flags.not_analysed || again.not_analysed;
  }
  if (clean.Internal && !ResponseIndexIsNoResponse(code)) {
    flags.not_output = flags.not_output || !scope_.IsOutputAllowedByMime(content_kind);
    // A content kind this program does not know (a manifest's) leaves the decision to
    // an extension that names a search.
    const bool kind_unknown_named = content_kind <= 1 && HasResourceSearchExtension(clean.Address, s);
    flags.not_analysed = flags.not_analysed || !(scope_.IsAnalysisAllowedByMime(content_kind) || kind_unknown_named);
  }
  std::string file_name = UriGetFileName(clean.Address);
  if (!s.CaseSensitivePaths) LowerCaseInPlace(file_name);
  const bool index_file = !file_name.empty() && std::find(s.DirIndexFileNames.begin(), s.DirIndexFileNames.end(),
                                                          file_name) != s.DirIndexFileNames.end();
  const std::string extension = LowerCase(UriGetExtension(clean.Address));
  const bool page_like = scope_.IsAnalysisAllowedByExtension(clean.Address) ||
                         (extension.size() > 1 && IsPageExtension(std::string_view(extension).substr(1)));
  const std::string& redirect = fetcher->RedirectTarget();
  uint8_t recorded_code = code;
  {
    TkxWriteLock hold(RecordLock(target));
    uint32_t state = target->CrawlState;
    if (non_http) state |= kCrawlStateNonHttp;
    if (page_like) state |= kCrawlStatePageLike;
    if (s.StoreResponseHeadersText && target->Extension != nullptr) {
      target->Extension->SetHeadersText(fetcher->GetResponseHeaders());
    }
    target->ResponseCode = code;
    target->ResponseTime = static_cast<int32_t>(cache->RequestWatch.LastElapsed());
    target->SizeExpected = fetcher->GetContentLength();
    target->MimeCode = content_kind;
    target->CharsetCode = static_cast<uint8_t>(kinds >> 8);
    target->LanguageCode = fetcher->LanguageKind();
    target->LastModified = last_modified;
    if (result.Content != nullptr) {
      target->DownloadTime = target->ResponseTime;
      if (!IsFailedTransfer(code)) state |= kCrawlStateSizeConfirmed;
    }
    if (!external) state |= kCrawlStateInternal;
    if (!redirect.empty() && !ResponseIndexIsRedirect(code)) target->ResponseCode = ResponseCodeToIndex(301);
    if (flags.robots) state |= kCrawlStateRobotsBlocked;
    if (flags.not_output) state |= kCrawlStateNotOutput;
    if (flags.not_analysed) state |= kCrawlStateNotAnalysed;
    if (index_file) state |= kCrawlStateDirIndexFile;
    target->CrawlState = state;
    recorded_code = target->ResponseCode;
  }
  fetch_journal_->Add({clean.Address, recorded_code, content_kind,
                       result.Content != nullptr ? static_cast<int64_t>(result.Content->size())
                                                 : static_cast<int64_t>(fetcher->SpilledContent().Size()),
                       static_cast<int32_t>(cache->RequestWatch.LastElapsed())});
  if (save_files) ReserveCopyName(*saved_copy_, target->GetPathRelative(), code, content_kind, *fetcher);
}

void TkxWebSiteLinksFetcher::QueueRedirect(TkxUriInfo* target, const std::string& redirect, bool resource,
                                           TkxThread_Worker* worker) {
  TkxUriScanDataController::Entry* entry = scan_data_->Acquire(target);
  {
    TkxWriteLock hold(RecordLock(target));
    entry->Payload.InScan = true;
    entry->Payload.RefsQueued = true;
    ++entry->Payload.Redirects;
  }
  TkxUriInitLinkItem* item = TakeInitLinkItem(redirect, false, TkxRelationKind::Redirect, target);
  item->Resource = resource;
  QueueInitLink(item, worker);
}

void TkxWebSiteLinksFetcher::QueueAnalysis(const TkxUriInitLinkItem& item, TkxUriInfo* target, bool external,
                                           const LinkRequest& request, TkxThread_Worker* worker) {
  TkxWebPageContentFetcher* fetcher = request.Fetcher;
  const TkxRequestResult& result = request.Result;
  {
    TkxWriteLock hold(RecordLock(target));
    target->CrawlState = target->CrawlState | kCrawlStateAnalysisRequired;
  }
  TkxAnalyzeLinkItem* analysis = TakeAnalyzeLinkItem(target, item.Referrer);
  analysis->External = external;
  analysis->Source = item.Resource;
  if (result.Content != nullptr) {
    // The fetcher's next request starts by emptying its stream anyway: take the bytes
    // over instead of copying them.
    analysis->Content.swap(*result.Content);
    analysis->Spill = std::move(fetcher->SpilledContent());
    analysis->HasContent = true;
  }
  const std::string& headers = fetcher->GetResponseHeaders();
  if (!headers.empty()) {
    analysis->HeaderLines = SplitHeaderLines(headers);
    analysis->HasHeaders = true;
  }
  QueueAnalyzeLink(analysis, worker);
}

}  // namespace velmora
