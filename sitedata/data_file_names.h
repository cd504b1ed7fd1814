#pragma once

// Element names of the website data files. Forty-seven names come in a long form
// (written normally) and a short form (written in fast mode); readers accept both
// forms whatever the file's own "fast" element says. Every other name is the same in
// both forms.

#include <cstdint>
#include <span>
#include <string_view>

#include "sitedata/uri_info.h"

namespace velmora {

enum class DataFileElement : uint8_t {
  None = 0,  // not a name of the data files
  // The two-form names, in the order of their table.
  AllHeadersText,
  ResponseCode,
  ResponseTimeOuter,
  DownloadTimeOuter,
  SizeExpected,
  SizeConfirmed,
  LastModified,
  RevisitAfterMins,
  LinksTotalAll,
  LinksTotalTo,
  LinksToList,
  LinksToItem,
  LinksTotalAllExtern,
  LinksTotalToExtern,
  LinksToListExtern,
  LinksToItemExtern,
  LinkedTotalAll,
  LinkedTotalFrom,
  LinkedFromList,
  LinkedFromItem,
  SourcesTotalAll,
  SourcesTotalTo,
  SourcesToList,
  SourcesToItem,
  SourcesTotalAllExtern,
  SourcesTotalToExtern,
  SourcesToListExtern,
  SourcesToItemExtern,
  SourcedTotalAll,
  SourcedTotalFrom,
  SourcedFromList,
  SourcedFromItem,
  RedirectedTotalAll,
  RedirectedTotalFrom,
  RedirectedFromList,
  RedirectedFromItem,
  ImportanceScore,
  ImportanceScoreScaled,
  ChangeFreqScoreScaled,
  SummaryFoundAll,
  SummaryFoundList,
  SummaryFoundItem,
  SummaryFoundItemIsDir,
  SummaryFoundItemExtReal,
  SummaryFoundItemExtKind,
  SummaryFoundItemResponseCode,
  SummaryFoundItemCount,
  // Names with one form.
  Data,
  Meta,
  Version,
  Fast,
  DataExRefs,
  DataExSres,
  Structure,
  Kidi,
  RootPath,
  Totals,
  Linked,
  AllPagesTo,
  MinPagesTo,
  MaxPagesTo,
  AllRefersTo,
  MinRefersTo,
  MaxRefersTo,
  Items,
  Item,
  Imd,
  Kid,
  Title,
  Desc,
  Keys,
  SeaStrs,
  PathRoot,
  PathRela,
  RealExt,
  KindExt,
  ValErrs,
  ValErrsCss,
  ValErrsSpl,
  Charset,
  Mime,
  Lc,
  RedToI,
  FlagAr,  // the crawl-state flag elements, in the order they are written
  FlagAs,
  FlagAf,
  FlagAic,
  FlagAir,
  FlagRf,
  FlagDni,
  FlagDnf,
  FlagSc,
  FlagDif,
  FlagMrr,
  FlagNlf,
  FlagNcf,
  FlagSm,
  Count_
};

inline constexpr int kDataFileTwoFormNames = 47;

// The name written for `element`: the short form when `fast` (two-form names only).
std::string_view DataFileElementName(DataFileElement element, bool fast);
// The element a name stands for (exact, case-sensitive; either form), or None.
DataFileElement FindDataFileElement(std::string_view name);

// A crawl-state bit kept in the files as an element of its own.
struct DataFileFlagElement {
  DataFileElement Element;
  CrawlStateWord Bit;
  // Written only when set, also outside fast mode: a flag newer than the file format,
  // which leaves the files of scans that never set it as they were.
  bool OnlyWhenSet = false;
};
// The fourteen flag elements in writing order.
std::span<const DataFileFlagElement> DataFileFlagElements();

// The six counted relation blocks of the extended file in writing order, then the
// RedirectedFrom block (same frame, entries without a count).
struct DataFileRelationBlock {
  UriRelationKind Kind;
  DataFileElement CountElement;
  DataFileElement ListElement;
  DataFileElement EntryElement;
};
std::span<const DataFileRelationBlock> DataFileRelationBlocks();
// The block whose count, list or entry element is `element`, or nullptr.
const DataFileRelationBlock* FindDataFileBlock(DataFileElement element);

}  // namespace velmora
