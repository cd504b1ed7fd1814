/*
 * Exercises RecordUriRelation, ClearReferences and TrimRelationLists on records built by the
 * fixture, which owns them all and hands them one shared id counter and one lock array. Each test
 * records links, sources or redirects between records, then reads back two kinds of counts: the
 * per-record totals, some 16-bit and some 32-bit, and the per-pair counts kept in the extension
 * lists. Clearing a record is then checked to drop its entries on both sides and lower its
 * partners' totals. The tests therefore record before they clear.
 */
#include "sitedata/uri_relation_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/read_write_lock.h"
#include "sitedata/uri_info.h"
#include "tests/sitedata/uri_relation_symmetry.h"

namespace velmora {
namespace {

using test::CountIn;
using test::ExpectSymmetric;

// Records stay alive until the fixture ends, so a cleared record's partners still exist when their
// lists are touched; All returns them in creation order for ExpectSymmetric.
class UriRelations : public ::testing::Test {
 protected:
  // Make(false) gives a record with no extension to hold lists, which the bare-page test relies
  // on.
  TkxUriInfo* Make(bool with_extension = true) {
    records_.push_back(std::make_unique<TkxUriInfo>(&counter_, with_extension));
    return records_.back().get();
  }
  std::vector<TkxUriInfo*> All() const {
    std::vector<TkxUriInfo*> all;
    for (const auto& r : records_) all.push_back(r.get());
    return all;
  }
  // Always records with lists (the true argument) and under the fixture's locks, so each pair gets
  // a mirrored entry; cls defaults to Internal.
  void Link(TkxUriInfo* from, TkxUriInfo* to, UriTargetClass cls = UriTargetClass::Internal) {
    RecordUriRelation(from, to, UriReferenceKind::Link, cls, true, &locks_);
  }
  void Source(TkxUriInfo* from, TkxUriInfo* to, UriTargetClass cls = UriTargetClass::Internal) {
    RecordUriRelation(from, to, UriReferenceKind::Source, cls, true, &locks_);
  }

  uint32_t counter_ = 0;
  TkxReadWriteMaster locks_;
  std::vector<std::unique_ptr<TkxUriInfo>> records_;
};

// Two links between one pair raise a single entry on each side to 2 rather than adding a second
// entry; clearing the linker drops its LinksTo list to null and takes both links off b.
TEST_F(UriRelations, RepeatedLinkCountsOnOneEntryPerSide) {
  TkxUriInfo* a = Make();
  TkxUriInfo* b = Make();
  Link(a, b);
  Link(a, b);
  EXPECT_EQ(b->LinkedTotal, 2u);
  ASSERT_EQ(b->Extension->LinkedFrom->Count(), 1);
  EXPECT_EQ(CountIn(b->Extension->LinkedFrom, a), 2);
  EXPECT_EQ(a->LinksTotal, 2);
  ASSERT_EQ(a->Extension->LinksTo->Count(), 1);
  EXPECT_EQ(CountIn(a->Extension->LinksTo, b), 2);

  ClearReferences(a, false, &locks_);
  EXPECT_EQ(b->LinkedTotal, 0u);
  EXPECT_EQ(CountIn(b->Extension->LinkedFrom, a), 0);
  EXPECT_EQ(a->LinksTotal, 0);
  EXPECT_EQ(a->Extension->LinksTo, nullptr);
}

// Recording once with a count must equal recording that many single references; with 70000 the
// linker's entry stops at 65535 while the target's 32-bit total reaches 70000.
TEST_F(UriRelations, CountedReferencesRecordAsManySingleOnes) {
  // Past 65,535 the 16-bit totals and entry counts saturate; the 32-bit totals do not.
  for (const uint32_t count : {3u, 70000u}) {
    for (const UriReferenceKind kind : {UriReferenceKind::Link, UriReferenceKind::Source}) {
      TkxUriInfo* once_from = Make();
      TkxUriInfo* once_to = Make();
      TkxUriInfo* singly_from = Make();
      TkxUriInfo* singly_to = Make();
      // The trailing argument is how many references this one call records.
      RecordUriRelation(once_from, once_to, kind, UriTargetClass::Internal, true, &locks_, count);
      for (uint32_t i = 0; i < count; ++i) {
        RecordUriRelation(singly_from, singly_to, kind, UriTargetClass::Internal, true, &locks_);
      }
      SCOPED_TRACE(testing::Message() << "count " << count << (kind == UriReferenceKind::Link ? " link" : " source"));
      EXPECT_EQ(once_to->LinkedTotal, singly_to->LinkedTotal);
      EXPECT_EQ(once_to->SourcedTotal, singly_to->SourcedTotal);
      EXPECT_EQ(once_to->LinkedTotal + once_to->SourcedTotal, count);
      EXPECT_EQ(once_from->LinksTotal, singly_from->LinksTotal);
      EXPECT_EQ(once_from->SourcesTotal, singly_from->SourcesTotal);
      const bool link = kind == UriReferenceKind::Link;
      EXPECT_EQ(CountIn(link ? once_to->Extension->LinkedFrom : once_to->Extension->SourcedFrom, once_from),
                CountIn(link ? singly_to->Extension->LinkedFrom : singly_to->Extension->SourcedFrom, singly_from));
      // The outgoing entry is checked against the cap itself: min(70000, 65535) gives 65535,
      // min(3, 65535) gives 3.
      EXPECT_EQ(CountIn(link ? once_from->Extension->LinksTo : once_from->Extension->SourcesTo, once_to),
                std::min<uint32_t>(count, 65535));
    }
  }
}

// Builds a small linked web, then clears records one at a time, checking after each clear that the
// lists still mirror each other and match the totals.
TEST_F(UriRelations, SidesStaySymmetricThroughRecordingAndClearing) {
  std::vector<TkxUriInfo*> pages;
  for (int i = 0; i < 6; ++i) pages.push_back(Make());
  TkxUriInfo* ext = Make();
  // A small web: several pages linking to and embedding each other, a self link, an
  // external link and an external resource.
  for (int i = 0; i < 6; ++i) {
    Link(pages[i], pages[(i + 1) % 6]);
    Link(pages[i], pages[0]);
    Source(pages[i], pages[5]);
    // Only pages 0, 2 and 4 link out, so ext is linked three times and each of them gets one
    // external link.
    if (i % 2 == 0) Link(pages[i], ext, UriTargetClass::External);
  }
  Source(pages[3], ext, UriTargetClass::External);
  Link(pages[2], pages[2]);
  ExpectSymmetric(All());
  EXPECT_EQ(pages[0]->LinkedTotal, 7u);  // six pages, pages[5] twice
  EXPECT_EQ(ext->LinkedTotal, 3u);
  EXPECT_EQ(pages[0]->LinksTotalExtern, 1);

  // Clearing a page analysed again, a linked page, and the external record: what is
  // left still mirrors itself and matches the totals.
  ClearReferences(pages[2], false, &locks_);
  ExpectSymmetric(All());
  ClearReferences(pages[0], false, &locks_);
  ExpectSymmetric(All());
  // ext is cleared with true, the same way it was recorded as External; afterwards its linkers'
  // and embedder's extern totals are back to zero.
  ClearReferences(ext, true, &locks_);
  ExpectSymmetric(All());
  EXPECT_EQ(pages[4]->LinksTotalExtern, 0);
  EXPECT_EQ(pages[3]->SourcesTotalExtern, 0);
  EXPECT_EQ(pages[0]->LinkedTotal, 0u);
  EXPECT_EQ(pages[1]->LinkedTotal, 0u);  // its only linker was pages[0]
  EXPECT_EQ(pages[3]->LinkedTotal, 0u);  // its only linker was pages[2]
  EXPECT_EQ(pages[4]->LinkedTotal, 1u);  // from pages[3], untouched
}

// An Other target counts the incoming link and keeps the linker's entry, but the linker gains
// neither a total nor a list.
TEST_F(UriRelations, OtherReferencesCountOnTheTargetOnly) {
  TkxUriInfo* page = Make();
  TkxUriInfo* mail = Make();
  Link(page, mail, UriTargetClass::Other);
  EXPECT_EQ(mail->LinkedTotal, 1u);
  EXPECT_EQ(CountIn(mail->Extension->LinkedFrom, page), 1);
  EXPECT_EQ(page->LinksTotal + page->LinksTotalExtern, 0);
  EXPECT_EQ(page->Extension->LinksTo, nullptr);
}

TEST_F(UriRelations, WithoutListsOrExtensionOnlyTotalsCount) {
  TkxUriInfo* a = Make();
  TkxUriInfo* b = Make();
  // With false and no locks only the totals move: b's SourcedFrom stays null, so b cannot find a
  // again when b is cleared.
  RecordUriRelation(a, b, UriReferenceKind::Source, UriTargetClass::Internal, false, nullptr);
  EXPECT_EQ(b->SourcedTotal, 1u);
  EXPECT_EQ(a->SourcesTotal, 1);
  EXPECT_EQ(b->Extension->SourcedFrom, nullptr);

  TkxUriInfo* bare_page = Make(false);
  // The target has an extension, so the bare page is listed there; the bare page's own total
  // rises, but it has nowhere to keep its entry.
  Link(bare_page, b);
  EXPECT_EQ(b->LinkedTotal, 1u);
  EXPECT_EQ(CountIn(b->Extension->LinkedFrom, bare_page), 1);
  EXPECT_EQ(bare_page->LinksTotal, 1);

  // Clearing the bare page cannot find its entries: its totals restart, the target's
  // entry stays (nothing to find it by), and nothing crashes.
  ClearReferences(bare_page, false, nullptr);
  EXPECT_EQ(bare_page->LinksTotal, 0);
  // Clearing b: its linker without lists loses one from its (already zero) total; the
  // source relation recorded without lists is not known to b, so a keeps its count.
  ClearReferences(b, false, nullptr);
  EXPECT_EQ(bare_page->LinksTotal, 0);
  EXPECT_EQ(b->LinkedTotal, 0u);
  EXPECT_EQ(b->SourcedTotal, 0u);
  EXPECT_EQ(a->SourcesTotal, 1);
}

// Repeated redirects from one page share a single entry on the target, RedirectedTo holds one
// target, and clearing either end removes the redirect from the other end.
TEST_F(UriRelations, RedirectsAreRecordedOnceAndClearedFromBothEnds) {
  TkxUriInfo* old_page = Make();
  TkxUriInfo* new_page = Make();
  TkxUriInfo* other = Make();
  auto redirect = [&](TkxUriInfo* from, TkxUriInfo* to) {
    RecordUriRelation(from, to, UriReferenceKind::Redirect, UriTargetClass::Internal, true, &locks_);
  };
  redirect(old_page, new_page);
  redirect(old_page, new_page);
  redirect(other, new_page);
  EXPECT_EQ(new_page->RedirectedTotal, 3u);
  EXPECT_EQ(new_page->Extension->RedirectedFrom->Count(), 2);
  EXPECT_EQ(old_page->Extension->RedirectedTo, new_page);

  ClearReferences(old_page, false, &locks_);
  EXPECT_EQ(old_page->Extension->RedirectedTo, nullptr);
  // Clearing old_page removes both of its redirects, so the total goes from 3 to 2.
  EXPECT_EQ(new_page->RedirectedTotal, 2u);
  EXPECT_EQ(new_page->Extension->RedirectedFrom->IndexOfKey(old_page), -1);

  ClearReferences(new_page, false, &locks_);
  EXPECT_EQ(new_page->RedirectedTotal, 0u);
  // Clearing the target reaches other through RedirectedFrom and resets its RedirectedTo.
  EXPECT_EQ(other->Extension->RedirectedTo, nullptr);
}

// After 65537 links, the 16-bit LinksTotal and both entry counts stop at 65535, while the 32-bit
// LinkedTotal keeps counting to 65537.
TEST_F(UriRelations, CountsSaturateInsteadOfWrapping) {
  TkxUriInfo* page = Make();
  TkxUriInfo* target = Make();
  for (int i = 0; i < 65537; ++i) Link(page, target);
  EXPECT_EQ(page->LinksTotal, 65535);
  EXPECT_EQ(CountIn(page->Extension->LinksTo, target), 65535);
  EXPECT_EQ(CountIn(target->Extension->LinkedFrom, page), 65535);
  EXPECT_EQ(target->LinkedTotal, 65537u);  // 32-bit total keeps counting

  // Clearing subtracts the entry's (saturated) count and floors at zero.
  ClearReferences(page, false, &locks_);
  // 65537 minus the saturated entry count 65535 leaves 2.
  EXPECT_EQ(target->LinkedTotal, 2u);
  EXPECT_EQ(page->LinksTotal, 0);
}

TEST_F(UriRelations, ListsStaySortedByIdentityAndTrimToSize) {
  TkxUriInfo* page = Make();
  std::vector<TkxUriInfo*> targets;
  for (int i = 0; i < 40; ++i) targets.push_back(Make());
  // i*7 mod 40 reaches every index once, because 7 and 40 share no factor, so targets arrive
  // scrambled yet must come out ordered by address.
  for (int i = 39; i >= 0; --i) Link(page, targets[(i * 7) % 40]);
  const auto& list = *page->Extension->LinksTo;
  ASSERT_EQ(list.Count(), 40);
  for (int32_t i = 1; i < list.Count(); ++i) {
    EXPECT_LT(reinterpret_cast<uintptr_t>(list.RecordAt(i - 1)), reinterpret_cast<uintptr_t>(list.RecordAt(i)));
  }
  // Trimming shrinks capacity to exactly the 40 entries, and every target can still be found
  // afterwards.
  TrimRelationLists(page);
  EXPECT_EQ(list.Capacity(), 40);
  for (TkxUriInfo* t : targets) EXPECT_GE(list.IndexOfKey(t), 0);
}

}  // namespace
}  // namespace velmora
