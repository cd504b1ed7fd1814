#pragma once

// Recording and clearing the relations between address records. Both keep the two
// sides symmetric: for every entry (R, n) in a page's LinksTo or LinksToExtern,
// R.LinkedFrom holds (page, n) when both records have lists, and likewise for sources
// and redirects.
//
// Locking: with a lock array every record is changed only under its own lock in
// exclusive mode, and no two record locks are ever held at once (target first, then
// source). Callers must not hold a record lock of the same array when calling.

#include <cstdint>

namespace velmora {

class TkxReadWriteMaster;
class TkxUriInfo;

enum class UriReferenceKind : uint8_t { Link, Source, Redirect };

// How the referencing page counts the target: an internal address, an external address
// or non-HTTP reference, or anything else (counted on the target only).
enum class UriTargetClass : uint8_t { Internal, External, Other };

// Records `count` references found on `source` to `target`, as many single ones would.
// Totals always count (16-bit ones saturate at 65,535); the relation lists are filled
// only when `with_lists` is set and the record in question has an extension.
void RecordUriRelation(TkxUriInfo* source, TkxUriInfo* target, UriReferenceKind kind, UriTargetClass target_class,
                       bool with_lists, TkxReadWriteMaster* locks, uint32_t count = 1);

// Removes every relation of `record` from both sides, before the page is analysed
// again or when the record is removed. `is_external` tells which outgoing list of the
// linking pages holds this record. Counters never drop below 0.
void ClearReferences(TkxUriInfo* record, bool is_external, TkxReadWriteMaster* locks);

// Gives every relation list of the record exactly the room its entries need (done when
// a page's references are complete).
void TrimRelationLists(TkxUriInfo* record);

}  // namespace velmora
