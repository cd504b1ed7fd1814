// TkxList, TkxListVirtual and TkxStackCore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "foundation/kx_errors.h"
#include "foundation/list.h"
#include "foundation/list_virtual.h"
#include "foundation/stack_core.h"

namespace velmora {
namespace {

// Items are small numbers dressed as references; only their values are compared.
void* Ref(uintptr_t value) {
  // Ref and Val are exact inverses, so an item's number comes back unchanged. The tests only
  // compare these pointers as numbers and never read through them.
  return reinterpret_cast<void*>(value);
}
uintptr_t Val(const void* item) {
  return reinterpret_cast<uintptr_t>(item);
}

// Copies the items in index order into a vector so a whole list can be checked with one EXPECT_EQ.
// An empty list gives an empty vector.
std::vector<uintptr_t> Values(const TkxList& list) {
  std::vector<uintptr_t> values;
  for (int32_t i = 0; i < list.Count(); ++i) values.push_back(Val(list.Item(i)));
  return values;
}

// Keys are numbers compared with the items' values.
class NumberList : public TkxList {
 public:
  // Delegates to CompareItems, so FindKey must agree with FindItem, which the bisection table
  // checks key by key.
  int CompareItemKey(const void* item, const void* key) const override { return CompareItems(item, key); }
  // Three-way comparison of the item's value with the number. For example, item 20 against 25
  // gives -1, and against 20 gives 0.
  int CompareItemInt(const void* item, int64_t number) const override {
    const auto value = static_cast<int64_t>(Val(item));
    return value < number ? -1 : (value > number ? 1 : 0);
  }
};

// Each pair gives the capacity before and after one Grow. Both list kinds must give the same
// result: 0 grows to 4, 4 and 8 step by 4, 9 through 65 step by 16, and 400 steps by 100. The
// virtual list uses 12-byte entries.
TEST(TkxList, GrowSteps) {
  const struct {
    int32_t from;
    int32_t to;
  } cases[] = {{0, 4}, {4, 8}, {8, 12}, {9, 25}, {64, 80}, {65, 81}, {400, 500}};
  for (const auto& c : cases) {
    TkxList list;
    list.SetCapacity(c.from);
    list.Grow();
    EXPECT_EQ(list.Capacity(), c.to) << c.from;
    TkxListVirtual entries(12);
    entries.SetCapacity(c.from);
    entries.Grow();
    EXPECT_EQ(entries.Capacity(), c.to) << c.from;
  }
}

// A capacity is recorded only when it changes. Thirty appends pass 4, 8 and 12, then step by 16 to
// 28 and 44, as the GrowSteps table predicts.
TEST(TkxList, AppendGrowsByTheRule) {
  TkxList list;
  std::vector<int32_t> capacities;
  for (uintptr_t i = 0; i < 30; ++i) {
    list.Add(Ref(i));
    if (capacities.empty() || capacities.back() != list.Capacity()) {
      capacities.push_back(list.Capacity());
    }
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44}));
  EXPECT_EQ(list.Count(), 30);
  EXPECT_EQ(Val(list.Item(29)), 29u);
}

// On a miss, the index reports where the key would be inserted. For example, 15 lies between 10
// and 20, so it gives 1; 35 lies past the end, so it gives 3, the count. An empty list gives 0.
TEST(TkxList, BisectionReportsTheInsertionIndex) {
  NumberList list;
  int32_t index = -1;
  EXPECT_FALSE(list.FindItem(Ref(5), index));
  EXPECT_EQ(index, 0) << "empty list";
  // The values are appended already in ascending order, so the lookups search an ordered list.
  for (uintptr_t v : {10, 20, 30}) list.Add(Ref(v));
  const struct {
    uintptr_t key;
    bool found;
    int32_t index;
  } cases[] = {{5, false, 0},  {10, true, 0}, {15, false, 1}, {20, true, 1},
               {25, false, 2}, {30, true, 2}, {35, false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(list.FindItem(Ref(c.key), index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(list.FindInt(static_cast<int64_t>(c.key), index), c.found);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(list.FindKey(Ref(c.key), index), c.found);
    EXPECT_EQ(index, c.index);
  }
}

// There are seven items and equal values at indexes 1 to 5. The first probe lands on the middle
// index 3, which already matches, so the search stops there.
TEST(TkxList, BisectionReportsTheFirstEqualItemMet) {
  TkxList list;
  for (uintptr_t v : {1, 2, 2, 2, 2, 2, 3}) list.Add(Ref(v));  // unsorted: appended as given
  list.SetSorted(true);
  int32_t index = -1;
  ASSERT_TRUE(list.FindItem(Ref(2), index));
  EXPECT_EQ(index, 3) << "the middle is met first, not the leftmost (1)";
}

// Adding a duplicate 20 to 10, 20, 30: Ignore returns the existing index 1 and keeps the count at
// 3. Accept inserts it, also at 1, giving a count of 4. Error throws and leaves 3 items.
TEST(TkxList, SortedAddHandlesDuplicatesByMode) {
  const struct {
    TkxDuplicates mode;
    int32_t count_after;
    bool throws;
  } cases[] = {
      {TkxDuplicates::Ignore, 3, false},
      {TkxDuplicates::Accept, 4, false},
      {TkxDuplicates::Error, 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    TkxList list;
    list.SetSorted(true);
    list.Duplicates = c.mode;
    // A sorted list places each new item by value, so 30, 10, 20 end up stored as 10, 20, 30.
    for (uintptr_t v : {30, 10, 20}) list.Add(Ref(v));
    EXPECT_EQ(Values(list), (std::vector<uintptr_t>{10, 20, 30}));
    if (c.throws) {
      EXPECT_THROW(list.Add(Ref(20)), EkxParamOutOfValidRangeError);
    } else {
      EXPECT_EQ(list.Add(Ref(20)), 1);
    }
    EXPECT_EQ(list.Count(), c.count_after);
    const auto values = Values(list);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  }
}

// The fixed seed makes runs repeatable. The sizes cover the empty list, one to three items and a
// long run. Values taken modulo 50 force many equal keys.
TEST(TkxList, SortMatchesAReferenceSort) {
  std::mt19937 random(7);
  for (int size : {0, 1, 2, 3, 17, 500}) {
    TkxList list;
    std::vector<uintptr_t> expected;
    for (int i = 0; i < size; ++i) {
      const uintptr_t v = random() % 50;  // many equal values
      expected.push_back(v);
      list.Add(Ref(v));
    }
    list.Sort();
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Values(list), expected) << size;
  }
}

// Unsorted, IndexOf scans from the front, so the first of the two 10s wins.
TEST(TkxList, IndexOfIsLinearUnsortedAndBisectingSorted) {
  NumberList list;
  for (uintptr_t v : {30, 10, 20, 10}) list.Add(Ref(v));
  EXPECT_EQ(list.IndexOf(Ref(10)), 1) << "first match of a linear scan";
  EXPECT_EQ(list.IndexOf(Ref(99)), -1);
  // Turning sorting on reorders the items to 10, 10, 20, 30. Then 30 is found at 3, and the absent
  // 15 gives -1 rather than an insertion index.
  list.SetSorted(true);
  EXPECT_EQ(list.IndexOf(Ref(30)), 3);
  EXPECT_EQ(list.IndexOf(Ref(15)), -1);
}

// Insert at index 4 of a four-item list appends at the end. After Delete(0), the list is 9, 2, 3,
// 8, so Delete(3) removes the 8.
TEST(TkxList, InsertDeleteAndSetCount) {
  TkxList list;
  for (uintptr_t v : {1, 2, 3}) list.Add(Ref(v));
  list.Insert(1, Ref(9));
  list.Insert(4, Ref(8));
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{1, 9, 2, 3, 8}));
  list.Delete(0);
  list.Delete(3);
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{9, 2, 3}));
  // Growing the count fills the new slots with null items, read back as 0. Shrinking drops the
  // tail. Clear releases the storage, so the capacity returns to 0.
  list.SetCount(6);
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{9, 2, 3, 0, 0, 0}));
  list.SetCount(2);
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{9, 2}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

// Only key orders entries; payload rides along to show that whole entries move together.
struct Pair {
  uint32_t key;
  uint32_t payload;
};

// Entries ordered by their first 32-bit word, as the relation lists do.
class PairList : public TkxListVirtual {
 public:
  // Each entry is sizeof(Pair) bytes, so the list copies entries by size.
  PairList() : TkxListVirtual(sizeof(Pair)) {}
  int CompareEntries(const void* a, const void* b) const override {
    const auto* x = static_cast<const Pair*>(a);
    const auto* y = static_cast<const Pair*>(b);
    return x->key < y->key ? -1 : (x->key > y->key ? 1 : 0);
  }
  // memcpy reads the entry bytes without depending on the entry storage being aligned for Pair.
  Pair At(int32_t i) const {
    Pair p;
    std::memcpy(&p, Entry(i), sizeof p);
    return p;
  }
};

// Eight-byte entries, so five entries span 40 bytes. After filling them with 0xAB, shrinking to 2
// and growing to 4 must zero entries 2 and 3 (16 bytes) again.
TEST(TkxListVirtual, SetCountZeroesNewEntries) {
  TkxListVirtual list(8);
  list.SetCount(5);
  ASSERT_EQ(list.Count(), 5);
  const uint8_t zeros[40] = {};
  EXPECT_EQ(std::memcmp(list.Entry(0), zeros, sizeof zeros), 0);
  std::memset(list.Entry(0), 0xAB, 40);
  list.SetCount(2);
  list.SetCount(4);
  EXPECT_EQ(std::memcmp(list.Entry(2), zeros, 16), 0) << "entries beyond the old count";
}

// Appending gives 5, 3, 9, 1, 7. Inserting {4, 40} at 0 gives 4, 5, 3, 9, 1, 7. Delete(2) drops
// the 3, and sorting gives 1, 4, 5, 7, 9, with each payload still ten times its key.
TEST(TkxListVirtual, InsertCopiesDeleteMovesSortOrders) {
  PairList list;
  for (uint32_t k : {5u, 3u, 9u, 1u, 7u}) {
    const Pair p{k, k * 10};
    list.Insert(list.Count(), &p);
  }
  const Pair front{4, 40};
  list.Insert(0, &front);
  list.Delete(2);  // removes {3, 30}
  list.SetSorted(true);
  std::vector<uint32_t> keys;
  for (int32_t i = 0; i < list.Count(); ++i) {
    keys.push_back(list.At(i).key);
    EXPECT_EQ(list.At(i).payload, list.At(i).key * 10) << "entries move whole";
  }
  EXPECT_EQ(keys, (std::vector<uint32_t>{1, 4, 5, 7, 9}));
}

// Pop on an empty stack returns nullptr. Pops only lower the top; they do not shrink the list.
TEST(TkxStackCore, ReusesSlotsAndPopsLastFirst) {
  TkxStackCore stack;
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), nullptr);
  for (uintptr_t v : {1, 2, 3}) stack.Push(Ref(v));
  EXPECT_EQ(Val(stack.Pop()), 3u);
  EXPECT_EQ(Val(stack.Pop()), 2u);
  stack.Push(Ref(4));  // overwrites the second slot
  // The count stays 3 after two pops and one push, because the push reused a slot instead of
  // appending.
  EXPECT_EQ(stack.List().Count(), 3);
  EXPECT_EQ(Values(stack.List()), (std::vector<uintptr_t>{1, 4, 3}));
  EXPECT_EQ(Val(stack.Pop()), 4u);
  EXPECT_EQ(Val(stack.Pop()), 1u);
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_EQ(stack.List().Count(), 3) << "slots stay until the stack is freed";
}

}  // namespace
}  // namespace velmora
