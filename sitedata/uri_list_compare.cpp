#include "sitedata/uri_list_compare.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/text_mode.h"

namespace velmora {
namespace {

// Character classes for the one-pass scan of a path.
constexpr uint8_t kSeparator = 1;
constexpr uint8_t kQueryStart = 2;

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  classes['/'] = kSeparator;
  classes['\\'] = kSeparator;
  for (const unsigned char c : {'&', '?', '#', '@'}) classes[c] = kQueryStart;
  return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

// A path seen through the working-copy rules without copying it: backslashes read as
// "/", and from the first query-like character on every separator reads as "&".
class StructureView {
 public:
  explicit StructureView(std::string_view text) : text_(text) {
    // Sorting a large index runs this twice per comparison: one pass, no allocation.
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const uint8_t cls = kClasses[static_cast<unsigned char>(text[i])];
      if (cls == kQueryStart) break;
      if (cls == kSeparator) last_slash_ = i + 1;
    }
    query_ = i;
  }

  std::size_t size() const { return text_.size(); }
  // 1-based position of the last separator, 0 when there is none.
  std::size_t last_slash() const { return last_slash_; }
  char Raw(std::size_t i) const { return text_[i]; }

  char Folded(std::size_t i) const {
    const char c = text_[i];
    if (c == '/' || c == '\\') return i < query_ ? '/' : '&';
    return LowerChar(c);
  }

 private:
  std::string_view text_;
  std::size_t query_ = 0;
  std::size_t last_slash_ = 0;
};

// Compares characters [from, to) of both views without regard to case.
int CompareRange(const StructureView& a, const StructureView& b, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    // Equal bytes that are not separators are equal however they fold.
    const char ra = a.Raw(i);
    if (ra == b.Raw(i) && kClasses[static_cast<unsigned char>(ra)] != kSeparator) continue;
    const auto x = static_cast<unsigned char>(a.Folded(i));
    const auto y = static_cast<unsigned char>(b.Folded(i));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int CompareSizes(std::size_t a, std::size_t b) {
  return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

int BytewiseCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  if (n > 0) {
    const int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return CompareSizes(a.size(), b.size());
}

int StructureCompare(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return CompareSizes(a.size(), b.size());
  const StructureView va(a);
  const StructureView vb(b);
  const std::size_t pa = va.last_slash();
  const std::size_t pb = vb.last_slash();
  if ((pa == 0) != (pb == 0)) return pa == 0 ? -1 : 1;

  std::size_t from = 0;
  if (pa != 0) {
    // Both hold a directory part: the directories decide first, the shallower or
    // shorter one before the other, and a directory's own address before its contents.
    const int c = CompareRange(va, vb, 0, std::min(pa, pb));
    if (c != 0) return c;
    if (pa != pb) return pa < pb ? -1 : 1;
    const bool a_is_dir = va.size() == pa;
    const bool b_is_dir = vb.size() == pb;
    if (a_is_dir != b_is_dir) return a_is_dir ? -1 : 1;
    from = pa;
  }
  const int c = CompareRange(va, vb, from, std::min(va.size(), vb.size()));
  if (c != 0) return c;
  return CompareSizes(va.size(), vb.size());
}

}  // namespace velmora
