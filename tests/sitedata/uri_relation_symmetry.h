/*
 * CountIn and SumOf treat a null list as empty, so a record that was never linked reads as count 0
 * and sum 0. ExpectSymmetric walks each record's four outgoing lists and two incoming lists. It
 * compares each entry's count with the partner's mirror entry, then compares each total with the
 * sum of its list. It dereferences the Extension of every record and of every partner.
 */
#pragma once

// Checks that the relation lists of a set of records mirror each other and agree with
// the records' totals (all records having extensions and all relations recorded with
// lists).

#include <gtest/gtest.h>

#include <vector>

#include "sitedata/uri_info.h"

namespace velmora::test {

// Returns 0 both for a null list and for a record missing from the list, so a caller cannot tell
// these apart.
inline int32_t CountIn(const std::unique_ptr<TkxUriInfo_DoneToBy_List>& list, const TkxUriInfo* record) {
  int32_t index;
  if (!list || !list->FindKey(record, index)) return 0;
  return list->CountAt(index);
}

inline uint32_t SumOf(const std::unique_ptr<TkxUriInfo_DoneToBy_List>& list) {
  uint32_t sum = 0;
  for (int32_t i = 0; list && i < list->Count(); ++i) sum += list->CountAt(i);
  return sum;
}

inline void ExpectSymmetric(const std::vector<TkxUriInfo*>& records) {
  for (TkxUriInfo* page : records) {
    const UriInfoExtension& p = *page->Extension;
    struct Pair {
      const std::unique_ptr<TkxUriInfo_DoneToBy_List>* out;
      bool link;
    };
    // The link flag picks the partner's LinkedFrom or SourcedFrom, because internal and external
    // outgoing lists both mirror into the same incoming list.
    for (const Pair pair : {Pair{&p.LinksTo, true}, Pair{&p.LinksToExtern, true}, Pair{&p.SourcesTo, false},
                            Pair{&p.SourcesToExtern, false}}) {
      const auto& out = *pair.out;
      for (int32_t i = 0; out && i < out->Count(); ++i) {
        const UriInfoExtension& t = *out->RecordAt(i)->Extension;
        EXPECT_EQ(CountIn(pair.link ? t.LinkedFrom : t.SourcedFrom, page), out->CountAt(i))
            << "page " << page->ID << " -> " << out->RecordAt(i)->ID;
      }
    }
    for (int32_t i = 0; p.LinkedFrom && i < p.LinkedFrom->Count(); ++i) {
      const UriInfoExtension& src = *p.LinkedFrom->RecordAt(i)->Extension;
      // The incoming count may come from the source's internal list or its external list, so both
      // are added.
      EXPECT_EQ(CountIn(src.LinksTo, page) + CountIn(src.LinksToExtern, page), p.LinkedFrom->CountAt(i));
    }
    for (int32_t i = 0; p.SourcedFrom && i < p.SourcedFrom->Count(); ++i) {
      const UriInfoExtension& src = *p.SourcedFrom->RecordAt(i)->Extension;
      EXPECT_EQ(CountIn(src.SourcesTo, page) + CountIn(src.SourcesToExtern, page), p.SourcedFrom->CountAt(i));
    }
    // A total matches its summed entries only while no entry count has saturated: after 65537
    // links the total is 65537 but the entry holds 65535, so the saturation test does not call
    // this.
    EXPECT_EQ(page->LinkedTotal, SumOf(p.LinkedFrom)) << "page " << page->ID;
    EXPECT_EQ(page->SourcedTotal, SumOf(p.SourcedFrom)) << "page " << page->ID;
    EXPECT_EQ(page->LinksTotal, SumOf(p.LinksTo)) << "page " << page->ID;
    EXPECT_EQ(page->LinksTotalExtern, SumOf(p.LinksToExtern)) << "page " << page->ID;
    EXPECT_EQ(page->SourcesTotal, SumOf(p.SourcesTo)) << "page " << page->ID;
    EXPECT_EQ(page->SourcesTotalExtern, SumOf(p.SourcesToExtern)) << "page " << page->ID;
  }
}

}  // namespace velmora::test
