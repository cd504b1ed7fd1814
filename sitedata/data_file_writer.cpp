/*
 * Serializes the container box and address lists into the website data files as XML built in
 * memory, with CRLF line ends. LineWriter holds the output string and the fast flag; the flag
 * drops indentation, picks the element name form and lets the item writers leave out empty or zero
 * values. WriteCoreFile and WriteExtendedFile write the header blocks, then one item per record in
 * list index order, flushing after each index and reporting progress through ProgressSteps.
 * Relation entries are sorted by record ID through a key buffer reused across items.
 */
#include "sitedata/data_file_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "foundation/code_tables.h"
#include "sitedata/data_file_names.h"
#include "sitedata/data_file_output.h"
#include "sitedata/data_file_scope.h"
#include "sitedata/data_file_values.h"
#include "sitedata/uri_address.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

using E = DataFileElement;

// Every file starts with this line, and each line the writers emit ends in CRLF.
constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr std::string_view kFileVersion = "1.5";

// Builds the lines of one file: indentation by the fast flag, names in the form the
// flag picks, values in the files' notation.
class LineWriter {
 public:
  LineWriter(std::string& out, bool fast) : out_(out), fast_(fast) {}

  bool Fast() const { return fast_; }
  std::string& Out() { return out_; }

  // Fast files have no indentation. Otherwise level 0 gets two spaces and each deeper level two
  // more, while the <data> root itself stays flush left.
  void Indent(int level) {
    if (!fast_) out_.append(static_cast<std::size_t>(2 * (level + 1)), ' ');
  }
  void Raw(int level, std::string_view text) {
    Indent(level);
    out_.append(text).append("\r\n");
  }
  void Open(int level, E element) {
    Indent(level);
    out_.append("<").append(Name(element)).append(">\r\n");
  }
  void Close(int level, E element) {
    Indent(level);
    out_.append("</").append(Name(element)).append(">\r\n");
  }
  // "<name>" + value + "</name>" on one line; the value is appended by `value`.
  template <typename AppendValue>
  void Field(int level, E element, AppendValue value) {
    Indent(level);
    out_.append("<").append(Name(element)).append(">");
    value();
    out_.append("</").append(Name(element)).append(">\r\n");
  }
  void Text(int level, E element, std::string_view text) {
    Field(level, element, [&] { AppendXmlText(out_, text, true); });
  }
  void Number(int level, E element, int64_t number) {
    Field(level, element, [&] { AppendNumber(number); });
  }
  void Bool(int level, E element, bool value) {
    Field(level, element, [&] { out_.append(BoolToXmlText(value)); });
  }
  void Float(int level, E element, float value) {
    Field(level, element, [&] { out_.append(TkxUriCommons::FloatToXmlText(value)); });
  }
  // 24 characters cover the 20 of the longest int64, sign included. to_chars writes no terminator,
  // so result.ptr bounds the append.
  void AppendNumber(int64_t number) {
    std::array<char, 24> digits;
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    out_.append(digits.data(), result.ptr);
  }
  void Attribute(std::string_view name, int64_t number) {
    out_.append(" ").append(name).append("=\"");
    AppendNumber(number);
    out_.append("\"");
  }
  std::string_view Name(E element) const { return DataFileElementName(element, fast_); }

 private:
  std::string& out_;
  bool fast_;
};

// Sort key of a relation entry: Index is its position in the entries list and is read back through
// RecordAt only when IDs tie.
struct EntryKey {
  uint32_t Id;
  int32_t Index;
};

// Reports (100, percent) whenever the whole percentage changes.
class ProgressSteps {
 public:
  // Both the constructor and the destructor report (100, 0), so the progress target sees the bar
  // reset before and after each file.
  ProgressSteps(const DataFileProgress& progress, int32_t count) : progress_(progress), count_(count) {
    if (progress_) progress_(100, 0);
  }
  ~ProgressSteps() {
    if (progress_) progress_(100, 0);
  }
  // With 250 items, item 3 gives 3*100/250 = 1, and the next report comes at item 5. The product
  // is taken in 64 bits, and nothing is reported for an empty list or when there is no target.
  void Done(int32_t items) {
    if (!progress_ || count_ <= 0) return;
    const int32_t percent = static_cast<int32_t>(static_cast<int64_t>(items) * 100 / count_);
    if (percent != last_) {
      last_ = percent;
      progress_(100, percent);
    }
  }

 private:
  const DataFileProgress& progress_;
  int32_t count_;
  // Starts at 0, so Done calls that still round to 0 percent add nothing to the constructor's
  // report.
  int32_t last_ = 0;
};

// The extended file passes null and so writes only the version and fast flag. The core file adds
// its list's two DataEx flags.
void WriteMeta(LineWriter& w, const TkxUriList* core_list) {
  w.Open(0, E::Meta);
  w.Field(1, E::Version, [&] { w.Out().append(kFileVersion); });
  w.Bool(1, E::Fast, w.Fast());
  if (core_list != nullptr) {
    w.Bool(1, E::DataExRefs, core_list->DataExRefs);
    w.Bool(1, E::DataExSres, core_list->DataExSres);
  }
  w.Close(0, E::Meta);
}

// The c attribute holds the list count, which includes index slots whose record is null and so
// write no item.
void WriteItemsOpen(LineWriter& w, const TkxUriList& list) {
  w.Indent(0);
  w.Out().append("<items");
  w.Attribute("c", list.Count());
  w.Out().append(">\r\n");
}

void WriteFileEnd(LineWriter& w) {
  w.Close(0, E::Items);
  w.Out().append("</data>\r\n");
}

void WriteCoreItem(LineWriter& w, const TkxUriList& list, const TkxUriInfo& r) {
  const bool fast = w.Fast();
  const CrawlStateWord state = r.CrawlState;
  w.Open(1, E::Item);
  w.Open(2, E::Imd);
  // Each crawl-state flag becomes a boolean under imd. Fast files write only the set bits; full
  // files also write unset bits unless the flag is marked OnlyWhenSet.
  for (const DataFileFlagElement& flag : DataFileFlagElements()) {
    const bool set = (state & flag.Bit) != 0;
    if (set || (!fast && !flag.OnlyWhenSet)) w.Bool(3, flag.Element, set);
  }
  w.Number(3, E::Kid, r.ID);
  w.Close(2, E::Imd);

  // These helpers keep the fast rule: full files write every field, while fast files keep only
  // non-empty texts, non-zero scores and numbers whose condition holds.
  auto text = [&](E element, std::string_view value) {
    if (!fast || !value.empty()) w.Text(2, element, value);
  };
  auto number = [&](E element, int64_t value, bool written_when_fast) {
    if (!fast || written_when_fast) w.Number(2, element, value);
  };
  auto score = [&](E element, float value) {
    if (!fast || value != 0) w.Float(2, element, value);
  };

  text(E::Title, r.GetTitle());
  text(E::Desc, r.GetDescription());
  text(E::Keys, r.GetKeywords());
  if (r.Extension != nullptr) {
    text(E::AllHeadersText, r.Extension->GetHeadersText());
    text(E::SeaStrs, r.Extension->GetSearchStrings());
  }
  if (!fast || r.ResponseCode != kResponseIndexNoRequest) {
    w.Field(2, E::ResponseCode, [&] { w.Out().append(ResponseIndexToText(r.ResponseCode)); });
  }
  // Fast files leave out negative times but still write 0.
  number(E::ResponseTimeOuter, r.ResponseTime, r.ResponseTime >= 0);
  number(E::DownloadTimeOuter, r.DownloadTime, r.DownloadTime >= 0);
  const std::string_view root = r.GetPathRoot();
  // Fast files write the path root only when it differs from the list root written in the
  // structure block.
  if (!fast || root != list.RootPath) w.Text(2, E::PathRoot, root);
  text(E::PathRela, r.GetPathRelative());
  // The real extension comes from the full address. kindext is ".html" for page-like records
  // whatever that extension is, and fast files write kindext only for those records.
  const std::string extension = UriGetExtension(r.GetFullAddress());
  text(E::RealExt, extension);
  const bool page_like = (state & kCrawlStatePageLike) != 0;
  if (!fast || page_like) w.Text(2, E::KindExt, page_like ? std::string_view(".html") : extension);
  number(E::ValErrs, r.ValidationErrors, r.ValidationErrors != 0);
  number(E::ValErrsCss, r.ValidationErrorsCss, r.ValidationErrorsCss != 0);
  number(E::ValErrsSpl, r.ValidationErrorsSpelling, r.ValidationErrorsSpelling != 0);
  text(E::Charset, CharsetName(r.CharsetCode));
  text(E::Mime, ContentKindName(r.MimeCode));
  text(E::Lc, LanguageName(r.LanguageCode));
  number(E::SizeExpected, r.SizeExpected, r.SizeExpected >= 0);
  const bool downloaded = (state & kCrawlStateContentDownloaded) != 0;
  if (!fast || downloaded) w.Bool(2, E::SizeConfirmed, downloaded);
  // A LastModified of 0 is the zero date and is left out of fast files.
  const double last_modified = r.LastModified;
  if (!fast || last_modified != 0) {
    w.Field(2, E::LastModified, [&] { w.Out().append(DateTimeToXmlText(last_modified)); });
  }
  number(E::RevisitAfterMins, r.RevisitAfterMins, r.RevisitAfterMins != 0);
  score(E::ImportanceScore, r.ImportanceScore);
  score(E::ImportanceScoreScaled, r.ImportanceScoreScaled);
  score(E::ChangeFreqScoreScaled, r.ChangeFreqScoreScaled);
  number(E::LinksTotalAll, r.LinksTotal, r.LinksTotal != 0);
  number(E::LinksTotalAllExtern, r.LinksTotalExtern, r.LinksTotalExtern != 0);
  number(E::LinkedTotalAll, r.LinkedTotal, r.LinkedTotal != 0);
  number(E::SourcesTotalAll, r.SourcesTotal, r.SourcesTotal != 0);
  number(E::SourcesTotalAllExtern, r.SourcesTotalExtern, r.SourcesTotalExtern != 0);
  number(E::SourcedTotalAll, r.SourcedTotal, r.SourcedTotal != 0);
  number(E::RedirectedTotalAll, r.RedirectedTotal, r.RedirectedTotal != 0);
  number(E::SummaryFoundAll, r.SummaryFoundAll, r.SummaryFoundAll != 0);
  w.Close(1, E::Item);
}

// ">" text "</name>" when a text goes with the entry, else "/>".
void WriteEntryEnd(LineWriter& w, E element, const TkxUriInfo& target, std::string_view text) {
  // In fast files only targets with ID 0 carry their text. Full files carry it for every target
  // whose text is non-empty.
  if ((target.ID == 0 || !w.Fast()) && !text.empty()) {
    w.Out().append(">");
    AppendXmlText(w.Out(), text, true);
    w.Out().append("</").append(w.Name(element)).append(">\r\n");
  } else {
    w.Out().append("/>\r\n");
  }
}

// Entry positions in the order of their records' IDs (then addresses). The lists keep
// memory order, which differs from run to run; this keeps saved files reproducible.
// Each ID is fetched once: the records lie all over memory.
const std::vector<EntryKey>& EntryOrder(const TkxUriInfo_Shared_List& entries, std::vector<EntryKey>& order) {
  // The vector is resized rather than cleared and every slot is overwritten, so one buffer serves
  // all blocks.
  order.resize(static_cast<std::size_t>(entries.Count()));
  for (int32_t i = 0; i < entries.Count(); ++i) order[static_cast<std::size_t>(i)] = {entries.RecordAt(i)->ID, i};
  std::sort(order.begin(), order.end(), [&](const EntryKey& a, const EntryKey& b) {
    if (a.Id != b.Id) return a.Id < b.Id;
    return entries.RecordAt(a.Index)->GetFullAddress() < entries.RecordAt(b.Index)->GetFullAddress();
  });
  return order;
}

// A relation block: its count, then one line per entry. Counted entries carry "c";
// RedirectedFrom entries carry "l" for sources outside the list instead.
void WriteRelationBlock(LineWriter& w, const TkxUriList& list, const DataFileRelationBlock& block,
                        const TkxUriInfo_Shared_List& entries, std::vector<EntryKey>& order) {
  // Every kind except RedirectedFrom is a counted list, and only counted lists are cast to
  // TkxUriInfo_DoneToBy_List to read each entry's count.
  const bool counted = block.Kind != UriRelationKind::RedirectedFrom;
  // The count line comes before the list and counts every entry, in fast and full files alike.
  w.Number(2, block.CountElement, entries.Count());
  w.Open(2, block.ListElement);
  const std::string_view entry_name = w.Name(block.EntryElement);
  for (const EntryKey& key : EntryOrder(entries, order)) {
    const int32_t i = key.Index;
    const TkxUriInfo& other = *entries.RecordAt(i);
    w.Indent(3);
    w.Out().append("<").append(entry_name);
    if (counted) w.Attribute("c", static_cast<const TkxUriInfo_DoneToBy_List&>(entries).CountAt(i));
    w.Attribute("k", other.ID);
    if (!counted && RecordIsOutside(list, other)) w.Out().append(" l=\"ext\"");
    // LinksToExtern entries carry the full address; every other kind carries the relative path.
    WriteEntryEnd(w, block.EntryElement, other,
                  block.Kind == UriRelationKind::LinksToExtern ? other.GetFullAddress() : other.GetPathRelative());
  }
  w.Close(2, block.ListElement);
}

void WriteSummaryBlock(LineWriter& w, const TkxUriInfo_Summary_List& summary) {
  w.Open(2, E::SummaryFoundList);
  for (int32_t i = 0; i < summary.Count(); ++i) {
    const TkxUriInfo_SummaryStatsFound_Item& item = summary.Item(i);
    const bool page_like = (item.Flags & TkxUriInfo_SummaryStatsFound_Item::kFlagPageLike) != 0;
    w.Open(3, E::SummaryFoundItem);
    w.Bool(4, E::SummaryFoundItemIsDir, (item.Flags & TkxUriInfo_SummaryStatsFound_Item::kFlagDirectory) != 0);
    w.Text(4, E::SummaryFoundItemExtReal, item.Extension);
    // Summary rows write every field even in fast files, unlike core items.
    w.Text(4, E::SummaryFoundItemExtKind, page_like ? std::string_view(".html") : std::string_view(item.Extension));
    w.Field(4, E::SummaryFoundItemResponseCode, [&] { w.Out().append(ResponseIndexToText(item.ResponseCodeIndex)); });
    w.Number(4, E::SummaryFoundItemCount, item.Count);
    w.Close(3, E::SummaryFoundItem);
  }
  w.Close(2, E::SummaryFoundList);
}

// Empty lists count here too. In a fast file such a record then yields an item that holds only its
// ID.
bool HasRelationData(const UriInfoExtension* ext) {
  return ext != nullptr &&
         (ext->LinksTo || ext->LinksToExtern || ext->LinkedFrom || ext->SourcesTo || ext->SourcesToExtern ||
          ext->SourcedFrom || ext->RedirectedFrom || ext->Summary || ext->RedirectedTo != nullptr);
}

void WriteExtendedItem(LineWriter& w, const TkxUriList& list, TkxUriInfo& r, std::vector<EntryKey>& order) {
  const bool fast = w.Fast();
  // The caller checked HasRelationData first, so Extension is non-null here.
  UriInfoExtension& ext = *r.Extension;
  w.Open(1, E::Item);
  w.Open(2, E::Imd);
  w.Number(3, E::Kid, r.ID);
  w.Close(2, E::Imd);
  if (!fast) {
    const std::string_view root = r.GetPathRoot();
    // An empty pathroot stands for a record root equal to the non-empty list root.
    w.Text(2, E::PathRoot, !list.RootPath.empty() && root == list.RootPath ? std::string_view() : root);
    w.Text(2, E::PathRela, r.GetPathRelative());
  }
  for (const DataFileRelationBlock& block : DataFileRelationBlocks()) {
    // RedirectedFrom is kept apart from the counted slots, so it is read directly and seen as the
    // shared list base. A null list writes no block.
    const TkxUriInfo_Shared_List* entries = block.Kind == UriRelationKind::RedirectedFrom
                                                ? static_cast<const TkxUriInfo_Shared_List*>(ext.RedirectedFrom.get())
                                                : ext.CountedSlot(block.Kind)->get();
    if (entries != nullptr && (!fast || entries->Count() > 0)) WriteRelationBlock(w, list, block, *entries, order);
  }
  if (ext.Summary && (!fast || ext.Summary->Count() > 0)) WriteSummaryBlock(w, *ext.Summary);
  // The redirect target is one redtoi element: its ID, the outside marker used for RedirectedFrom
  // entries, and its relative path under the same rule as WriteEntryEnd. Unlike an entry, it
  // always ends with a closing tag.
  if (ext.RedirectedTo != nullptr) {
    const TkxUriInfo& target = *ext.RedirectedTo;
    w.Indent(2);
    w.Out().append("<redtoi");
    w.Attribute("k", target.ID);
    if (RecordIsOutside(list, target)) w.Out().append(" l=\"ext\"");
    w.Out().append(">");
    if (target.ID == 0 || !fast) AppendXmlText(w.Out(), target.GetPathRelative(), true);
    w.Out().append("</redtoi>\r\n");
  }
  w.Close(1, E::Item);
}

}  // namespace

// Fixed text around two values, the box's scale factor and last scan time, in the notation
// LoadDataSharedText reads.
std::string DataSharedText(const TkxUriContainerBox& box) {
  std::string out(kXmlDeclaration);
  out.append("<data>\r\n  <structure>\r\n    <importancestatsscorescalefactor>")
      .append(TkxUriCommons::FloatToXmlText(box.ImportanceScaleFactor))
      .append("</importancestatsscorescalefactor>\r\n    <lastscanupdate>")
      .append(DateTimeToXmlText(box.LastScanUpdate))
      .append("</lastscanupdate>\r\n  </structure>\r\n</data>\r\n");
  return out;
}

bool SaveDataSharedFile(const TkxUriContainerBox& box, const std::filesystem::path& path) {
  TkxAtomicFileStream stream(path);
  stream.Buffer() = DataSharedText(box);
  return stream.Commit();
}

bool WriteCoreFile(const TkxUriList& list, TkxDataFileStream& stream, bool fast, const DataFileProgress& progress) {
  const int32_t count = list.Count();
  ProgressSteps steps(progress, count);
  LineWriter w(stream.Buffer(), fast);
  w.Out().append(kXmlDeclaration).append("<data>\r\n");
  WriteMeta(w, &list);
  w.Open(0, E::Structure);
  w.Number(1, E::Kidi, list.IdCounter);
  w.Text(1, E::RootPath, list.RootPath);
  w.Close(0, E::Structure);
  w.Open(0, E::Totals);
  w.Open(1, E::Linked);
  w.Number(2, E::AllPagesTo, list.AllPagesTo);
  w.Number(2, E::MinPagesTo, list.MinPagesTo);
  w.Number(2, E::MaxPagesTo, list.MaxPagesTo);
  w.Number(2, E::AllRefersTo, list.AllRefersTo);
  w.Number(2, E::MinRefersTo, list.MinRefersTo);
  w.Number(2, E::MaxRefersTo, list.MaxRefersTo);
  w.Close(1, E::Linked);
  w.Close(0, E::Totals);
  WriteItemsOpen(w, list);
  for (int32_t i = 0; i < count; ++i) {
    if (const TkxUriInfo* record = list.Record(i)) WriteCoreItem(w, list, *record);
    // Flush runs for every index, null slots included. The final Flush(true) after the closing
    // tags completes the file before Ok reports the stream's state.
    stream.Flush();
    steps.Done(i + 1);
  }
  WriteFileEnd(w);
  stream.Flush(true);
  return stream.Ok();
}

bool WriteExtendedFile(const TkxUriList& list, TkxDataFileStream& stream, bool fast, const DataFileProgress& progress) {
  const int32_t count = list.Count();
  ProgressSteps steps(progress, count);
  LineWriter w(stream.Buffer(), fast);
  w.Out().append(kXmlDeclaration).append("<data>\r\n");
  WriteMeta(w, nullptr);
  WriteItemsOpen(w, list);
  // One key buffer serves every relation block of every item in this file.
  std::vector<EntryKey> order;
  for (int32_t i = 0; i < count; ++i) {
    TkxUriInfo* record = list.Record(i);
    // Records without relation data write nothing, so this file can hold fewer items than its c
    // attribute.
    if (record != nullptr && HasRelationData(record->Extension)) WriteExtendedItem(w, list, *record, order);
    stream.Flush();
    steps.Done(i + 1);
  }
  WriteFileEnd(w);
  stream.Flush(true);
  return stream.Ok();
}

}  // namespace velmora
