#include "sitedata/uri_relation_record.h"

#include <memory>
#include <optional>

#include "foundation/read_write_lock.h"
#include "sitedata/uri_info.h"

namespace velmora {
namespace {

// Exclusive hold of one record's stripe, or nothing without a lock array.
class RecordWriteLock {
 public:
  RecordWriteLock(TkxReadWriteMaster* locks, const TkxUriInfo* record) {
    if (locks != nullptr) lock_.emplace(locks->LockFor(record));
  }

 private:
  std::optional<TkxWriteLock> lock_;
};

uint16_t SaturatingSub16(uint16_t value, uint32_t sub) {
  return sub >= value ? uint16_t{0} : static_cast<uint16_t>(value - sub);
}
uint32_t SaturatingSub32(uint32_t value, uint32_t sub) {
  return sub >= value ? 0 : value - sub;
}

// The kind of a page's outgoing reference: a link or a source, to its own site or not.
UriRelationKind OutgoingKind(bool link, bool internal) {
  if (link) return internal ? UriRelationKind::LinksTo : UriRelationKind::LinksToExtern;
  return internal ? UriRelationKind::SourcesTo : UriRelationKind::SourcesToExtern;
}

// The page's total of outgoing references of `kind` (one of OutgoingKind's).
uint16_t& OutgoingTotal(TkxUriInfo& page, UriRelationKind kind) {
  switch (kind) {
    case UriRelationKind::LinksTo:
      return page.LinksTotal;
    case UriRelationKind::LinksToExtern:
      return page.LinksTotalExtern;
    case UriRelationKind::SourcesTo:
      return page.SourcesTotal;
    default:
      return page.SourcesTotalExtern;
  }
}

// The record's total of incoming links or sources.
uint32_t& IncomingTotal(TkxUriInfo& record, bool link) {
  return link ? record.LinkedTotal : record.SourcedTotal;
}

TkxUriInfo_DoneToBy_List* CountedList(TkxUriInfo* record, UriRelationKind kind, bool create) {
  if (record->Extension == nullptr) return nullptr;
  if (create) record->EnsureRelationList(kind);
  return record->Extension->CountedSlot(kind)->get();
}

// Takes a counted list out of its record (under the record's lock), so the entries can
// be settled one counterpart lock at a time.
std::unique_ptr<TkxUriInfo_DoneToBy_List> Detach(TkxUriInfo* record, UriRelationKind kind) {
  if (record->Extension == nullptr) return nullptr;
  return std::move(*record->Extension->CountedSlot(kind));
}

// The counterpart of one detached entry: removes `record` from other's `mirror` list
// and lowers other's total by that entry's count, or by 1 when the entry is missing.
template <class Lower>
void SettleCounterpart(TkxUriInfo* other, TkxUriInfo* record, UriRelationKind mirror, TkxReadWriteMaster* locks,
                       Lower lower) {
  RecordWriteLock hold(locks, other);
  TkxUriInfo_DoneToBy_List* list = CountedList(other, mirror, false);
  int32_t index;
  if (list != nullptr && list->FindKey(record, index)) {
    lower(other, list->CountAt(index));
    list->Delete(index);
  } else {
    lower(other, 1);
  }
}

}  // namespace

void RecordUriRelation(TkxUriInfo* source, TkxUriInfo* target, UriReferenceKind kind, UriTargetClass target_class,
                       bool with_lists, TkxReadWriteMaster* locks, uint32_t count) {
  if (count == 0) return;
  if (kind == UriReferenceKind::Redirect) {
    RecordWriteLock hold(locks, target);
    target->RedirectedTotal = SaturatingAdd32(target->RedirectedTotal, count);
    if (with_lists && target->Extension != nullptr) {
      target->EnsureRelationList(UriRelationKind::RedirectedFrom);
      // The source's redirect target is written under the target's lock only, as the
      // redirect is recorded while the source waits for its answer.
      if (target->Extension->RedirectedFrom->AddUnique(source) && source->Extension != nullptr) {
        source->Extension->RedirectedTo = target;
      }
    }
    return;
  }

  const bool link = kind == UriReferenceKind::Link;
  {
    RecordWriteLock hold(locks, target);
    uint32_t& incoming = IncomingTotal(*target, link);
    incoming = SaturatingAdd32(incoming, count);
    if (with_lists) {
      const auto incoming = link ? UriRelationKind::LinkedFrom : UriRelationKind::SourcedFrom;
      if (auto* list = CountedList(target, incoming, true)) list->AddCount(source, count);
    }
  }
  if (target_class == UriTargetClass::Other) return;

  const UriRelationKind outgoing = OutgoingKind(link, target_class == UriTargetClass::Internal);
  RecordWriteLock hold(locks, source);
  uint16_t& total = OutgoingTotal(*source, outgoing);
  total = SaturatingAdd16(total, count);
  if (with_lists) {
    if (auto* list = CountedList(source, outgoing, true)) list->AddCount(target, count);
  }
}

namespace {

// Outgoing links and sources: the page's totals restart, and each referenced record
// loses this page from its incoming list and the entry's count from its total.
void ClearOutgoing(TkxUriInfo* record, TkxReadWriteMaster* locks) {
  struct Outgoing {
    UriRelationKind kind;
    bool link;
  };
  static constexpr Outgoing kOutgoing[] = {{UriRelationKind::LinksTo, true},
                                           {UriRelationKind::LinksToExtern, true},
                                           {UriRelationKind::SourcesTo, false},
                                           {UriRelationKind::SourcesToExtern, false}};
  for (const Outgoing& out : kOutgoing) {
    std::unique_ptr<TkxUriInfo_DoneToBy_List> list;
    {
      RecordWriteLock hold(locks, record);
      OutgoingTotal(*record, out.kind) = 0;
      list = Detach(record, out.kind);
    }
    if (!list) continue;
    const auto mirror = out.link ? UriRelationKind::LinkedFrom : UriRelationKind::SourcedFrom;
    for (int32_t i = 0; i < list->Count(); ++i) {
      SettleCounterpart(list->RecordAt(i), record, mirror, locks, [link = out.link](TkxUriInfo* other, uint16_t n) {
        uint32_t& total = IncomingTotal(*other, link);
        total = SaturatingSub32(total, n);
      });
    }
  }
}

// Incoming links and sources: every referring page loses this record from its outgoing
// list and the entry's count from its outgoing total.
void ClearIncoming(TkxUriInfo* record, bool is_external, TkxReadWriteMaster* locks) {
  for (const bool link : {true, false}) {
    std::unique_ptr<TkxUriInfo_DoneToBy_List> list;
    {
      RecordWriteLock hold(locks, record);
      IncomingTotal(*record, link) = 0;
      list = Detach(record, link ? UriRelationKind::LinkedFrom : UriRelationKind::SourcedFrom);
    }
    if (!list) continue;
    const UriRelationKind mirror = OutgoingKind(link, !is_external);
    for (int32_t i = 0; i < list->Count(); ++i) {
      SettleCounterpart(list->RecordAt(i), record, mirror, locks, [mirror](TkxUriInfo* page, uint16_t n) {
        uint16_t& total = OutgoingTotal(*page, mirror);
        total = SaturatingSub16(total, n);
      });
    }
  }
}

// The redirect target forgets this record, and addresses redirecting here no longer
// point anywhere.
void ClearRedirects(TkxUriInfo* record, TkxReadWriteMaster* locks) {
  TkxUriInfo* redirected_to = nullptr;
  std::unique_ptr<TkxUriInfo_Core_List> redirected_from;
  {
    RecordWriteLock hold(locks, record);
    record->RedirectedTotal = 0;
    if (record->Extension != nullptr) {
      redirected_to = record->Extension->RedirectedTo;
      record->Extension->RedirectedTo = nullptr;
      redirected_from = std::move(record->Extension->RedirectedFrom);
    }
  }
  if (redirected_to != nullptr) {
    RecordWriteLock hold(locks, redirected_to);
    redirected_to->RedirectedTotal = SaturatingSub32(redirected_to->RedirectedTotal, 1);
    if (redirected_to->Extension != nullptr && redirected_to->Extension->RedirectedFrom) {
      TkxUriInfo_Core_List& list = *redirected_to->Extension->RedirectedFrom;
      int32_t index;
      if (list.FindKey(record, index)) list.Delete(index);
    }
  }

  if (redirected_from) {
    for (int32_t i = 0; i < redirected_from->Count(); ++i) {
      TkxUriInfo* other = redirected_from->RecordAt(i);
      RecordWriteLock hold(locks, other);
      if (other->Extension != nullptr && other->Extension->RedirectedTo == record) {
        other->Extension->RedirectedTo = nullptr;
      }
    }
  }
}

}  // namespace

void ClearReferences(TkxUriInfo* record, bool is_external, TkxReadWriteMaster* locks) {
  ClearOutgoing(record, locks);
  ClearIncoming(record, is_external, locks);
  ClearRedirects(record, locks);
}

void TrimRelationLists(TkxUriInfo* record) {
  UriInfoExtension* ext = record->Extension;
  if (ext == nullptr) return;
  for (auto* list : {ext->LinksTo.get(), ext->LinksToExtern.get(), ext->LinkedFrom.get(), ext->SourcesTo.get(),
                     ext->SourcesToExtern.get(), ext->SourcedFrom.get()}) {
    if (list != nullptr) list->SetCapacity(list->Count());
  }
  if (ext->RedirectedFrom) ext->RedirectedFrom->SetCapacity(ext->RedirectedFrom->Count());
}

}  // namespace velmora
