#include "sitedata/uri_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sitedata/response_code.h"
#include "sitedata/uri_info.h"
#include "sitedata/uri_list.h"

namespace velmora {
namespace {

constexpr const char* kRoot = "http://host/";

// Paths of every node below the root in pre-order, "*" marking a placeholder record
// and "-" a node without record.
void Collect(const TkxUriNode& node, std::vector<std::string>& out) {
  for (int32_t i = 0; i < node.ChildCount(); ++i) {
    const TkxUriNode& child = *node.Child(i);
    std::string mark = child.Record == nullptr ? "-" : child.Record->ResponseCode == kResponseIndexVirtual ? "*" : "";
    out.push_back(child.GetRelativePath() + mark);
    Collect(child, out);
  }
}

std::vector<std::string> Shape(const TkxUriTree& tree) {
  std::vector<std::string> out;
  Collect(tree.Root, out);
  return out;
}

TkxUriInfo* Page(TkxUriContainer& owner, std::string_view relative, uint8_t code = 14) {
  TkxUriInfo* r = owner.CreateRecord(true);
  r->SetPath(kRoot, relative);
  r->ResponseCode = code;
  return r;
}

TEST(UriTreeInsert, PlaceholdersAreMadeAndLaterReplacedByTheRealRecord) {
  TkxUriTree tree;
  tree.RootPath = kRoot;
  TkxUriInfo* leaf = Page(tree, "a/b/c.html");
  ASSERT_EQ(tree.Root.InsertByPath("a/b/c.html", leaf, true)->Record, leaf);
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"a/*", "a/b/*", "a/b/c.html"}));
  const TkxUriNode* b = tree.Root.Child(0)->Child(0);
  EXPECT_TRUE(b->IsDirectory());
  EXPECT_FALSE(b->Child(0)->IsDirectory());
  EXPECT_EQ(b->Record->GetFullAddress(), "http://host/a/b/");
  EXPECT_EQ(b->Record->GetPathRelative(), "a/b/");
  EXPECT_EQ(b->OwnedRecord, b->Record);

  TkxUriInfo* real_b = Page(tree, "a/b/");
  EXPECT_EQ(tree.Root.InsertByPath("a/b/", real_b, true), b);  // placeholder freed (ASan)
  EXPECT_EQ(b->Record, real_b);
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"a/*", "a/b/", "a/b/c.html"}));

  // A real record is not replaced; the caller keeps the refused one.
  TkxUriInfo* again = Page(tree, "a/b/");
  EXPECT_EQ(tree.Root.InsertByPath("a/b/", again, true), nullptr);
  EXPECT_EQ(b->Record, real_b);
  delete again;
}

TEST(UriTreeInsert, SegmentsEndAtSeparatorsOrQueryCharacters) {
  TkxUriTree tree;
  std::vector<TkxUriInfo*> records;
  for (const char* path : {"d\\e.html", "f?x=/y", "g/h#k/l", "d\\"}) {
    records.push_back(Page(tree, path));
    tree.Root.InsertByPath(path, records.back(), false);
  }
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"d\\", "d\\e.html", "f?x=/y", "g/-", "g/h#k/l"}));
  for (TkxUriInfo* r : records) delete r;  // the tree did not own them
}

// Builds the internal list of a small site as the session leaves it.
class UriTreeSite : public ::testing::Test {
 protected:
  void SetUp() override {
    list_.RootPath = kRoot;
    list_.OwnsRecords = true;
    list_.IdCounter = 100;
    Add("", 14);
    Add("index.html", 14);
    Add("img/logo.gif", 33);  // 404
    Add("img/", 14);
    Add("docs/a.html", 14);
    Add("docs/b.html", 14);
    Add("docs/old.gif", 33);
    Add("docs/deep/x.html", 14);
    list_.SetCompareMode(kUriCompareStructure);
    list_.SetSorted(true);
  }
  void Add(const char* relative, uint8_t code) {
    TkxUriInfo* r = Page(list_, relative, code);
    if (std::string_view(relative).ends_with(".html")) r->CrawlState |= kCrawlStatePageLike;
    list_.Add(r);
  }
  // Hands the records over to `tree`, as the end of a scan does.
  void BuildOwningTree(TkxUriTree& tree) {
    list_.OwnsRecords = false;
    ListToTree(list_, tree, true, nullptr, true);
  }
  TkxUriList list_;
};

TEST_F(UriTreeSite, ListToTreeByPathAndBackKeepsEveryRecordInOrder) {
  std::vector<std::pair<int32_t, int32_t>> progress;
  TkxUriTree tree;
  list_.OwnsRecords = false;
  ListToTree(
      list_, tree, true, [&](int32_t a, int32_t b) { progress.emplace_back(a, b); }, true);
  EXPECT_TRUE(tree.RootHasRecord);
  EXPECT_EQ(tree.Root.Record, list_.Record(0));
  EXPECT_EQ(tree.Root.GetName(), kRoot);
  EXPECT_EQ(tree.RecordCount, 8u);
  EXPECT_EQ(tree.IdCounter, list_.IdCounter + 2);  // the two placeholders continue the IDs
  EXPECT_EQ(tree.Root.Child(1)->Record->ID, list_.IdCounter + 1);
  EXPECT_EQ(Shape(tree), (std::vector<std::string>{"index.html", "docs/*", "docs/a.html", "docs/b.html", "docs/old.gif",
                                                   "docs/deep/*", "docs/deep/x.html", "img/", "img/logo.gif"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), std::make_pair(0, 0));
  EXPECT_EQ(progress[progress.size() - 2], std::make_pair(100, 100));

  TkxUriList back;
  TreeToList(tree, back);
  EXPECT_EQ(back.RootPath, kRoot);
  EXPECT_EQ(back.IdCounter, tree.IdCounter);
  // Every list record comes back once, plus the two placeholders the tree made.
  ASSERT_EQ(back.Count(), 10);
  std::vector<std::string> order;
  for (int32_t i = 0; i < back.Count(); ++i) order.emplace_back(back.Record(i)->GetPathRelative());
  EXPECT_EQ(order, (std::vector<std::string>{"", "index.html", "docs/", "docs/a.html", "docs/b.html", "docs/old.gif",
                                             "docs/deep/", "docs/deep/x.html", "img/", "img/logo.gif"}));
  for (int32_t i = 0; i < list_.Count(); ++i) {
    bool found = false;
    for (int32_t j = 0; j < back.Count(); ++j) found |= back.Record(j) == list_.Record(i);
    EXPECT_TRUE(found) << list_.Record(i)->GetPathRelative();
  }

  // The list takes the records over; building again from it gives the same tree.
  tree.ReleaseOwnership(false);
  back.OwnsRecords = true;
  back.SetCompareMode(kUriCompareStructure);
  back.SetSorted(true);
  TkxUriTree again;
  ListToTree(back, again, true, nullptr, false);
  EXPECT_EQ(Shape(again), Shape(tree));
  EXPECT_EQ(again.Root.OwnedRecord, nullptr);
}

TEST(UriTreeLarge, AFolderOfThousandsIsBuiltAsOneOfAFewIs) {
  // Past a thousand children ListToTree finds a folder's children through an index.
  TkxUriList list;
  list.RootPath = kRoot;
  list.OwnsRecords = false;
  std::vector<std::unique_ptr<TkxUriInfo>> records;
  const auto add = [&](const std::string& relative) {
    records.push_back(std::make_unique<TkxUriInfo>());
    records.back()->SetPath(kRoot, relative);
    records.back()->ResponseCode = 14;
    list.Add(records.back().get());
  };
  // In this order, not sorted: "d/" and "e/" are met again after thousands of later
  // siblings, "e/" first after the folder was indexed.
  add("big/d/a.html");
  for (int i = 0; i < 3000; ++i) {
    add("big/p" + std::to_string(i) + ".html");
    if (i == 2000) add("big/e/a.html");
  }
  add("big/d/b.html");
  add("big/e/b.html");
  add("big/p17.html/y.html");
  add("big/");
  add("small/a.html");

  TkxUriTree built;
  ListToTree(list, built, true, nullptr, false);
  TkxUriTree one_by_one;
  for (int32_t i = 0; i < list.Count(); ++i) {
    one_by_one.Root.InsertByPath(list.Record(i)->GetPathRelative(), list.Record(i), false);
  }
  const std::vector<std::string> shape = Shape(built);
  EXPECT_EQ(shape, Shape(one_by_one));
  EXPECT_EQ(shape.size(), 3011u);
  EXPECT_EQ(built.Root.Child(0)->ChildCount(), 3003);
  EXPECT_EQ(built.Root.Child(0)->Child(0)->ChildCount(), 2);
  EXPECT_EQ(built.Root.Child(0)->Child(2002)->ChildCount(), 2);
}

TEST_F(UriTreeSite, FlatTreeHoldsOneChildPerRecordByAddress) {
  list_.RootPath = "http://elsewhere/";  // no record is the root's
  TkxUriTree tree;
  list_.OwnsRecords = false;
  ListToTree(list_, tree, false, nullptr, true);
  EXPECT_TRUE(tree.RootHasRecord);
  EXPECT_FALSE(tree.Root.IsDirectory());
  EXPECT_EQ(tree.Root.Record, nullptr);
  // The site root's record is not the list's root here, so it is a child like the rest.
  ASSERT_EQ(tree.Root.ChildCount(), 8);
  EXPECT_EQ(tree.Root.Child(1)->GetName(), "http://host/index.html");
}

TEST_F(UriTreeSite, SummaryCountsSubtreesAndBreaksThemDown) {
  TkxUriTree tree;
  BuildOwningTree(tree);
  tree.ComputeSummary(&tree.Root, true);

  const TkxUriNode* docs = tree.Root.Child(1);
  ASSERT_EQ(docs->GetName(), "docs/");
  EXPECT_EQ(docs->Record->SummaryFoundAll, 6u);       // itself, 3 files, deep/ and its page
  EXPECT_EQ(tree.Root.Record->SummaryFoundAll, 10u);  // every record of the tree

  struct Row {
    const char* key;
    uint32_t count;
    uint8_t flags;
  };
  // The docs directory: its own placeholder row, two pages, one missing image, and the
  // deep/ subtree merged in.
  const Row rows[] = {{"False.gif404", 1, 0}, {"False.html200", 3, 2}, {"True0", 2, 1}};
  const TkxUriInfo_Summary_List& summary = *docs->Record->Extension->Summary;
  ASSERT_EQ(summary.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].key);
    EXPECT_EQ(summary.Key(i), rows[i].key);
    EXPECT_EQ(summary.Item(i).Count, rows[i].count);
    EXPECT_EQ(summary.Item(i).Flags, rows[i].flags);
  }
  EXPECT_EQ(summary.Item(0).Extension, ".gif");
  EXPECT_EQ(summary.Item(0).ResponseCodeIndex, 33);

  // A second run starts afresh instead of adding up.
  tree.ComputeSummary(&tree.Root, true);
  EXPECT_EQ(docs->Record->SummaryFoundAll, 6u);
  EXPECT_EQ(summary.Item(1).Count, 3u);
}

TEST_F(UriTreeSite, NodeOrderMovesAndDeletion) {
  TkxUriTree tree;
  BuildOwningTree(tree);
  TkxUriNode* index = tree.Root.Child(0);
  TkxUriNode* docs = tree.Root.Child(1);
  TkxUriNode* deep_x = docs->Child(3)->Child(0);
  TkxUriNode* img = tree.Root.Child(2);
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(index, deep_x), 1);
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(img, deep_x), -1);
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(docs, deep_x), 1);  // ancestor first
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(deep_x, docs), -1);
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(docs, docs), 0);
  EXPECT_EQ(deep_x->Depth(), 3);
  EXPECT_EQ(img->Index(), 2);
  EXPECT_EQ(tree.Root.Index(), -1);

  img->MoveUp();
  EXPECT_EQ(img->Index(), 1);
  EXPECT_EQ(TkxUriTree::CompareNodeOrder(img, deep_x), 1);
  img->MoveDown();
  img->MoveDown();  // already last: nothing happens
  EXPECT_EQ(img->Index(), 2);
  index->MoveUp();  // already first
  EXPECT_EQ(index->Index(), 0);
  TkxUriNode* inserted = tree.Root.InsertChild(1, "new.ext", nullptr, false, false);
  EXPECT_EQ(inserted->Index(), 1);
  EXPECT_EQ(docs->Index(), 2);
  EXPECT_EQ(inserted->GetFullAddress(), tree.Root.GetRootPath() + "new.ext");
  tree.Root.DeleteChild(1);

  docs->Child(0)->SetMarkedForDeletion(true);  // docs/a.html
  docs->Child(3)->SetMarkedForDeletion(true);  // docs/deep/ with its page
  tree.Root.DeleteMarked();                    // owned records freed (ASan)
  EXPECT_EQ(Shape(tree),
            (std::vector<std::string>{"index.html", "docs/*", "docs/b.html", "docs/old.gif", "img/", "img/logo.gif"}));
}

TEST_F(UriTreeSite, RenamedSegmentUpdatesTheAddressesBelow) {
  TkxUriTree tree;
  BuildOwningTree(tree);
  TkxUriNode* docs = tree.Root.Child(1);
  docs->SetName("manuals/");
  docs->UpdateRecordPaths();
  EXPECT_EQ(docs->Record->GetFullAddress(), "http://host/manuals/");
  EXPECT_EQ(docs->Child(3)->Child(0)->Record->GetPathRelative(), "manuals/deep/x.html");
  EXPECT_EQ(docs->Child(3)->Child(0)->Record->GetPathRoot(), kRoot);
  EXPECT_EQ(docs->Child(3)->Child(0)->GetFullAddress(), "http://host/manuals/deep/x.html");
}

TEST_F(UriTreeSite, ReleaseOwnershipLeavesRootPlaceholderWithTheTree) {
  list_.OwnsRecords = false;
  delete list_.Record(0);  // no record for the site root: the tree makes one
  list_.PathIndex.Delete(0);
  TkxUriInfo* root_record = nullptr;
  {
    TkxUriTree tree;
    ListToTree(list_, tree, true, nullptr, true);
    ASSERT_NE(tree.Root.Record, nullptr);
    root_record = tree.Root.Record;
    EXPECT_EQ(tree.Root.OwnedRecord, root_record);
    EXPECT_TRUE(tree.RootHasRecord);  // the list was not empty
    tree.ReleaseOwnership(false);
    // RootHasRecord: the root's record goes to the list too.
    EXPECT_EQ(tree.Root.OwnedRecord, nullptr);
    EXPECT_EQ(tree.Root.Child(0)->OwnedRecord, nullptr);
    TkxUriList session;
    TreeToList(tree, session);
    EXPECT_EQ(session.Record(0), root_record);
    EXPECT_EQ(session.Count(), 10);  // 7 list records, 2 placeholders, the root's
    session.OwnsRecords = true;      // frees them all; the tree frees none (ASan)
  }
}

}  // namespace
}  // namespace velmora
