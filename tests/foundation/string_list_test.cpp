// String lists, their helper operations and the shared string store.
#include "foundation/string_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/kx_errors.h"
#include "foundation/shared_strings.h"
#include "foundation/text_mode.h"

namespace velmora {
namespace {

// CopyRange with its defaults returns every string untrimmed, as the first CopyRange case shows.
std::vector<std::string> Strings(const TkxStringList& list) {
  return list.CopyRange();
}

// The comparison is by unsigned bytes, then by length. The empty string comes first, the uppercase
// B precedes lowercase letters, "a" precedes "a\x01" because a prefix is shorter, and bytes of
// 0x80 or above sort after all ASCII.
TEST(TkxStringList_FastAddFind, OrdersByUnsignedBytesThenLength) {
  TkxStringList_FastAddFind list;
  list.SetSorted(true);
  for (const char* text : {"b", "\xC3\xA9t\xC3\xA9", "ab", "B", "a", "", "a\x01"}) list.Add(text);
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"", "B", "a", "a\x01", "ab", "b", "\xC3\xA9t\xC3\xA9"}));
  list.SetCaseSensitive(false);  // no effect: the comparison is always by bytes
  // "b" is at index 5 of the sorted order. "A" is not found because case is never folded here.
  EXPECT_EQ(list.IndexOf("b"), 5);
  EXPECT_EQ(list.IndexOf("A"), -1);
}

// The plain list folds case by default, so "Alpha" sorts first and "BETA" finds index 1 until case
// sensitivity is switched on.
TEST(TkxStringList, DefaultComparisonFollowsCaseSensitivity) {
  TkxStringList list;
  list.SetSorted(true);
  for (const char* text : {"beta", "Alpha", "gamma"}) list.Add(text);
  EXPECT_EQ(Strings(list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(list.IndexOf("BETA"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("BETA"), -1);
  EXPECT_EQ(list.IndexOf("gamma"), 2);
}

// As with TkxList, Ignore returns the existing index 1. Accept inserts the second "y" at 1, giving
// a count of 3. Error throws and leaves 2 items.
TEST(TkxStringList, SortedAddHandlesDuplicatesByMode) {
  const struct {
    TkxDuplicates mode;
    int32_t count_after;
    bool throws;
  } cases[] = {
      {TkxDuplicates::Ignore, 2, false},
      {TkxDuplicates::Accept, 3, false},
      {TkxDuplicates::Error, 2, true},
  };
  for (const auto& c : cases) {
    TkxStringList_FastAddFind list;
    list.SetSorted(true);
    list.Duplicates = c.mode;
    list.Add("x");
    list.Add("y");
    if (c.throws) {
      EXPECT_THROW(list.Add("y"), EkxParamOutOfValidRangeError);
    } else {
      EXPECT_EQ(list.Add("y"), 1);
    }
    EXPECT_EQ(list.Count(), c.count_after);
  }
}

// IndexOfContaining scans from the last string down, so the highest index holding the text wins.
// Both lookups return -1 on an empty list.
TEST(TkxStringList, FindAndFindContaining) {
  TkxStringList empty;
  EXPECT_EQ(empty.IndexOf("a"), -1);
  EXPECT_EQ(empty.IndexOfContaining("a"), -1);

  TkxStringList list;  // unsorted: a linear lookup
  list.Assign({"/img/a.png", "/css/site.css", "/img/b.png"});
  EXPECT_EQ(list.IndexOf("/css/site.css"), 1);
  EXPECT_EQ(list.IndexOf("/missing"), -1);
  EXPECT_EQ(list.IndexOfContaining("/img/"), 2) << "highest index wins";
  EXPECT_EQ(list.IndexOfContaining(".css"), 1);
  EXPECT_EQ(list.IndexOfContaining(".js"), -1);
}

// The first occurrence of each string is kept in its place. With case folded, "b" is dropped as a
// repeat of "B" and "A" as a repeat of "a".
TEST(TkxStringList, RemoveDuplicatesKeepsFirstOccurrences) {
  const struct {
    bool ignore_case;
    std::vector<std::string> expected;
  } cases[] = {
      {false, {"a", "B", "b", "c", "A"}},
      {true, {"a", "B", "c"}},
  };
  for (const auto& c : cases) {
    TkxStringList list;
    list.Assign({"a", "B", "a", "b", "c", "B", "A"});
    list.RemoveDuplicates(c.ignore_case);
    EXPECT_EQ(Strings(list), c.expected) << c.ignore_case;
  }
}

// Untrimmed, only zero-length strings go. Trimmed, the strings holding only a space or a tab go
// too.
TEST(TkxStringList, RemoveEmpty) {
  const struct {
    bool trimmed;
    std::vector<std::string> expected;
  } cases[] = {
      {false, {"a", " ", "\t", "b"}},
      {true, {"a", "b"}},
  };
  for (const auto& c : cases) {
    TkxStringList list;
    list.Assign({"", "a", " ", "", "\t", "b"});
    list.RemoveEmpty(c.trimmed);
    EXPECT_EQ(Strings(list), c.expected) << c.trimmed;
  }
}

// A last index of -1 means the end of the list, and 99 is clamped to the final index. Trimming
// happens before the emptiness test, so "  " becomes "" and is skipped when skip_empty is set.
TEST(TkxStringList, CopyRange) {
  TkxStringList list;
  list.Assign({" a ", "", "  ", "b", "c "});
  const struct {
    int32_t first;
    int32_t last;
    bool trimmed;
    bool skip_empty;
    std::vector<std::string> expected;
  } cases[] = {
      {0, -1, false, false, {" a ", "", "  ", "b", "c "}},
      {0, -1, true, false, {"a", "", "", "b", "c"}},
      {0, -1, true, true, {"a", "b", "c"}},
      {0, -1, false, true, {" a ", "  ", "b", "c "}},
      {1, 3, false, false, {"", "  ", "b"}},
      {3, 99, false, false, {"b", "c "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list.CopyRange(c.first, c.last, c.trimmed, c.skip_empty), c.expected)
        << c.first << ".." << c.last << " trimmed " << c.trimmed << " skip " << c.skip_empty;
  }
}

// Counts calls across the test and deletes the int that each AddObject received from new.
int g_freed = 0;
void CountFree(void* object) {
  ++g_freed;
  delete static_cast<int*>(object);
}

// DeleteRange(1, 3, CountFree) frees items 1 to 3 with the given freer and returns 3. Delete(0)
// then frees one more through the list's own freer, and destroying the list frees the last.
TEST(TkxStringList, DeleteRangeFreesEachObjectOnce) {
  g_freed = 0;
  {
    TkxStringList owning;
    owning.SetObjectFreer(CountFree);
    for (int i = 0; i < 5; ++i) owning.AddObject(std::to_string(i), new int(i));
    EXPECT_EQ(owning.DeleteRange(1, 3, CountFree), 3);
    EXPECT_EQ(g_freed, 3) << "freed first, not again by the owning list";
    EXPECT_EQ(Strings(owning), (std::vector<std::string>{"0", "4"}));
    owning.Delete(0);
    EXPECT_EQ(g_freed, 4);
  }
  EXPECT_EQ(g_freed, 5) << "the owning list frees the rest";

  g_freed = 0;
  int objects[4] = {};
  // Without SetObjectFreer, deleting frees nothing. DeleteRange with no arguments removes all four
  // strings and returns 4.
  TkxStringList plain;  // not owning: deleting leaves the objects alone
  for (int& object : objects) plain.AddObject("x", &object);
  EXPECT_EQ(plain.DeleteRange(), 4) << "the whole list by default";
  EXPECT_EQ(plain.Count(), 0);
  EXPECT_EQ(g_freed, 0);
}

// Intern returns one stored pointer per distinct text, so a std::string with the same bytes maps
// to the same pointer as the literal. Find never adds, and the empty text is interned like any
// other.
TEST(TkxSharedStringsOptmizer_Core, InternKeepsOneCopyPerText) {
  TkxSharedStringsOptmizer_Core store;
  const char* a = store.Intern("text/html");
  const char* b = store.Intern("image/png");
  const std::string same("text/html");
  EXPECT_EQ(store.Intern(same), a);
  EXPECT_NE(a, b);
  EXPECT_STREQ(a, "text/html");
  EXPECT_EQ(store.Count(), 2);
  EXPECT_EQ(store.Find("image/png"), b);
  EXPECT_EQ(store.Find("text/css"), nullptr);
  const char* empty = store.Intern("");
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(store.Intern(""), empty);

  // The lookup list stays sorted by the stored bytes.
  std::vector<std::string> order;
  // Lookup holds indexes into Details in sorted byte order, so the empty text comes first.
  for (int32_t i = 0; i < store.Lookup().Count(); ++i) {
    order.emplace_back(store.Details().At(store.Lookup().DetailsIndex(i))->Buffer);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"", "image/png", "text/html"}));

  // Clear empties both lists but keeps the Details capacity. Clear(true) also releases the
  // storage.
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Lookup().Count(), 0);
  EXPECT_EQ(store.Find("text/html"), nullptr);
  EXPECT_GT(store.Details().Capacity(), 0) << "storage kept without the flag";
  store.Intern("again");
  store.Clear(true);
  EXPECT_EQ(store.Details().Capacity(), 0);
}

}  // namespace
}  // namespace velmora
