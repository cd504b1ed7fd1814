/*
 * Adds relation lists, redirect targets and per-item summaries to records already loaded from the
 * core file; it never creates records. An item is matched to its record by the kid inside imd,
 * through an IdLookup. External items can also be matched by their joined address when fast mode
 * is off. Only records that have an extension are filled. Relation blocks and summary items are
 * read only when the record's core totals show that kind exists. Each entry names a target that is
 * resolved by ID, else by its decoded address.
 */
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "foundation/ascii_text.h"
#include "sitedata/data_file_items.h"
#include "sitedata/data_file_reader.h"
#include "sitedata/data_file_values.h"
#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

using E = DataFileElement;

// A relation block is read only when the core file counted something of its kind.
bool TotalAllows(const TkxUriInfo& r, UriRelationKind kind) {
  // Every kind has a case. The return after the switch covers values outside the enum.
  switch (kind) {
    case UriRelationKind::LinksTo:
      return r.LinksTotal != 0;
    case UriRelationKind::LinksToExtern:
      return r.LinksTotalExtern != 0;
    case UriRelationKind::SourcesTo:
      return r.SourcesTotal != 0;
    case UriRelationKind::SourcesToExtern:
      return r.SourcesTotalExtern != 0;
    case UriRelationKind::LinkedFrom:
      return r.LinkedTotal != 0;
    case UriRelationKind::SourcedFrom:
      return r.SourcedTotal != 0;
    case UriRelationKind::RedirectedFrom:
      return r.RedirectedTotal != 0;
    case UriRelationKind::Summary:
      return r.SummaryFoundAll != 0;
  }
  return false;
}

// ID lookups answered from a table indexed by ID when the IDs are dense (as a
// container's counter hands them out), else by the index's bisection. Each entry of
// a large file names another record, and bisecting a million records for each was
// most of a load's time.
class IdLookup {
 public:
  // A direct table is built only when the highest ID is at most four times the record count plus
  // 1024. For example, 1,000 records with highest ID 4,500 get a 4,501-slot table, while a highest
  // ID of 6,000 leaves the table empty and lookups use FindById. With duplicate IDs, the first
  // record in index order keeps the slot.
  explicit IdLookup(const TkxUriListInternal_ID* index) : index_(index) {
    if (index == nullptr) return;
    uint32_t highest = 0;
    for (int32_t i = 0; i < index->Count(); ++i) highest = std::max(highest, index->Record(i)->ID);
    if (static_cast<uint64_t>(highest) > 4 * static_cast<uint64_t>(index->Count()) + 1024) return;
    table_.assign(static_cast<std::size_t>(highest) + 1, nullptr);
    for (int32_t i = 0; i < index->Count(); ++i) {
      TkxUriInfo*& slot = table_[index->Record(i)->ID];
      if (slot == nullptr) slot = index->Record(i);
    }
  }

  TkxUriInfo* Find(uint32_t id) const {
    if (index_ == nullptr) return nullptr;
    // An empty table means the IDs were too sparse, so the index's own search is used.
    if (table_.empty()) return index_->FindById(id);
    // IDs past the table's end, and slots no record took, give null.
    return id < table_.size() ? table_[id] : nullptr;
  }

 private:
  const TkxUriListInternal_ID* index_;
  std::vector<TkxUriInfo*> table_;
};

class ExtendedItemHandler : public DataFileItemHandler {
 public:
  ExtendedItemHandler(TkxUriList& list, bool fast, const DataFileIndexes& indexes)
      : list_(list),
        fast_(fast),
        indexes_(indexes),
        reading_external_(&list.PathIndex == indexes.ExternalPaths),
        internal_ids_(indexes.InternalIds),
        external_ids_(indexes.ExternalIds) {}

  // Records already exist, so the item count reserves nothing here.
  void ExpectItems(int64_t, std::size_t) override {}

  void Start(E element, const DataFileTag& tag, std::size_t chunk_bytes) override {
    if (element == E::Item) {
      BeginItem();
      return;
    }
    // Kid, the two path parts and redtoi need only an open item. All other tags also need a usable
    // record.
    if (!in_item_) return;
    switch (element) {
      case E::Imd:
        in_imd_ = true;
        return;
      case E::Kid:
        // A kid outside imd is ignored.
        if (in_imd_) FindById(tag.Text);
        return;
      case E::PathRoot:
        root_ = decoder_.Decode(tag.Text);
        have_root_ = true;
        // The lookup runs after each path part, but it acts only once both have been read.
        FindByPath();
        return;
      case E::PathRela:
        relative_ = decoder_.Decode(tag.Text);
        have_relative_ = true;
        FindByPath();
        return;
      case E::RedToI:
        ReadRedirectTarget(tag);
        return;
      default:
        break;
    }
    if (!Usable()) return;
    // Inside a summary list, every tag goes to the summary reader.
    if (in_summary_) {
      ReadSummary(element, tag.Text);
      return;
    }
    if (element == E::SummaryFoundList) {
      if (TotalAllows(*record_, UriRelationKind::Summary)) {
        record_->EnsureRelationList(UriRelationKind::Summary);
        in_summary_ = true;
      }
      return;
    }
    const DataFileRelationBlock* block = FindDataFileBlock(element);
    if (block == nullptr || !TotalAllows(*record_, block->Kind)) return;
    // A block's count tag reserves room, its list tag opens the block, and its entries are read
    // only while that same block is open.
    if (element == block->CountElement) {
      record_->EnsureRelationList(block->Kind);
      Reserve(block->Kind, XmlTextToIntegerIn(tag.Text, 0, 0, INT32_MAX), chunk_bytes);
    } else if (element == block->ListElement) {
      record_->EnsureRelationList(block->Kind);
      open_block_ = block;
    } else if (open_block_ == block) {
      ReadEntry(*block, tag);
    }
  }

  void End(E element) override {
    switch (element) {
      case E::Item:
        in_item_ = false;
        break;
      case E::Imd:
        in_imd_ = false;
        break;
      case E::SummaryFoundItem:
        FinishSummaryItem();
        break;
      case E::SummaryFoundList:
        in_summary_ = false;
        break;
      default:
        // Closing a list ends the block only when it is the one open.
        if (open_block_ != nullptr && element == open_block_->ListElement) open_block_ = nullptr;
        break;
    }
  }

 private:
  void BeginItem() {
    in_item_ = true;
    in_imd_ = false;
    in_summary_ = false;
    in_summary_item_ = false;
    open_block_ = nullptr;
    record_ = nullptr;
    have_root_ = have_relative_ = false;
  }

  bool Usable() const { return record_ != nullptr && record_->Extension != nullptr; }

  void FindById(std::string_view text) {
    const int64_t id = XmlTextToIntegerIn(text, 0, 0, std::numeric_limits<uint32_t>::max());
    // An ID of 0 or unreadable text leaves record_ as it is. Any other ID replaces it with the
    // lookup's result, which may be null.
    if (id != 0) record_ = (reading_external_ ? external_ids_ : internal_ids_).Find(static_cast<uint32_t>(id));
  }

  // Only external items are found by their address, and only outside fast mode.
  void FindByPath() {
    // The address is looked up only when no record is known yet.
    if (record_ != nullptr || fast_ || !reading_external_ || !have_root_ || !have_relative_) return;
    if (indexes_.ExternalPaths == nullptr) return;
    // As in the core reader, an empty root stands for the list's root path.
    std::string address = root_.empty() ? list_.RootPath : root_;
    address += relative_;
    record_ = indexes_.ExternalPaths->FindRecord(address);
  }

  // The record an entry or a redirect target names: by ID, else (outside fast mode)
  // by its address text in the path index.
  TkxUriInfo* Resolve(bool external, std::string_view id_text, std::string_view text) {
    const TkxUriListInternal_Path* paths = external ? indexes_.ExternalPaths : indexes_.InternalPaths;
    const int64_t id = XmlTextToIntegerIn(id_text, 0, 0, std::numeric_limits<uint32_t>::max());
    // An ID that finds nothing falls through to the address lookup, and only when fast mode is
    // off. An empty decoded address gives null.
    if (id != 0) {
      if (TkxUriInfo* found = (external ? external_ids_ : internal_ids_).Find(static_cast<uint32_t>(id))) return found;
    }
    if (fast_ || paths == nullptr) return nullptr;
    const std::string_view key = decoder_.Decode(text);
    return key.empty() ? nullptr : paths->FindRecord(key);
  }

  // For example, a count of 10,000 in a 32,768-byte chunk reserves 2,048 entries. Capacity only
  // grows, never shrinks.
  void Reserve(UriRelationKind kind, int64_t count, std::size_t chunk_bytes) {
    // Every entry takes more than sixteen bytes of the chunk that holds the item.
    const int64_t room = std::min<int64_t>(count, static_cast<int64_t>(chunk_bytes / 16));
    // RedirectedFrom is a separate list; the other kinds are reached through CountedSlot.
    TkxListVirtual* entries = kind == UriRelationKind::RedirectedFrom
                                  ? static_cast<TkxListVirtual*>(record_->Extension->RedirectedFrom.get())
                                  : record_->Extension->CountedSlot(kind)->get();
    if (room > entries->Capacity()) entries->SetCapacity(static_cast<int32_t>(room));
  }

  void ReadEntry(const DataFileRelationBlock& block, const DataFileTag& tag) {
    const bool external_list =
        block.Kind == UriRelationKind::LinksToExtern || block.Kind == UriRelationKind::SourcesToExtern;
    // An entry marked l="ext" inside an internal list is skipped.
    if (!external_list && DataFileTagAttribute(tag.Attributes, "l") == std::optional<std::string_view>("ext")) {
      return;
    }
    TkxUriInfo* target =
        Resolve(external_list, DataFileTagAttribute(tag.Attributes, "k").value_or(""), tag.SelfClosing ? "" : tag.Text);
    if (target == nullptr) return;
    UriInfoExtension& ext = *record_->Extension;
    if (block.Kind == UriRelationKind::RedirectedFrom) {
      // Redirect sources are added through AddUnique and carry no count.
      ext.RedirectedFrom->AddUnique(target);
      return;
    }
    const uint16_t count =
        static_cast<uint16_t>(XmlTextToIntegerIn(DataFileTagAttribute(tag.Attributes, "c").value_or(""), 0, 0, 0xFFFF));
    TkxUriInfo_DoneToBy_List& entries = **ext.CountedSlot(block.Kind);
    int32_t index = 0;
    // If the target is already in the list, the new count is added through SaturatingAdd16.
    // Otherwise the target is put in with its count.
    if (entries.FindKey(target, index)) {
      entries.SetCountAt(index, SaturatingAdd16(entries.CountAt(index), count));
    } else {
      entries.Put(target, count);
    }
  }

  void ReadRedirectTarget(const DataFileTag& tag) {
    if (!Usable()) return;
    // The target is external only when l is exactly "ext".
    const bool external = DataFileTagAttribute(tag.Attributes, "l") == std::optional<std::string_view>("ext");
    TkxUriInfo* target =
        Resolve(external, DataFileTagAttribute(tag.Attributes, "k").value_or(""), tag.SelfClosing ? "" : tag.Text);
    if (target != nullptr) record_->Extension->RedirectedTo = target;
  }

  void ReadSummary(E element, std::string_view value) {
    if (element == E::SummaryFoundItem) {
      // Each summary item starts from a cleared item_, so no field carries over from the previous
      // one.
      item_ = {};
      in_summary_item_ = true;
      return;
    }
    if (!in_summary_item_) return;
    switch (element) {
      case E::SummaryFoundItemIsDir:
        if (XmlTextToBool(value)) item_.Flags |= TkxUriInfo_SummaryStatsFound_Item::kFlagDirectory;
        break;
      case E::SummaryFoundItemExtReal:
        item_.Extension = decoder_.Decode(TrimBlanks(value));
        break;
      case E::SummaryFoundItemExtKind:
        // Only an exact ".html", after trimming blanks, sets the page-like flag.
        if (TrimBlanks(value) == ".html") item_.Flags |= TkxUriInfo_SummaryStatsFound_Item::kFlagPageLike;
        break;
      case E::SummaryFoundItemResponseCode:
        item_.ResponseCodeIndex =
            ResponseCodeToIndex(static_cast<int>(XmlTextToIntegerIn(value, -1, INT32_MIN, INT32_MAX)));
        break;
      case E::SummaryFoundItemCount:
        item_.Count = static_cast<uint32_t>(XmlTextToIntegerIn(value, 0, 0, std::numeric_limits<uint32_t>::max()));
        break;
      default:
        break;
    }
  }

  // The key is built from the directory flag, the extension and the response code. Only the first
  // item with a given key is stored; later items with the same key are dropped.
  void FinishSummaryItem() {
    if (!in_summary_item_ || !Usable() || !record_->Extension->Summary) return;
    in_summary_item_ = false;
    const bool is_directory = (item_.Flags & TkxUriInfo_SummaryStatsFound_Item::kFlagDirectory) != 0;
    bool created = false;
    TkxUriInfo_SummaryStatsFound_Item& stored = record_->Extension->Summary->FindOrAdd(
        SummaryKey(is_directory, item_.Extension, item_.ResponseCodeIndex), &created);
    if (created) stored = item_;
  }

  TkxUriList& list_;
  const bool fast_;
  const DataFileIndexes& indexes_;
  const bool reading_external_;
  const IdLookup internal_ids_;
  const IdLookup external_ids_;

  bool in_item_ = false;
  bool in_imd_ = false;
  // Points at a record the list owns; the handler never deletes it.
  TkxUriInfo* record_ = nullptr;
  bool have_root_ = false;
  bool have_relative_ = false;
  std::string root_;
  std::string relative_;
  // Names the relation block whose list is open. Entries of any other block are ignored.
  const DataFileRelationBlock* open_block_ = nullptr;
  bool in_summary_ = false;
  bool in_summary_item_ = false;
  TkxUriInfo_SummaryStatsFound_Item item_;
  DataFileTextDecoder decoder_;
};

}  // namespace

std::unique_ptr<DataFileItemHandler> MakeExtendedItemHandler(TkxUriList& list, bool fast,
                                                             const DataFileIndexes& indexes) {
  return std::make_unique<ExtendedItemHandler>(list, fast, indexes);
}

}  // namespace velmora
