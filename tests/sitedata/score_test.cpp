/*
 * Checks importance scoring over linked records and the change-frequency score built on it. Site
 * builds a list that owns its records and a container box. Page adds records, and Link records
 * internal or external link relations between them. ComputeImportance sets each record's
 * ImportanceScore, then ImportanceScoreScaled as log2(score + 1) times the box's
 * ImportanceScaleFactor, a factor chosen so the best record scores 10. The change-frequency
 * functions multiply the scaled score by factors for age and revisit interval, held to 10.
 */
#include "sitedata/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "sitedata/response_code.h"
#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {
namespace {

// A combined list over records it owns.
class Site {
 public:
  Site() { list.OwnsRecords = true; }

  TkxUriInfo* Page(const char* address) {
    TkxUriInfo* r = list.CreateRecord(true);
    r->SetAddress(address, 1);
    list.Add(r);
    return r;
  }
  void Link(TkxUriInfo* from, TkxUriInfo* to, int times = 1, UriTargetClass kind = UriTargetClass::Internal) {
    // Each call records one relation, so times above 1 gives repeated links between the same pair,
    // which the reduce option weighs differently.
    for (int i = 0; i < times; ++i) RecordUriRelation(from, to, UriReferenceKind::Link, kind, true, nullptr);
  }

  TkxUriList list;
  TkxUriContainerBox box;
};

TEST(ImportanceTest, SiteWithoutLinksScoresNothing) {
  Site site;
  TkxUriInfo* a = site.Page("http://h/a");
  TkxUriInfo* b = site.Page("http://h/b");
  ComputeImportance(site.box, site.list, true, true);
  // With no links the scale factor stays 0 and every score stays 0.
  EXPECT_EQ(site.box.ImportanceScaleFactor, 0.0);
  for (TkxUriInfo* r : {a, b}) {
    EXPECT_EQ(r->ImportanceScore, 0.0f);
    EXPECT_EQ(r->ImportanceScoreScaled, 0.0f);
  }
}

// A links twice to B and once to an external address; B links once to A.
TEST(ImportanceTest, RepeatedLinksWithAndWithoutReduce) {
  for (const bool reduce : {true, false}) {
    SCOPED_TRACE(reduce);
    Site site;
    TkxUriInfo* a = site.Page("http://h/a");
    TkxUriInfo* b = site.Page("http://h/b");
    TkxUriInfo* x = site.Page("http://x/");
    site.Link(a, b, 2);
    site.Link(a, x, 1, UriTargetClass::External);
    site.Link(b, a);
    ComputeImportance(site.box, site.list, true, reduce);
    // A has one incoming link and three outgoing ones, two of them to B. Without reduce, B gets 1
    // × 2/3 = 0.6667. With reduce, the weight ReducedLinkWeight(2) = 1.6124 is still divided by 3,
    // giving 0.5375. X gets 1/3 either way.
    EXPECT_NEAR(b->ImportanceScore, reduce ? 0.5375 : 0.6667, 1e-4);
    // A gets B's two incoming links over B's single outgoing one.
    EXPECT_FLOAT_EQ(a->ImportanceScore, 2.0f);
    EXPECT_NEAR(x->ImportanceScore, 1.0 / 3, 1e-6);
    // The best record gets exactly 10.
    EXPECT_FLOAT_EQ(a->ImportanceScoreScaled, 10.0f);
    // The best score is A's 2, and log2(2 + 1) × 10 / log2(3) = 10.
    EXPECT_NEAR(site.box.ImportanceScaleFactor, 10.0 / std::log2(3.0), 1e-5);
    EXPECT_NEAR(b->ImportanceScoreScaled, std::log2(b->ImportanceScore + 1.0) * 10.0 / std::log2(3.0), 1e-4);
  }
}

TEST(ImportanceTest, ReducedWeights) {
  // Repeated links weigh less than their count: 2 links give 1.6124 and 3 give 1.9973.
  EXPECT_DOUBLE_EQ(static_cast<double>(ReducedLinkWeight(1)), 1.0);
  EXPECT_NEAR(static_cast<double>(ReducedLinkWeight(2)), 1.6124, 1e-4);
  EXPECT_NEAR(static_cast<double>(ReducedLinkWeight(3)), 1.9973, 1e-4);
}

TEST(ImportanceTest, RedirectPassesItsShareToTheTarget) {
  Site site;
  TkxUriInfo* home = site.Page("http://h/");
  TkxUriInfo* old_page = site.Page("http://h/old");
  TkxUriInfo* new_page = site.Page("http://h/new");
  site.Link(old_page, home);  // gives home one incoming link to hand on
  site.Link(home, old_page);
  RecordUriRelation(old_page, new_page, UriReferenceKind::Redirect, UriTargetClass::Internal, true, nullptr);
  old_page->ResponseCode = ResponseCodeToIndex(301);
  // Recording a redirect relation fills the source's Extension->RedirectedTo.
  ASSERT_EQ(old_page->Extension->RedirectedTo, new_page);
  ComputeImportance(site.box, site.list, true, false);
  // Home has one incoming link and sends its only link to old_page. Because old_page answered 301,
  // its score is 0 and that 1 goes to new_page.
  EXPECT_EQ(old_page->ImportanceScore, 0.0f);
  EXPECT_FLOAT_EQ(new_page->ImportanceScore, 1.0f);
}

TEST(ImportanceTest, SelfLinksCountOnlyWithoutNoSelf) {
  for (const bool no_self : {true, false}) {
    Site site;
    TkxUriInfo* a = site.Page("http://h/a");
    TkxUriInfo* b = site.Page("http://h/b");
    site.Link(b, a);
    site.Link(a, a);
    ComputeImportance(site.box, site.list, no_self, false);
    // A: one outgoing link, LinkedTotal 2 (from B and itself).
    EXPECT_FLOAT_EQ(a->ImportanceScore, no_self ? 0.0f : 2.0f) << no_self;
  }
}

TEST(ImportanceTest, WithoutRelationListsTheIncomingTotalCounts) {
  Site site;
  TkxUriInfo* a = site.Page("http://h/a");
  a->LinkedTotal = 7;
  // With DataExRefs false there are no relation lists, so the score is LinkedTotal itself.
  site.list.DataExRefs = false;
  ComputeImportance(site.box, site.list, true, true);
  EXPECT_FLOAT_EQ(a->ImportanceScore, 7.0f);
  EXPECT_FLOAT_EQ(a->ImportanceScoreScaled, 10.0f);
  EXPECT_NEAR(site.box.ImportanceScaleFactor, 10.0 / 3.0, 1e-6);  // log2(8) = 3
  a->ImportanceScore = 1;
  // Rescaling reuses the stored factor: log2(1 + 1) × 10/3 = 3.333.
  RescaleImportance(site.box, *a);
  EXPECT_NEAR(a->ImportanceScoreScaled, 10.0 / 3.0, 1e-5);
}

TEST(ChangeFrequencyTest, AgeAndRevisitFactors) {
  struct Case {
    float importance;
    double days_before_scan;  // 0: LastModified not set
    uint16_t revisit_minutes;
    float expected;
  };
  const Case cases[] = {
      {10, 0.25, 60, 10},              // 10 x 1.15 x 1.3, held to 10
      {5, 100, 45 * 24 * 60, 4.275f},  // 5 x 0.95 x 0.9
      {4, -3, 0, 4 * 1.15f},           // modified after the scan started
      {4, 5, 3 * 24 * 60, 4 * 1.1f * 1.2f},
      {4, 10, 10 * 24 * 60, 4 * 1.05f * 1.1f},
      {4, 20, 20 * 24 * 60, 4},
      {4, 0, 0, 4},
      {-1, 0, 0, 0},  // no importance
  };
  TkxUriContainerBox box;
  box.LastScanUpdate = 46000.5;
  for (const Case& c : cases) {
    TkxUriInfo r;
    r.ImportanceScoreScaled = c.importance;
    // A zero LastModified is what marks "not set".
    r.LastModified = c.days_before_scan == 0 ? 0 : box.LastScanUpdate - c.days_before_scan;
    r.RevisitAfterMins = c.revisit_minutes;
    ComputeChangeFrequency(box, r);
    EXPECT_NEAR(r.ChangeFreqScoreScaled, c.expected, 1e-5) << c.importance << " " << c.days_before_scan;
  }
}

TEST(ChangeFrequencyTest, AllRecordsOfTheList) {
  Site site;
  TkxUriInfo* a = site.Page("http://h/a");
  TkxUriInfo* b = site.Page("http://h/b");
  a->ImportanceScoreScaled = 2;
  b->ImportanceScoreScaled = 3;
  b->RevisitAfterMins = 60;
  // A has neither LastModified nor a revisit interval, so it keeps 2. B's 60 minutes multiply 3 by
  // 1.3.
  ComputeChangeFrequencyAll(site.box, site.list);
  EXPECT_FLOAT_EQ(a->ChangeFreqScoreScaled, 2.0f);
  EXPECT_FLOAT_EQ(b->ChangeFreqScoreScaled, 3.0f * 1.3f);
}

}  // namespace
}  // namespace velmora
