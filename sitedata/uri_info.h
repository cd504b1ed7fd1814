#pragma once

// The record of one address. Sites of millions of addresses keep one of these per
// address, so the record is packed (no alignment gaps), its texts sit in exactly sized
// buffers (uri_info_text.h) and everything only some records need lives in a separately
// allocated UriInfoExtension.
//
// Packed fields cannot be bound to references or pointers; read and assign them by
// value (`r->LinksTotal = SaturatingAdd16(r->LinksTotal, 1)`).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sitedata/response_code.h"
#include "sitedata/uri_info_text.h"
#include "sitedata/uri_relation_lists.h"
#include "sitedata/uri_summary_item.h"

namespace velmora {

class TkxUriInfo;

// 32 crawl and filter state bits (meanings belong to the crawl settings).
using CrawlStateWord = uint32_t;
// State bit: the address looks like a page by its extension.
inline constexpr CrawlStateWord kCrawlStatePageLike = 0x80000;

// The relation lists and summary list of an extension.
enum class UriRelationKind : uint8_t {
  LinksTo,
  LinksToExtern,
  LinkedFrom,
  SourcesTo,
  SourcesToExtern,
  SourcedFrom,
  RedirectedFrom,
  Summary,
};

// 16-bit counters saturate at 65,535 instead of wrapping around.
inline uint16_t SaturatingAdd16(uint16_t value, uint32_t add) {
  const uint32_t sum = static_cast<uint32_t>(value) + add;
  return sum > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(sum);
}
inline uint32_t SaturatingAdd32(uint32_t value, uint32_t add) {
  return add > 0xFFFFFFFFu - value ? 0xFFFFFFFFu : value + add;
}

// What only some records need; zero-initialised, freed with its record. Each list is
// created on first use (TkxUriInfo::EnsureRelationList).
struct UriInfoExtension {
  UriInfoExtension() = default;
  ~UriInfoExtension();
  UriInfoExtension(const UriInfoExtension&) = delete;
  UriInfoExtension& operator=(const UriInfoExtension&) = delete;

  std::string_view GetHeadersText() const { return UriTextView(HeadersText); }
  void SetHeadersText(std::string_view text) { HeadersText = UriTextReplace(HeadersText, text); }
  std::string_view GetSearchStrings() const { return UriTextView(SearchStrings); }
  void SetSearchStrings(std::string_view text) { SearchStrings = UriTextReplace(SearchStrings, text); }

  // The counted list of a kind (LinksTo ... SourcedFrom), or nullptr for the others.
  std::unique_ptr<TkxUriInfo_DoneToBy_List>* CountedSlot(UriRelationKind kind);

  char* HeadersText = nullptr;
  char* SearchStrings = nullptr;
  std::unique_ptr<TkxUriInfo_DoneToBy_List> LinksTo;          // internal addresses this page links to
  std::unique_ptr<TkxUriInfo_DoneToBy_List> LinksToExtern;    // external addresses this page links to
  std::unique_ptr<TkxUriInfo_DoneToBy_List> LinkedFrom;       // pages linking here
  std::unique_ptr<TkxUriInfo_DoneToBy_List> SourcesTo;        // internal resources this page uses
  std::unique_ptr<TkxUriInfo_DoneToBy_List> SourcesToExtern;  // external resources this page uses
  std::unique_ptr<TkxUriInfo_DoneToBy_List> SourcedFrom;      // pages using this address
  std::unique_ptr<TkxUriInfo_Core_List> RedirectedFrom;       // addresses redirecting here
  std::unique_ptr<TkxUriInfo_Summary_List> Summary;           // summary rows by key
  TkxUriInfo* RedirectedTo = nullptr;                         // where this address redirects
};

#pragma pack(push, 1)
class TkxUriInfo {
 public:
  // With a counter, the counter grows by one (atomically) and its new value is the ID;
  // without one the ID is 0. Records made by a container get an extension; see
  // TkxUriContainer::CreateRecord.
  explicit TkxUriInfo(uint32_t* id_counter = nullptr, bool with_extension = false);
  ~TkxUriInfo();
  TkxUriInfo(const TkxUriInfo&) = delete;
  TkxUriInfo& operator=(const TkxUriInfo&) = delete;

  std::string_view GetTitle() const { return UriTextView(Title); }
  void SetTitle(std::string_view text) { Title = UriTextReplace(Title, text); }
  std::string_view GetDescription() const { return UriTextView(Description); }
  void SetDescription(std::string_view text) { Description = UriTextReplace(Description, text); }
  std::string_view GetKeywords() const { return UriTextView(Keywords); }
  void SetKeywords(std::string_view text) { Keywords = UriTextReplace(Keywords, text); }

  // Address := root + relative; the relative part starts after the root when it is
  // not empty, otherwise there is none (RelativeStart 0).
  void SetPath(std::string_view root, std::string_view relative);
  // Sets the whole address with RelativeStart as given (the data files store both).
  void SetAddress(std::string_view address, int16_t relative_start);
  std::string_view GetFullAddress() const { return UriTextView(Address); }
  // Address up to RelativeStart, or all of it when there is no relative part.
  std::string_view GetPathRoot() const;
  // Address from RelativeStart on, or empty when there is no relative part.
  std::string_view GetPathRelative() const;

  // Creates the list of `kind` in the extension when absent. Needs the extension.
  void EnsureRelationList(UriRelationKind kind);

  uint32_t ID = 0;

 private:
  char* Title = nullptr;
  char* Description = nullptr;
  char* Keywords = nullptr;

 public:
  float ImportanceScore = 0;
  float ImportanceScoreScaled = 0;
  float ChangeFreqScoreScaled = 0;
  uint16_t LinksTotal = 0;
  uint16_t LinksTotalExtern = 0;
  uint32_t LinkedTotal = 0;
  uint16_t SourcesTotal = 0;
  uint16_t SourcesTotalExtern = 0;
  uint32_t SourcedTotal = 0;
  uint32_t RedirectedTotal = 0;
  uint32_t SummaryFoundAll = 0;
  int32_t ResponseTime = -1;
  int32_t DownloadTime = -1;
  int32_t SizeExpected = -1;
  double LastModified = 0;
  uint16_t RevisitAfterMins = 0;
  uint8_t MimeCode = 0;
  uint8_t CharsetCode = 0;
  uint8_t LanguageCode = 0;
  uint8_t ResponseCode = kResponseIndexNoRequest;
  CrawlStateWord CrawlState = 0;

 private:
  char* Address = nullptr;

 public:
  int16_t RelativeStart = 0;
  uint8_t ValidationErrors = 0;
  uint8_t ValidationErrorsCss = 0;
  uint8_t ValidationErrorsSpelling = 0;
  UriInfoExtension* Extension = nullptr;
};
#pragma pack(pop)

}  // namespace velmora
