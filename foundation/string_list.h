#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/list.h"

namespace velmora {

// A list of strings, each with an untyped object reference. Sorted lists keep their
// order under CompareStrings (the text mode's CompareStr, or CompareText when not
// CaseSensitive) and find by bisection; Duplicates rules Add on a sorted list as for
// TkxList. With an object freer set the list owns its objects and frees them when their
// entries are deleted. Does not lock. Indexes are not checked.
class TkxStringList {
 public:
  using ObjectFreer = void (*)(void* object);

  TkxStringList() = default;
  TkxStringList(const TkxStringList&) = delete;
  TkxStringList& operator=(const TkxStringList&) = delete;
  virtual ~TkxStringList();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const std::string& Strings(int32_t index) const { return items_[index].Text; }
  void* Objects(int32_t index) const { return items_[index].Object; }
  void SetObject(int32_t index, void* object) { items_[index].Object = object; }

  bool Sorted() const { return sorted_; }
  void SetSorted(bool on);  // sorts when switched on
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool on);  // re-sorts a sorted list
  void SetObjectFreer(ObjectFreer freer) { freer_ = freer; }

  TkxDuplicates Duplicates = TkxDuplicates::Ignore;

  // Returns the index of the string (see Duplicates for sorted lists).
  int32_t Add(std::string_view text) { return AddObject(text, nullptr); }
  int32_t AddObject(std::string_view text, void* object);
  // Inserts at index; on a sorted list the caller keeps the order.
  void InsertObject(int32_t index, std::string_view text, void* object = nullptr);
  void Delete(int32_t index);
  void Clear();
  // Clears the list and adds the strings in order.
  void Assign(const std::vector<std::string>& strings);
  void Sort();

  // Bisection on a sorted list: the index of an equal string, or the insertion index.
  bool Find(std::string_view text, int32_t& index) const;
  // Bisection when sorted, else a linear search; -1 when absent.
  int32_t IndexOf(std::string_view text) const;
  // The highest index whose string contains text (bytes), or -1.
  int32_t IndexOfContaining(std::string_view text) const;

  // Deletes every later entry equal to an earlier one (exact bytes, or comparing the
  // lower-cased forms); the first occurrence stays.
  void RemoveDuplicates(bool ignore_case = false);
  // Deletes the empty entries; with trimmed, also those holding only blanks/controls.
  void RemoveEmpty(bool trimmed = false);
  // Deletes the entries last down to first (last -1: the last entry), first passing
  // their objects to free_objects when given. Returns how many were deleted.
  int32_t DeleteRange(int32_t first = 0, int32_t last = -1, ObjectFreer free_objects = nullptr);
  // The strings first .. last (last -1: the last entry), optionally trimmed and
  // optionally without the empty ones (tested after trimming).
  std::vector<std::string> CopyRange(int32_t first = 0, int32_t last = -1, bool trimmed = false,
                                     bool skip_empty = false) const;

  virtual int CompareStrings(std::string_view a, std::string_view b) const;

 private:
  struct Item {
    std::string Text;
    void* Object;
  };
  void FreeObject(void* object) const;
  void ClampRange(int32_t& first, int32_t& last) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  ObjectFreer freer_ = nullptr;
};

// A string list that compares bytes (the first differing byte as unsigned, then the
// shorter string first), independent of the text mode and of CaseSensitive: the fast
// choice for sorted, case-sensitive lookups.
class TkxStringList_FastAddFind : public TkxStringList {
 public:
  int CompareStrings(std::string_view a, std::string_view b) const override;
};

}  // namespace velmora
