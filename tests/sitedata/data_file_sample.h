/*
 * Builds the address trees the data-file tests save, load and compare. SiteBuilder collects
 * records into an internal and an external list, links them with counted relations, and in Finish
 * computes totals, sorts both lists and turns them into trees. MakeSmallSite fills a fixed site
 * with awkward texts, while MakeGeneratedSite draws a larger one from a seeded generator, so each
 * seed always yields the same site. DescribeTreeDifference flattens two trees in list order and
 * compares them record by record as "name=value" texts, returning the first mismatch or an empty
 * string.
 */
#pragma once

// Address trees for the data-file tests: a small hand-made site for the golden files
// and generated sites for round trips, plus a field-by-field comparison of trees.
// Header-only, since every test file of a group is built on its own.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sitedata/response_code.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_record.h"
#include "sitedata/uri_tree.h"

namespace velmora::test {

// Both trees are allocated up front, so callers can dereference them without checks.
struct SampleSite {
  TkxUriContainerBox Box;
  std::unique_ptr<TkxUriTree> Internal = std::make_unique<TkxUriTree>();
  std::unique_ptr<TkxUriTree> External = std::make_unique<TkxUriTree>();
};

// Builds the two trees from lists the way a finished scan does.
class SiteBuilder {
 public:
  // Internal records get their paths relative to this root.
  explicit SiteBuilder(const std::string& root) { internal_.RootPath = root; }

  TkxUriInfo* Internal(const std::string& relative) {
    TkxUriInfo* r = internal_.CreateRecord(true);
    r->SetPath(internal_.RootPath, relative);
    internal_.Add(r);
    return r;
  }
  TkxUriInfo* External(const std::string& address) {
    TkxUriInfo* r = external_.CreateRecord(true);
    // External records are set from their full address.
    r->SetAddress(address, 1);
    external_.Add(r);
    return r;
  }
  // Records the relation `times` times, so repeated calls raise the count kept for that pair.
  // Whether the target counts as external is chosen by the caller.
  static void Relate(TkxUriInfo* from, TkxUriInfo* to, UriReferenceKind kind, bool external_target, int times = 1) {
    for (int i = 0; i < times; ++i) {
      RecordUriRelation(from, to, kind, external_target ? UriTargetClass::External : UriTargetClass::Internal, true,
                        nullptr);
    }
  }

  // Totals are computed from the recorded relations before the lists are sorted and turned into
  // trees. The compare modes match those the reader tests set on loaded lists. Only the internal
  // tree gets a summary, computed from its root.
  SampleSite Finish() {
    SampleSite site;
    internal_.ComputeTotals();
    external_.ComputeTotals();
    internal_.SetCompareMode(kUriCompareStructure);
    internal_.SetSorted(true);
    external_.SetCompareMode(kUriCompareAddressExtern);
    external_.SetSorted(true);
    ListToTree(internal_, *site.Internal, true, nullptr, true);
    ListToTree(external_, *site.External, false, nullptr, true);
    site.Internal->ComputeSummary(&site.Internal->Root, true);
    return site;
  }

 private:
  TkxUriList internal_;
  TkxUriList external_;
};

inline SampleSite MakeSmallSite() {
  SiteBuilder b("http://shop.test/");
  TkxUriInfo* home = b.Internal("");
  TkxUriInfo* dir = b.Internal("lamps/");
  TkxUriInfo* page = b.Internal("lamps/desk lamp.html");
  TkxUriInfo* logo = b.Internal("img/logo.gif");
  TkxUriInfo* moved = b.Internal("old.html");
  TkxUriInfo* partner = b.External("http://partner.test/?a=1&b=2");
  TkxUriInfo* script = b.External("https://cdn.test/lib.js");
  b.External("http://gone.test/");

  home->SetTitle("Tom & Jerry <b>");
  home->SetDescription("Lampen f\xC3\xBCr \"alle\" R\xC3\xA4ume");
  home->SetKeywords("lamps, 'desk'");
  home->Extension->SetHeadersText("HTTP/1.1 200 OK\r\nContent-Type: text/html");
  home->Extension->SetSearchStrings("&lt;");
  home->ResponseCode = ResponseCodeToIndex(200);
  home->ResponseTime = 12;
  home->DownloadTime = 30;
  home->SizeExpected = 5120;
  home->MimeCode = 5;
  home->CharsetCode = 2;
  home->LanguageCode = 3;
  home->LastModified = 46000 + 13.5 / 24;
  home->RevisitAfterMins = 1440;
  home->CrawlState = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x1000 | 0x80000;
  home->ValidationErrors = 3;
  home->ImportanceScore = 1.5f;
  home->ImportanceScoreScaled = 10;
  home->ChangeFreqScoreScaled = 8.25f;
  dir->ResponseCode = ResponseCodeToIndex(200);
  dir->CrawlState = 0x2 | 0x8 | 0x80000;
  page->SetTitle("Desk lamp \xE6\x9D\xB1\xE4\xBA\xAC");
  page->ResponseCode = ResponseCodeToIndex(200);
  page->CrawlState = 0x2 | 0x8 | 0x80000 | 0x400;
  logo->ResponseCode = ResponseCodeToIndex(404);
  logo->CrawlState = 0x8;
  moved->ResponseCode = ResponseCodeToIndex(301);
  moved->CrawlState = 0x80000;
  script->ResponseCode = ResponseCodeToIndex(200);

  // The home page links to the lamp page twice, so that relation carries a count of 2.
  SiteBuilder::Relate(home, page, UriReferenceKind::Link, false, 2);
  SiteBuilder::Relate(home, dir, UriReferenceKind::Link, false);
  SiteBuilder::Relate(home, partner, UriReferenceKind::Link, true);
  SiteBuilder::Relate(home, logo, UriReferenceKind::Source, false);
  SiteBuilder::Relate(home, script, UriReferenceKind::Source, true);
  SiteBuilder::Relate(page, home, UriReferenceKind::Link, false);
  SiteBuilder::Relate(moved, page, UriReferenceKind::Redirect, false);
  SampleSite site = b.Finish();
  site.Box.LastScanUpdate = 46001 + 8.0 / 24;
  site.Box.ImportanceScaleFactor = 6.309298;
  return site;
}

// Every draw comes from one mt19937 seeded with `seed`, in a fixed order, so the same page count
// and seed always give the same site. pick(n) returns a value from 0 to n - 1.
inline SampleSite MakeGeneratedSite(int pages, uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  // Seven texts, chosen by pick(7). They include an empty text, markup characters, entity-like
  // text, UTF-8 and a CRLF pair.
  static const char* const kTexts[] = {"",
                                       "Plain title",
                                       "Tom & Jerry <b>",
                                       "\"quoted\" & 'single'",
                                       "Gr\xC3\xB6\xC3\x9F"
                                       "e \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC",
                                       "&lt; stays &amp;",
                                       "a\r\nb"};
  static const CrawlStateWord kBits[] = {0x1,   0x2,    0x4,    0x8,    0x10,   0x20,    0x200,   0x400,
                                         0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x100000};
  // Ten codes, chosen by pick(10); 200 fills three of the slots, so it comes up most often.
  static const int kCodes[] = {200, 200, 200, 404, 301, 302, 500, -1, -4, 0};
  SiteBuilder b("http://gen.test/");
  std::vector<TkxUriInfo*> internal;
  std::vector<TkxUriInfo*> external;
  internal.push_back(b.Internal(""));
  for (int i = 1; i < pages; ++i) {
    // Folders f1/ to f4/ have records of their own, the others only placeholders.
    const std::string folder = "f" + std::to_string(i % 7) + "/";
    // Pages 1 to 4 become the folders f1/ to f4/. From page 5 on, page i becomes a file in folder
    // f(i % 7)/, ending .png when i is a multiple of 3 and .html otherwise: i = 5 gives
    // "f5/p5.html" and i = 6 gives "f6/p6.png".
    internal.push_back(b.Internal(i <= 4 ? folder : folder + "p" + std::to_string(i) + (i % 3 ? ".html" : ".png")));
  }
  // pages / 3 + 1 external records; for 400 pages that is 134. Their addresses cycle through five
  // hosts.
  for (int i = 0; i < pages / 3 + 1; ++i) {
    external.push_back(b.External("http://ext" + std::to_string(i % 5) + ".test/x?i=" + std::to_string(i) + "&y=1"));
  }
  auto fill = [&](TkxUriInfo* r) {
    r->SetTitle(kTexts[pick(7)]);
    r->SetDescription(kTexts[pick(7)]);
    r->SetKeywords(kTexts[pick(7)]);
    r->Extension->SetHeadersText(kTexts[pick(7)]);
    r->Extension->SetSearchStrings(kTexts[pick(7)]);
    r->ResponseCode = ResponseCodeToIndex(kCodes[pick(10)]);
    // In one draw of three the value is -1, otherwise it is drawn at random.
    r->ResponseTime = pick(3) == 0 ? -1 : pick(5000);
    r->DownloadTime = pick(3) == 0 ? -1 : pick(5000);
    r->SizeExpected = pick(3) == 0 ? -1 : pick(1 << 20);
    r->MimeCode = static_cast<uint8_t>(pick(34));
    r->CharsetCode = static_cast<uint8_t>(pick(37));
    r->LanguageCode = static_cast<uint8_t>(2 + pick(25));
    // Half the records get 0; the rest get a whole number plus a fraction drawn in steps of
    // 1/86400.
    r->LastModified = pick(2) ? 0 : 40000 + pick(9000) + pick(86400) / 86400.0;
    r->RevisitAfterMins = static_cast<uint16_t>(pick(3) ? 0 : pick(65536));
    r->ValidationErrors = static_cast<uint8_t>(pick(4));
    r->ValidationErrorsCss = static_cast<uint8_t>(pick(4));
    r->ValidationErrorsSpelling = static_cast<uint8_t>(pick(256));
    r->ImportanceScore = static_cast<float>(pick(1000)) / 64;
    r->ImportanceScoreScaled = static_cast<float>(pick(640)) / 64;
    r->ChangeFreqScoreScaled = static_cast<float>(pick(640)) / 64;
    CrawlStateWord state = 0;
    for (const CrawlStateWord bit : kBits) {
      if (pick(3) == 0) state |= bit;
    }
    // Page-like follows the extension, as the crawler sets it.
    const bool page = r->GetFullAddress().ends_with(".html");
    // The page-like bit is forced on for addresses ending ".html" and off for all others,
    // overriding the random bits.
    r->CrawlState = page ? state | kCrawlStatePageLike : state & ~kCrawlStatePageLike;
  };
  for (TkxUriInfo* r : internal) fill(r);
  for (TkxUriInfo* r : external) fill(r);
  // Each internal record gets 0 to 5 targets. One in four is external, two in three relations are
  // links and the rest sources, and each is recorded 1 to 3 times.
  for (TkxUriInfo* from : internal) {
    const int links = pick(6);
    for (int l = 0; l < links; ++l) {
      const bool to_external = pick(4) == 0;
      TkxUriInfo* to = to_external ? external[pick(static_cast<int>(external.size()))]
                                   : internal[pick(static_cast<int>(internal.size()))];
      SiteBuilder::Relate(from, to, pick(3) ? UriReferenceKind::Link : UriReferenceKind::Source, to_external,
                          1 + pick(3));
    }
  }
  // Redirects inside each list and from the external list into the site; a redirect
  // source is set once, as the crawler does.
  for (std::size_t i = 3; i < internal.size(); i += 9) {
    // Every ninth internal record from index 3 redirects to index (i * 7) % size; with 400
    // records, i = 3 points to 21.
    SiteBuilder::Relate(internal[i], internal[(i * 7) % internal.size()], UriReferenceKind::Redirect, false);
  }
  for (std::size_t i = 0; i < external.size(); i += 4) {
    // Every fourth external record redirects. When i is a multiple of 8 the target is internal;
    // otherwise it is the next external record.
    TkxUriInfo* target = i % 8 == 0 ? internal[i % internal.size()] : external[(i + 1) % external.size()];
    SiteBuilder::Relate(external[i], target, UriReferenceKind::Redirect, i % 8 != 0);
  }
  SampleSite site = b.Finish();
  site.Box.LastScanUpdate = 46000 + 7.0 / 24;
  site.Box.ImportanceScaleFactor = 2.5;
  return site;
}

namespace detail {

// Flattens the tree with TreeToList. The comparison pairs records by position, so both trees must
// flatten in the same order.
inline std::vector<TkxUriInfo*> Records(const TkxUriTree& tree) {
  TkxUriList list;
  TreeToList(tree, list);
  std::vector<TkxUriInfo*> records;
  for (int32_t i = 0; i < list.Count(); ++i) records.push_back(list.Record(i));
  return records;
}

// Names a record by ID and full address, or "(none)" for a null pointer.
inline std::string Name(const TkxUriInfo* r) {
  return r == nullptr ? std::string("(none)") : std::to_string(r->ID) + ":" + std::string(r->GetFullAddress());
}

// Redirect sources at external addresses (no path root of their own) are not kept by
// the files, so `skip_external` leaves them out of the comparison.
inline std::string Entries(const TkxUriInfo_Shared_List* list, bool counted, bool skip_external = false) {
  if (list == nullptr) return "(no list)";
  std::vector<std::string> entries;
  for (int32_t i = 0; i < list->Count(); ++i) {
    if (skip_external && list->RecordAt(i)->GetPathRoot().empty()) continue;
    std::string entry = Name(list->RecordAt(i));
    if (counted) entry += " x" + std::to_string(static_cast<const TkxUriInfo_DoneToBy_List*>(list)->CountAt(i));
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& e : entries) text += e + "; ";
  return text;
}

// Lists summary items in stored order, each with its key, flags, extension, response index and
// count.
inline std::string Summary(const TkxUriInfo_Summary_List* list) {
  if (list == nullptr) return "(no list)";
  std::ostringstream text;
  for (int32_t i = 0; i < list->Count(); ++i) {
    const auto& item = list->Item(i);
    text << list->Key(i) << "/" << int(item.Flags) << "/" << item.Extension << "/" << int(item.ResponseCodeIndex) << "/"
         << item.Count << "; ";
  }
  return text.str();
}

// The fields of a record as text, one "name=value" per field.
inline std::vector<std::pair<std::string, std::string>> Fields(const TkxUriInfo& r) {
  std::vector<std::pair<std::string, std::string>> f;
  // By value: the record is packed, so its fields cannot be bound to references.
  auto add = [&](const char* name, auto value) {
    std::ostringstream text;
    text.precision(17);
    text << value;
    f.emplace_back(name, text.str());
  };
  add("ID", r.ID);
  add("Address", r.GetFullAddress());
  add("RelativeStart", r.RelativeStart);
  add("Title", r.GetTitle());
  add("Description", r.GetDescription());
  add("Keywords", r.GetKeywords());
  add("ImportanceScore", r.ImportanceScore);
  add("ImportanceScoreScaled", r.ImportanceScoreScaled);
  add("ChangeFreqScoreScaled", r.ChangeFreqScoreScaled);
  add("LinksTotal", r.LinksTotal);
  add("LinksTotalExtern", r.LinksTotalExtern);
  add("LinkedTotal", r.LinkedTotal);
  add("SourcesTotal", r.SourcesTotal);
  add("SourcesTotalExtern", r.SourcesTotalExtern);
  add("SourcedTotal", r.SourcedTotal);
  add("RedirectedTotal", r.RedirectedTotal);
  add("SummaryFoundAll", r.SummaryFoundAll);
  add("ResponseTime", r.ResponseTime);
  add("DownloadTime", r.DownloadTime);
  add("SizeExpected", r.SizeExpected);
  add("LastModified", r.LastModified);
  add("RevisitAfterMins", r.RevisitAfterMins);
  // The cast makes these uint8_t fields print as numbers rather than as characters.
  add("MimeCode", int(r.MimeCode));
  add("CharsetCode", int(r.CharsetCode));
  add("LanguageCode", int(r.LanguageCode));
  add("ResponseCode", int(r.ResponseCode));
  add("CrawlState", r.CrawlState);
  add("ValidationErrors", int(r.ValidationErrors));
  add("ValidationErrorsCss", int(r.ValidationErrorsCss));
  add("ValidationErrorsSpelling", int(r.ValidationErrorsSpelling));
  const UriInfoExtension* e = r.Extension;
  // Extension presence is a field of its own. When it is absent the list is shorter, and the
  // caller reports that size difference.
  add("Extension", e != nullptr);
  if (e != nullptr) {
    add("HeadersText", e->GetHeadersText());
    add("SearchStrings", e->GetSearchStrings());
    add("LinksTo", Entries(e->LinksTo.get(), true));
    add("LinksToExtern", Entries(e->LinksToExtern.get(), true));
    add("LinkedFrom", Entries(e->LinkedFrom.get(), true));
    add("SourcesTo", Entries(e->SourcesTo.get(), true));
    add("SourcesToExtern", Entries(e->SourcesToExtern.get(), true));
    add("SourcedFrom", Entries(e->SourcedFrom.get(), true));
    add("RedirectedFrom", Entries(e->RedirectedFrom.get(), false, true));
    add("Summary", Summary(e->Summary.get()));
    add("RedirectedTo", Name(e->RedirectedTo));
  }
  return f;
}

}  // namespace detail

// Compares the record counts first, then each record pair field by field up to the shorter field
// list, then the field-list lengths, and finally the trees' IdCounter and RootPath. The first
// difference is returned as text; equal trees give an empty string.
inline std::string DescribeTreeDifference(const TkxUriTree& expected, const TkxUriTree& actual) {
  const std::vector<TkxUriInfo*> a = detail::Records(expected);
  const std::vector<TkxUriInfo*> b = detail::Records(actual);
  if (a.size() != b.size()) {
    return "record count " + std::to_string(a.size()) + " != " + std::to_string(b.size());
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fa = detail::Fields(*a[i]);
    const auto fb = detail::Fields(*b[i]);
    for (std::size_t k = 0; k < fa.size() && k < fb.size(); ++k) {
      if (fa[k] != fb[k]) {
        return "record " + detail::Name(a[i]) + " field " + fa[k].first + ": expected [" + fa[k].second + "] got [" +
               fb[k].second + "]";
      }
    }
    if (fa.size() != fb.size()) return "record " + detail::Name(a[i]) + ": extension differs";
  }
  if (expected.IdCounter != actual.IdCounter || expected.RootPath != actual.RootPath) {
    return "IdCounter or RootPath differs";
  }
  return {};
}

}  // namespace velmora::test
