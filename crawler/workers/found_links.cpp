/*
 * Collects a page's references without duplicates: Add looks up the relation kind and a key prefix
 * of the text in a hash index into a deque of links, making a link at the first naming and
 * otherwise only updating its count, guess flag and latest position. Take moves the links out
 * sorted by latest naming and resets all state.
 */
#include "crawler/workers/found_links.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace velmora {

std::size_t TkxFoundLinks::KeyHash::operator()(const Key& key) const {
  return std::hash<std::string_view>{}(key.Address) ^ static_cast<std::size_t>(key.Kind);
}

void TkxFoundLinks::Add(std::string_view address, TkxRelationKind kind, std::size_t key_length, bool guess) {
  const std::string_view key = address.substr(0, key_length);
  auto at = index_.find(Key{kind, key});
  if (at == index_.end()) {
    links_.push_back({std::string(address), kind, 0, 0, true});
    // The key views the stored copy, not the caller's text, which may not outlive the call;
    // push_back on a deque leaves earlier links in place, so older keys stay valid.
    at = index_.emplace(Key{kind, std::string_view(links_.back().Address).substr(0, key.size())}, links_.size() - 1)
             .first;
  }
  Link& link = links_[at->second];
  ++link.Repeats;
  link.Guess = link.Guess && guess;
  link.Latest = named_++;
}

std::vector<TkxFoundLinks::Link> TkxFoundLinks::Take() {
  // Cleared before the links move out, because its keys view their addresses.
  std::unordered_map<Key, std::size_t, KeyHash>().swap(index_);
  std::vector<Link> links(std::make_move_iterator(links_.begin()), std::make_move_iterator(links_.end()));
  std::deque<Link>().swap(links_);
  named_ = 0;
  std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.Latest < b.Latest; });
  return links;
}

}  // namespace velmora
