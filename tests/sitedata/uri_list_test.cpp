/*
 * Checks TkxUriList, whose PathIndex compare mode sets both the sort key and the lookup. The modes
 * are whole address bytewise, relative part, directory-listing structure, or an external mode
 * searched linearly when unsorted. Records come from CreateRecord and join through Add. Further
 * tests cover StructureCompare alone, arrival order with hashed lookup, link totals from recorded
 * relations, the ID index built from PathIndex, and TkxUriContainerBox merging lists into a
 * combined list that shares the records without owning them.
 */
#include "sitedata/uri_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sitedata/uri_container_box.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list_compare.h"
#include "sitedata/uri_relation_record.h"

namespace velmora {
namespace {

// Reduces a compare result to -1, 0 or 1, because the tests check only its sign.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

// Structure order lists the files directly in a directory first, then each subdirectory followed
// by its content. The input is shuffled with a fixed seed, so the result cannot come from
// insertion order.
TEST(UriStructureCompare, OrdersADirectoryListing) {
  const std::vector<std::string> expected = {"x.html", "a/", "a/z.html", "a/b/", "a/b/c.html"};
  TkxUriList list;
  list.OwnsRecords = true;
  std::vector<std::string> shuffled = expected;
  std::mt19937 rng(7);
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (const std::string& path : shuffled) {
    TkxUriInfo* r = list.CreateRecord(false);
    r->SetPath("http://host/", path);
    list.Add(r);
  }
  list.SetCompareMode(kUriCompareStructure);
  list.SetSorted(true);
  std::vector<std::string> got;
  for (int32_t i = 0; i < list.Count(); ++i) got.emplace_back(list.Record(i)->GetPathRelative());
  EXPECT_EQ(got, expected);
}

TEST(UriStructureCompare, SortingByKeysEndsInTheOrderOfSortingRecords) {
  // Names equal without regard to case tie in directory order; they must end where the
  // list's own sort leaves them, as data files were always written that way.
  TkxUriList list;
  list.OwnsRecords = true;
  std::mt19937 rng(11);
  const char* names[] = {"a.html", "A.html", "b/", "B/", "b/x.html", "B/X.html", "b/y.html", "c"};
  // Every seventh record sits at the top level and the rest under "d/", so ties occur both with
  // and without a directory part.
  for (int i = 0; i < 3000; ++i) {
    TkxUriInfo* r = list.CreateRecord(false);
    r->SetPath("http://host/", std::string(i % 7 == 0 ? "" : "d/") + names[rng() % std::size(names)]);
    list.Add(r);
  }
  for (const uint8_t mode : {kUriCompareStructure, kUriCompareRelative}) {
    SCOPED_TRACE(static_cast<int>(mode));
    TkxUriListInternal_Path by_records;
    by_records.CompareMode = mode;
    for (int32_t i = 0; i < list.Count(); ++i) by_records.Add(list.Record(i));
    // The qualified call uses TkxList's own Sort, which gives the reference order. PathIndex.Sort
    // must then produce the same record at every position.
    by_records.TkxList::Sort();
    list.PathIndex.CompareMode = mode;
    list.PathIndex.Sort();
    for (int32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(list.Record(i), by_records.Record(i)) << i;
  }
}

// Each pair is checked both ways, so swapping the arguments must flip the sign, and equal pairs
// must give 0 both ways.
TEST(UriStructureCompare, PairTable) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "ab", -1},
      {"", "a", -1},
      {"x.html", "a/", -1},     // no directory part first
      {"B.html", "a.html", 1},  // names without regard to case
      {"A.html", "a.html", 0},
      {"a.html", "a.htm", 1},    // equal prefix: shorter first
      {"a/", "a/z.html", -1},    // the directory itself first
      {"a/z.html", "a/b/", -1},  // files before subdirectories
      {"a/b/", "a/b/c.html", -1},
      {"a\\b\\c.html", "a/b/c.html", 0},  // backslash reads as "/"
      {"a/x?p=/q/r", "a/y", -1},          // slashes in a query do not count
      {"s?p=1/2", "a/b", -1},             // ... so this one has no directory part
      {"ab/x", "a/y", 1},                 // directories compare first
      {"a/b/x", "a/c", 1},                // deeper directory after the shallower one
      {"A/B/x.html", "a/b/y.html", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(StructureCompare(c.a, c.b)), c.expected);
    EXPECT_EQ(Sign(StructureCompare(c.b, c.a)), -c.expected);
  }
}

// Fixture with four records over two roots, added in an order that matches none of the compare
// modes. The list owns the records.
class UriListModes : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.OwnsRecords = true;
    // Two roots so that address order and relative order differ.
    Add("http://b.example/", "a.html");
    Add("http://a.example/", "c.html");
    Add("http://a.example/", "b/");
    Add("http://b.example/", "");
  }
  void Add(const char* root, const char* relative) {
    TkxUriInfo* r = list_.CreateRecord(false);
    r->SetPath(root, relative);
    list_.Add(r);
  }
  std::vector<std::string> Addresses() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list_.Count(); ++i) out.emplace_back(list_.Record(i)->GetFullAddress());
    return out;
  }
  TkxUriList list_;
};

// In relative mode the order is "", "a.html", "b/", "c.html", regardless of root.
TEST_F(UriListModes, ModesOrderByTheirKeyAndLookUpByIt) {
  list_.SetSorted(true);  // mode 0: whole address, bytewise
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://a.example/b/", "http://a.example/c.html",
                                                   "http://b.example/", "http://b.example/a.html"}));
  EXPECT_EQ(list_.PathIndex.IndexOfKey("http://b.example/"), 2);

  list_.SetCompareMode(kUriCompareRelative);  // relative part; empty first
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://b.example/", "http://b.example/a.html",
                                                   "http://a.example/b/", "http://a.example/c.html"}));
  EXPECT_EQ(list_.PathIndex.IndexOfKey("b/"), 2);
  EXPECT_EQ(list_.PathIndex.IndexOfKey("B/"), -1);  // bytewise: case counts
  EXPECT_EQ(list_.PathIndex.FindRecord("c.html")->GetFullAddress(), "http://a.example/c.html");

  // Sorted insertion keeps the order.
  Add("http://a.example/", "b.html");
  // "b.html" sorts between "a.html" and "b/" because '.' is below '/', so it lands at index 2.
  EXPECT_EQ(list_.PathIndex.IndexOfKey("b.html"), 2);

  list_.SetCompareMode(kUriCompareStructure);  // files before directories
  // In structure mode the directory "b/" follows every file, so it is the last of the five
  // records.
  EXPECT_EQ(list_.Record(list_.Count() - 1)->GetPathRelative(), "b/");
}

// This mode is not sorted here, so records stay in insertion order: index 1 is the second record
// added.
TEST_F(UriListModes, UnsortedIndexSearchesLinearly) {
  list_.SetCompareMode(kUriCompareAddressExtern);
  EXPECT_EQ(list_.PathIndex.IndexOfKey("http://a.example/c.html"), 1);
  EXPECT_EQ(list_.PathIndex.IndexOfKey("http://nowhere/"), -1);
}

// With arrival order on, records keep their insertion positions. FindRecord must still return the
// same record as the linear search of the unsorted PathIndex.
TEST_F(UriListModes, ArrivalOrderFindsAsTheSortedListAndSortsWhenSwitchedOff) {
  list_.SetCompareMode(kUriCompareRelative);
  list_.SetSorted(true);
  list_.SetArrivalOrder(true);
  // Enough records to grow the hash several times, and one key that comes twice.
  std::vector<std::string> relatives;
  for (int i = 0; i < 5000; ++i) relatives.push_back("d" + std::to_string(i % 37) + "/p" + std::to_string(i));
  relatives.push_back(relatives[5]);
  for (const std::string& relative : relatives) Add("http://a.example/", relative.c_str());
  // The four fixture records come first, so relatives[0] is at index 4.
  EXPECT_EQ(list_.Record(4)->GetPathRelative(), relatives[0]) << "records stay in arrival order";

  // The unsorted index searches linearly: the first record of a key in arrival order.
  const auto finds_as_the_index = [&](const std::string& key) {
    SCOPED_TRACE(key);
    EXPECT_EQ(list_.FindRecord(key), list_.PathIndex.FindRecord(key));
  };
  for (const std::string& key : {std::string("b/"), std::string(""), relatives[1234], relatives[4999], relatives[5],
                                 std::string("d1/"), std::string("B/"), std::string("d3/p4")}) {
    finds_as_the_index(key);
  }
  // The copy of relatives[5] was added last, yet the first occurrence at 4 + 5 is the one found.
  EXPECT_EQ(list_.FindRecord(relatives[5]), list_.Record(4 + 5));
  EXPECT_EQ(list_.FindRecord("d3/p4"), nullptr);

  // A new compare mode changes the keys searched by.
  list_.SetCompareMode(kUriCompareAddressExtern);
  for (const std::string& key : {relatives[7], "http://a.example/" + relatives[7], std::string("http://b.example/")}) {
    finds_as_the_index(key);
  }
  EXPECT_EQ(list_.FindRecord("http://a.example/" + relatives[7]), list_.Record(4 + 7));

  list_.SetCompareMode(kUriCompareRelative);
  // Turning arrival order off sorts the records again by the current mode.
  list_.SetArrivalOrder(false);
  ASSERT_TRUE(list_.PathIndex.Sorted());
  for (int32_t i = 1; i < list_.Count(); ++i) {
    ASSERT_LE(list_.Record(i - 1)->GetPathRelative(), list_.Record(i)->GetPathRelative());
  }
  EXPECT_EQ(list_.FindRecord("c.html")->GetFullAddress(), "http://a.example/c.html");
}

// Four records, each with an Extension so relations can be recorded. The 99s would survive if
// ComputeTotals only added to old totals.
TEST(UriListTotals, LinkTotals) {
  TkxUriList list;
  list.OwnsRecords = true;
  std::vector<TkxUriInfo*> r;
  for (int i = 0; i < 4; ++i) {
    r.push_back(list.CreateRecord(true));
    list.Add(r.back());
  }
  list.AllPagesTo = list.MaxRefersTo = 99;  // recomputed from scratch
  list.ComputeTotals();
  EXPECT_EQ(list.AllPagesTo, 0u);
  EXPECT_EQ(list.MinPagesTo, 0u);
  EXPECT_EQ(list.MaxPagesTo, 0u);
  EXPECT_EQ(list.MaxRefersTo, 0u);

  auto link = [](TkxUriInfo* a, TkxUriInfo* b) {
    RecordUriRelation(a, b, UriReferenceKind::Link, UriTargetClass::Internal, true, nullptr);
  };
  // The links are r0→r1 twice, r2→r1 and r1→r2. Pages count distinct linking records: r1 has two
  // and r2 one, for a total of 3. References count every link: r1 has 3 and r2 1, for a total of
  // 4.
  link(r[0], r[1]);
  link(r[0], r[1]);
  link(r[2], r[1]);
  link(r[1], r[2]);
  list.ComputeTotals();
  EXPECT_EQ(list.AllPagesTo, 3u);  // r1 has 2 linking pages, r2 one
  EXPECT_EQ(list.MinPagesTo, 1u);
  EXPECT_EQ(list.MaxPagesTo, 2u);
  EXPECT_EQ(list.AllRefersTo, 4u);
  EXPECT_EQ(list.MinRefersTo, 0u);
  EXPECT_EQ(list.MaxRefersTo, 3u);
}

// BuildIdIndex fills the ID index from PathIndex's records. When PathIndex is sorted, the ID index
// is sorted by ID (1, 2, 3) even though the path order is a, b, c with IDs 2, 3, 1.
TEST(UriListIndexes, IdIndexFollowsThePathIndexSortedState) {
  TkxUriList list;
  list.OwnsRecords = true;
  for (const char* path : {"c", "a", "b"}) {
    TkxUriInfo* rec = list.CreateRecord(false);  // IDs 1, 2, 3
    rec->SetPath("r/", path);
    list.Add(rec);
  }
  list.SetCompareMode(kUriCompareRelative);
  list.SetSorted(true);  // a(2) b(3) c(1)
  TkxUriListInternal_ID ids;
  BuildIdIndex(list.PathIndex, ids);
  ASSERT_EQ(ids.Count(), 3);
  EXPECT_TRUE(ids.Sorted());
  EXPECT_EQ(ids.Record(0)->ID, 1u);
  EXPECT_EQ(ids.Record(2)->ID, 3u);
  EXPECT_EQ(ids.FindById(2)->GetPathRelative(), "a");
  EXPECT_EQ(ids.FindById(9), nullptr);

  // Unsorted, the ID index is not sorted, and FindById still finds ID 1, the record "c".
  list.SetSorted(false);
  BuildIdIndex(list.PathIndex, ids);
  EXPECT_FALSE(ids.Sorted());
  EXPECT_EQ(ids.FindById(1)->GetPathRelative(), "c");
}

TEST(UriListMerge, CombinedListSharesTheRecords) {
  TkxUriList internal;
  TkxUriList external;
  internal.OwnsRecords = external.OwnsRecords = true;
  internal.RootPath = "http://site/";
  external.DataExSres = false;
  for (const char* a : {"http://site/b", "http://site/a"}) {
    TkxUriInfo* r = internal.CreateRecord(false);
    r->SetPath("", a);
    internal.Add(r);
  }
  TkxUriInfo* ext = external.CreateRecord(false);
  ext->SetPath("", "http://other/");
  external.Add(ext);

  TkxUriContainerBox box;
  box.LastScanUpdate = 45000.5;
  TkxUriList& combined = box.MergeLists({&internal, &external});
  EXPECT_EQ(combined.Count(), 3);
  EXPECT_FALSE(combined.OwnsRecords);
  EXPECT_TRUE(combined.RootPath.empty());
  EXPECT_TRUE(combined.DataExRefs);
  EXPECT_FALSE(combined.DataExSres);
  EXPECT_TRUE(combined.PathIndex.Sorted());
  EXPECT_EQ(combined.Record(0)->GetFullAddress(), "http://other/");
  // Both indexes return the same record object, so the records are shared rather than copied.
  EXPECT_EQ(combined.PathIndex.FindRecord("http://site/a"), internal.PathIndex.FindRecord("http://site/a"));

  // Copying the box copies LastScanUpdate but not the combined list.
  TkxUriContainerBox copy(box);
  EXPECT_EQ(copy.LastScanUpdate, 45000.5);
  EXPECT_EQ(copy.CombinedList, nullptr);
  // Freeing the combined list leaves the source lists and their records in place.
  box.FreeCombinedList();  // the records stay with their lists (ASan checks both ways)
  EXPECT_EQ(internal.Count(), 2);
}

}  // namespace
}  // namespace velmora
