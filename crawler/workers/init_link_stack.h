#pragma once

// The init-link stack. Next to single items (start paths, redirects, a page's own start
// reference) it takes the references of an analysed page as one entry, their texts
// packed in one buffer. A site's pages queue many times more references than the
// workers take at once, and a reference waits here far longer than it is worked on:
// packed, it costs its text and twelve bytes instead of a pool item and a string of its
// own. A million-page site has tens of millions waiting at once.
//
// The latest reference comes out first, exactly as if each had been pushed on its own.
// Not thread-safe: the session holds its lock.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crawler/options/crawl_state.h"
#include "crawler/workers/found_links.h"

namespace velmora {

class TkxUriInfo;
class TkxUriInitLinkItem;

// The references of one page, packed; built outside the stack's lock.
class TkxPackedReferences {
 public:
  TkxPackedReferences(TkxUriInfo* page, const std::vector<TkxFoundLinks::Link>& links);
  std::size_t Count() const { return references_.size(); }

 private:
  friend class TkxInitLinkStack;
  struct Reference {
    uint32_t End;  // of its text in texts_; it starts at the end of the one before
    int32_t Repeats;
    TkxRelationKind Kind;
    bool Guess;
  };
  TkxUriInfo* page_;
  std::string texts_;
  std::vector<Reference> references_;
};

class TkxInitLinkStack {
 public:
  // One reference of a page, as it comes off the stack.
  struct PageReference {
    TkxUriInfo* Page = nullptr;
    std::string Address;
    TkxRelationKind Kind = TkxRelationKind::Link;
    int32_t Repeats = 1;
    bool Guess = false;
  };
  using Top = std::variant<std::monostate, TkxUriInitLinkItem*, PageReference>;

  void Push(TkxUriInitLinkItem* item);
  // The page's references; its last comes off first. Nothing for a page without any.
  void Push(std::unique_ptr<TkxPackedReferences> references);
  // The latest item or reference; monostate when the stack is empty.
  Top Pop();
  bool IsEmpty() const { return entries_.empty(); }

 private:
  struct Entry {
    TkxUriInitLinkItem* Item = nullptr;
    std::unique_ptr<TkxPackedReferences> References;
  };
  std::vector<Entry> entries_;
};

}  // namespace velmora
