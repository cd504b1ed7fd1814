#pragma once

// The references of one page while it is analysed, each distinct text of a relation kind
// once. Pages name the same addresses again and again (menus, indexes, footers); every
// repeat would otherwise go through the whole recording step only to add one to the
// same relation, so a repeat is counted instead and the relation takes the count.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crawler/options/crawl_state.h"

namespace velmora {

class TkxFoundLinks {
 public:
  struct Link {
    std::string Address;
    TkxRelationKind Kind = TkxRelationKind::Link;
    int32_t Repeats = 0;
    std::size_t Latest = 0;  // position of the latest naming among all the page's references
    bool Guess = false;      // every naming was a guess of the script search
  };

  // Counts one naming; the text is copied at its first naming only. Texts that agree on
  // their first `key_length` characters count as one link (their other characters do not
  // change the address they name), kept with the text of the first naming. A link stays
  // a guess only while every naming of it is one.
  void Add(std::string_view address, TkxRelationKind kind, std::size_t key_length = std::string_view::npos,
           bool guess = false);
  // The links in the order of their latest naming, and the collection emptied. The
  // init-link stack hands out its latest item first: queued in this order, the page's
  // addresses are met in the same order as when every naming was queued on its own.
  std::vector<Link> Take();
  bool Empty() const { return links_.empty(); }
  // Calls `visit` with each link found so far, in the order of their first naming.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Link& link : links_) visit(link);
  }

 private:
  struct Key {
    TkxRelationKind Kind;
    std::string_view Address;  // views (the start of) the address of its link
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  std::deque<Link> links_;                               // a deque: its links stay in place, so the keys may view them
  std::unordered_map<Key, std::size_t, KeyHash> index_;  // -> position in links_
  std::size_t named_ = 0;
};

}  // namespace velmora
