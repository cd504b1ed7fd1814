/*
 * Interns strings: each distinct text is copied once into a heap buffer recorded in the details
 * list in the order added, while the lookup list holds 32-bit indexes into that list in text
 * order. Intern and Find bisect the lookup list, comparing the key with the text each index leads
 * to. Intern appends the new details entry and inserts its index at the bisection point.
 */
#include "foundation/shared_strings.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/list_algorithms.h"

namespace velmora {

namespace {

int32_t ReadIndex(const void* lookup_entry) {
  uint32_t index;
  // memcpy reads the index from the raw entry bytes, whatever their alignment.
  std::memcpy(&index, lookup_entry, sizeof index);
  return static_cast<int32_t>(index);
}

// The stored text, or nullopt for a missing entry or buffer.
std::optional<std::string_view> TextOf(const TkxSharedStringsOptmizer_Details* details) {
  if (details == nullptr || details->Buffer == nullptr) return std::nullopt;
  return std::string_view(details->Buffer, details->Length);
}

// Missing texts sort first.
int CompareTexts(std::optional<std::string_view> a, std::optional<std::string_view> b) {
  // Example: nullopt against "a" gives -1, and two nullopts give 0.
  if (!a || !b) return a.has_value() == b.has_value() ? 0 : (a ? 1 : -1);
  const int c = a->compare(*b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

TkxSharedStringsOptmizer_ListDetails::TkxSharedStringsOptmizer_ListDetails(TkxSharedStringsOptmizer_Core* store)
    : TkxListVirtual(sizeof(TkxSharedStringsOptmizer_Details)), store_(store) {}

const TkxSharedStringsOptmizer_Details* TkxSharedStringsOptmizer_ListDetails::At(int32_t index) const {
  // Out-of-range indexes give nullptr, which TextOf turns into a missing text.
  if (index < 0 || index >= Count()) return nullptr;
  return reinterpret_cast<const TkxSharedStringsOptmizer_Details*>(Entry(index));
}

TkxSharedStringsOptmizer_ListLookup::TkxSharedStringsOptmizer_ListLookup(TkxSharedStringsOptmizer_Core* store)
    : TkxListVirtual(sizeof(uint32_t)), store_(store) {}

int32_t TkxSharedStringsOptmizer_ListLookup::DetailsIndex(int32_t position) const {
  return ReadIndex(Entry(position));
}

const TkxSharedStringsOptmizer_Details* TkxSharedStringsOptmizer_ListLookup::DetailsOf(const void* entry) const {
  return store_->Details().At(ReadIndex(entry));
}

int TkxSharedStringsOptmizer_ListLookup::CompareEntries(const void* a, const void* b) const {
  return CompareTexts(TextOf(DetailsOf(a)), TextOf(DetailsOf(b)));
}

bool TkxSharedStringsOptmizer_ListLookup::FindKey(std::string_view text, int32_t& index) const {
  return Bisect(
      Count(), [&](int32_t i) { return CompareTexts(TextOf(DetailsOf(Entry(i))), text); }, index);
}

TkxSharedStringsOptmizer_Core::TkxSharedStringsOptmizer_Core() : lookup_(this), details_(this) {
  lookup_.SetSorted(true);
}

TkxSharedStringsOptmizer_Core::~TkxSharedStringsOptmizer_Core() {
  Clear(true);
}

const char* TkxSharedStringsOptmizer_Core::Intern(std::string_view text) {
  int32_t position;
  if (lookup_.FindKey(text, position)) return BufferAt(position);
  // Reached only when FindKey fails, with position as the insertion point; the copy has one extra
  // byte for the terminator, so an empty text gets a one-byte buffer.
  auto* buffer = new char[text.size() + 1];
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  const TkxSharedStringsOptmizer_Details details{static_cast<uint32_t>(text.size()), buffer};
  // Appending keeps every index already in the lookup list valid; the new entry's index is the old
  // count.
  const auto index = static_cast<uint32_t>(details_.Count());
  details_.Insert(details_.Count(), &details);
  lookup_.Insert(position, &index);
  return buffer;
}

const char* TkxSharedStringsOptmizer_Core::Find(std::string_view text) const {
  int32_t position;
  return lookup_.FindKey(text, position) ? BufferAt(position) : nullptr;
}

const char* TkxSharedStringsOptmizer_Core::BufferAt(int32_t position) const {
  return details_.At(lookup_.DetailsIndex(position))->Buffer;
}

void TkxSharedStringsOptmizer_Core::Clear(bool release_storage) {
  // Buffers are freed before the counts drop; without release_storage the lists keep their
  // capacity for reuse.
  for (int32_t i = 0; i < details_.Count(); ++i) delete[] details_.At(i)->Buffer;
  details_.SetCount(0);
  lookup_.SetCount(0);
  if (release_storage) {
    details_.Clear();
    lookup_.Clear();
  }
}

}  // namespace velmora
