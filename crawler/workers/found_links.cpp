#include "crawler/workers/found_links.h"

#include <algorithm>
#include <utility>

namespace velmora {

void TkxFoundLinks::Add(std::string address, TkxRelationKind kind) {
  std::string key(1, static_cast<char>(kind));
  key.append(address);
  const auto [at, added] = index_.try_emplace(std::move(key), links_.size());
  if (added) links_.push_back({std::move(address), kind, 0, 0});
  Link& link = links_[at->second];
  ++link.Repeats;
  link.Latest = named_++;
}

std::vector<TkxFoundLinks::Link> TkxFoundLinks::Take() {
  std::vector<Link> links;
  links.swap(links_);
  std::unordered_map<std::string, std::size_t>().swap(index_);
  named_ = 0;
  std::sort(links.begin(), links.end(), [](const Link& a, const Link& b) { return a.Latest < b.Latest; });
  return links;
}

}  // namespace velmora
