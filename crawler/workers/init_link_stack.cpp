/*
 * Packs a page's links into one string with end offsets and hands them back one at a time. Pop
 * serves the top entry: a single item leaves at once, while a packed entry gives up its last
 * reference, whose text runs from the previous reference's End to its own. A packed entry leaves
 * the stack with its final reference.
 */
#include "crawler/workers/init_link_stack.h"

namespace velmora {

TkxPackedReferences::TkxPackedReferences(TkxUriInfo* page, const std::vector<TkxFoundLinks::Link>& links)
    : page_(page) {
  std::size_t size = 0;
  for (const TkxFoundLinks::Link& link : links) size += link.Address.size();
  texts_.reserve(size);
  references_.reserve(links.size());
  for (const TkxFoundLinks::Link& link : links) {
    texts_.append(link.Address);
    // End is the text length after appending, so texts "ab" and "cde" get ends 2 and 5.
    references_.push_back({static_cast<uint32_t>(texts_.size()), link.Repeats, link.Kind, link.Guess});
  }
}

void TkxInitLinkStack::Push(TkxUriInitLinkItem* item) {
  entries_.push_back({item, nullptr});
}

void TkxInitLinkStack::Push(std::unique_ptr<TkxPackedReferences> references) {
  // An empty pack is never stacked, which lets Pop take back() without a check.
  if (references->references_.empty()) return;
  entries_.push_back({nullptr, std::move(references)});
}

TkxInitLinkStack::Top TkxInitLinkStack::Pop() {
  if (entries_.empty()) return std::monostate{};
  Entry& top = entries_.back();
  if (top.Item != nullptr) {
    TkxUriInitLinkItem* item = top.Item;
    entries_.pop_back();
    return item;
  }
  TkxPackedReferences& packed = *top.References;
  const TkxPackedReferences::Reference last = packed.references_.back();
  packed.references_.pop_back();
  const uint32_t start = packed.references_.empty() ? 0 : packed.references_.back().End;
  PageReference reference{packed.page_, packed.texts_.substr(start, last.End - start), last.Kind, last.Repeats,
                          last.Guess};
  if (packed.references_.empty()) entries_.pop_back();
  return reference;
}

}  // namespace velmora
