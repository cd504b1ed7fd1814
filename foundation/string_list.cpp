/*
 * Keeps string/object pairs in a vector. AddObject bisects a sorted list to place new text and
 * consult Duplicates, while Sort and every lookup go through the virtual CompareStrings, so a
 * subclass changes order and search together. Deleting an entry passes its object to the freer, if
 * one is set.
 */
#include "foundation/string_list.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "foundation/ascii_text.h"
#include "foundation/kx_errors.h"
#include "foundation/list_algorithms.h"
#include "foundation/text_mode.h"

namespace velmora {

TkxStringList::~TkxStringList() {
  Clear();
}

void TkxStringList::SetSorted(bool on) {
  sorted_ = on;
  if (on) Sort();
}

void TkxStringList::SetCaseSensitive(bool on) {
  case_sensitive_ = on;
  // The order depends on the case mode, so a sorted list must be re-sorted.
  if (sorted_) Sort();
}

int32_t TkxStringList::AddObject(std::string_view text, void* object) {
  int32_t index = Count();
  // Unsorted lists append at Count. On a sorted list, Find leaves index at the equal entry or the
  // insertion point, and a duplicate that is neither ignored nor refused goes in at the equal
  // entry's index.
  if (sorted_ && Find(text, index)) {
    if (Duplicates == TkxDuplicates::Ignore) return index;
    if (Duplicates == TkxDuplicates::Error) {
      throw EkxParamOutOfValidRangeError("TkxStringList: duplicate string");
    }
  }
  InsertObject(index, text, object);
  return index;
}

void TkxStringList::InsertObject(int32_t index, std::string_view text, void* object) {
  items_.insert(items_.begin() + index, Item{std::string(text), object});
}

void TkxStringList::Delete(int32_t index) {
  // The object is taken before erase, so the freer runs after the entry is gone.
  void* object = items_[index].Object;
  items_.erase(items_.begin() + index);
  FreeObject(object);
}

void TkxStringList::Clear() {
  if (freer_ != nullptr) {
    for (const Item& item : items_) FreeObject(item.Object);
  }
  items_.clear();
}

void TkxStringList::Assign(const std::vector<std::string>& strings) {
  Clear();
  // Add rather than InsertObject, so a sorted list stays in order and Duplicates applies.
  for (const std::string& text : strings) Add(text);
}

void TkxStringList::Sort() {
  if (Count() <= 1) return;
  std::string pivot;
  // The pivot is copied because exchange moves the entry it came from.
  auto take_pivot = [&](int32_t i) { pivot = items_[i].Text; };
  auto compare_to_pivot = [&](int32_t i) { return CompareStrings(items_[i].Text, pivot); };
  auto exchange = [&](int32_t i, int32_t j) { std::swap(items_[i], items_[j]); };
  QuickSortRange(0, Count() - 1, take_pivot, compare_to_pivot, exchange);
}

bool TkxStringList::Find(std::string_view text, int32_t& index) const {
  return Bisect(
      Count(), [&](int32_t i) { return CompareStrings(items_[i].Text, text); }, index);
}

int32_t TkxStringList::IndexOf(std::string_view text) const {
  if (sorted_) {
    int32_t index;
    return Find(text, index) ? index : -1;
  }
  for (int32_t i = 0; i < Count(); ++i) {
    if (CompareStrings(items_[i].Text, text) == 0) return i;
  }
  return -1;
}

int32_t TkxStringList::IndexOfContaining(std::string_view text) const {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (items_[i].Text.find(text) != std::string::npos) return i;
  }
  return -1;
}

void TkxStringList::RemoveDuplicates(bool ignore_case) {
  // One pass with a set of the texts seen gives the same result as comparing every
  // entry with every later one, in linear time.
  std::unordered_set<std::string> seen;
  std::vector<int32_t> doomed;
  for (int32_t i = 0; i < Count(); ++i) {
    if (!seen.insert(ignore_case ? LowerCase(items_[i].Text) : items_[i].Text).second) {
      doomed.push_back(i);
    }
  }
  // Deleting from the highest index down keeps the lower recorded indexes valid: a, b, a, b gives
  // doomed 2, 3, deleted as 3 then 2.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) Delete(*it);
}

void TkxStringList::RemoveEmpty(bool trimmed) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const std::string_view text = items_[i].Text;
    if ((trimmed ? TrimBlanks(text) : text).empty()) Delete(i);
  }
}

void TkxStringList::ClampRange(int32_t& first, int32_t& last) const {
  first = std::max(first, 0);
  // On an empty list last becomes -1, so the loops run no times.
  if (last < 0 || last >= Count()) last = Count() - 1;
}

int32_t TkxStringList::DeleteRange(int32_t first, int32_t last, ObjectFreer free_objects) {
  ClampRange(first, last);
  int32_t deleted = 0;
  for (int32_t i = last; i >= first; --i) {
    if (free_objects != nullptr && items_[i].Object != nullptr) {
      free_objects(items_[i].Object);
      items_[i].Object = nullptr;  // so an owning list does not free it again
    }
    Delete(i);
    ++deleted;
  }
  return deleted;
}

std::vector<std::string> TkxStringList::CopyRange(int32_t first, int32_t last, bool trimmed, bool skip_empty) const {
  ClampRange(first, last);
  std::vector<std::string> copies;
  for (int32_t i = first; i <= last; ++i) {
    const std::string_view text = trimmed ? TrimBlanks(items_[i].Text) : std::string_view(items_[i].Text);
    if (skip_empty && text.empty()) continue;
    copies.emplace_back(text);
  }
  return copies;
}

int TkxStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return case_sensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

void TkxStringList::FreeObject(void* object) const {
  if (freer_ != nullptr && object != nullptr) freer_(object);
}

int TkxStringList_FastAddFind::CompareStrings(std::string_view a, std::string_view b) const {
  // std::string_view::compare compares chars as unsigned; the result is reduced to -1, 0 or 1.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace velmora
