#pragma once

// The units of work of a scan and the per-page bookkeeping that tells when every
// reference of a page has been through InitLink.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crawler/fetch/spilled_body.h"
#include "crawler/options/crawl_state.h"
#include "crawler/workers/found_links.h"
#include "foundation/critical_section.h"

namespace velmora {

class TkxScriptCandidates;
class TkxUriInfo;
class TkxWebPageContentFetcher;

// Scan data of a referring page: kept while the page's references wait for InitLink.
struct TkxUriScanData {
  bool InScan = false;      // the counters below are kept
  bool RefsQueued = false;  // every reference has been handed on
  int32_t Links = 0;        // references of each kind still waiting for InitLink
  int32_t Sources = 0;
  int32_t Redirects = 0;
  int32_t Listed = 0;  // entries of a listed folder (kind 1 with a referrer)

  // The waiting counter of a relation kind. Kind 1 counts only the entries of a listed
  // folder: the other kind-1 items have no referring page.
  int32_t* CounterOf(TkxRelationKind kind) {
    switch (kind) {
      case TkxRelationKind::Link:
        return &Links;
      case TkxRelationKind::Source:
        return &Sources;
      case TkxRelationKind::Redirect:
        return &Redirects;
      case TkxRelationKind::StartPath:
        return &Listed;
    }
    return nullptr;
  }
  bool AllSettled() const { return Links == 0 && Sources == 0 && Redirects == 0 && Listed == 0; }
};

// One address for InitLink. Items live in the init-link pool and are reused; InUse,
// Next, NextFree and FreeHead belong to the pool and change only under *Lock.
class TkxUriInitLinkItem {
 public:
  std::string Address;
  bool Update = false;  // the address is known and must be requested again
  TkxRelationKind Kind = TkxRelationKind::StartPath;
  TkxUriInfo* Referrer = nullptr;  // none for start paths
  TkxUriInfo* Target = nullptr;    // found or created
  int32_t Repeats = 1;             // how often the referrer names the address
  // A text the script search took for an address: one that answers 4xx is no record.
  bool Guess = false;
  // A file a page uses: a source, or the address a source redirects to.
  bool Resource = false;
  bool InUse = false;
  TkxCriticalSection* Lock = nullptr;
  TkxUriInitLinkItem* Next = nullptr;
  TkxUriInitLinkItem* NextFree = nullptr;   // the next item of the bucket's free list
  TkxUriInitLinkItem** FreeHead = nullptr;  // the head of that list in the pool

  // Fills the item for a new use (the pool fields stay).
  void Fill(std::string address, bool update, TkxRelationKind kind, TkxUriInfo* referrer) {
    Address = std::move(address);
    Update = update;
    Kind = kind;
    Referrer = referrer;
    Target = nullptr;
    Repeats = 1;
    Guess = false;
    Resource = kind == TkxRelationKind::Source;
  }
};

// One recorded address for AnalyzeLink. Lives as the payload of an analysis pool entry;
// Entry points back at that entry so the item can be released.
struct TkxAnalyzeLinkItem {
  void* Entry = nullptr;
  TkxUriInfo* Record = nullptr;
  TkxUriInfo* Referrer = nullptr;
  std::string Content;  // downloaded content
  bool HasContent = false;
  // The content instead, when it was too large to hold in memory (Content is then empty):
  // saved by a rename, never analysed.
  TkxSpilledBody Spill;
  std::vector<std::string> HeaderLines;
  bool HasHeaders = false;
  bool Reanalyze = false;  // analyse even where the response code would skip it
  bool External = false;
  bool Source = false;         // first found as a resource a page uses: saved whatever its extension
  bool AcceptRelative = true;  // cleared by the link search for guessed links
  bool AcceptAnyText = true;
  bool Guessing = false;  // set by the script search: what is reported meanwhile is a guess
  TkxWebPageContentFetcher* Fetcher = nullptr;
  std::string BasePath;  // put in front of relative texts instead of the page's folder
  int32_t Counter = 0;
  TkxFoundLinks Found;  // the references found so far, queued when the analysis ends
  // What the analysis of a script file found for its conversion, handed to the save. The
  // item only carries it (a shared pointer frees what it does not know the type of).
  std::shared_ptr<TkxScriptCandidates> ScriptCandidates;

  // Also gives back the storage of the content and the headers: the pool keeps an item
  // per page ever queued at once, and pages wait long between two uses of an item.
  void Reset() {
    Record = nullptr;
    Referrer = nullptr;
    std::string().swap(Content);
    HasContent = false;
    Spill.Discard();
    std::vector<std::string>().swap(HeaderLines);
    HasHeaders = false;
    Reanalyze = false;
    External = false;
    Source = false;
    AcceptRelative = true;
    AcceptAnyText = true;
    Guessing = false;
    Fetcher = nullptr;
    BasePath.clear();
    Counter = 0;
    Found.Take();
    ScriptCandidates.reset();
  }
};

}  // namespace velmora
