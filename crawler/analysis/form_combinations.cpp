/*
 * Gathers one form's fields between Begin and End as groups of alternative "name=value" pairs: one
 * group per field, checkbox, radio button or select. BeginSelect records the index of the open
 * select's group so that AddOption can fill it until EndSelect. End merges the radio buttons that
 * share a name into one group. It then expands the groups into capped, sorted combinations
 * appended to the action, and clears the state for the next form.
 */
#include "crawler/analysis/form_combinations.h"

#include <algorithm>

#include "foundation/ascii_text.h"
#include "foundation/list_algorithms.h"
#include "foundation/text_mode.h"

namespace velmora {

namespace {

std::string Pair(std::string_view name, std::string_view value) {
  std::string pair;
  pair.reserve(name.size() + 1 + value.size());
  pair.append(name).append("=").append(value);
  return pair;
}

}  // namespace

void TkxFormFields::Begin(std::string_view action, std::string_view method) {
  groups_.clear();
  radio_names_.clear();
  current_group_ = -1;
  select_name_.clear();
  action_.assign(action);
  action_has_query_ = action_.find('?') != std::string::npos;
  const std::string lower_method = LowerCase(TrimBlanks(method));
  // An empty method is accepted like GET and POST. Any other, such as "put", leaves MethodAccepted
  // false, and callers then add no fields.
  method_accepted_ = lower_method.empty() || lower_method == "get" || lower_method == "post";
}

void TkxFormFields::AddField(std::string_view name, std::string_view value) {
  groups_.push_back({Pair(name, value)});
}

void TkxFormFields::AddCheckbox(std::string_view name) {
  groups_.push_back({Pair(name, ""), Pair(name, "on")});
}

void TkxFormFields::AddRadio(std::string_view name, std::string_view value) {
  AddField(name, value);
  radio_names_.emplace_back(name);
}

void TkxFormFields::BeginSelect(std::string_view name) {
  groups_.emplace_back();
  // An index is kept instead of a pointer because later push_backs to groups_ may reallocate the
  // vector.
  current_group_ = static_cast<int>(groups_.size()) - 1;
  select_name_.assign(name);
}

void TkxFormFields::AddOption(std::string_view value) {
  if (current_group_ < 0) return;
  groups_[static_cast<std::size_t>(current_group_)].push_back(Pair(select_name_, value));
}

void TkxFormFields::EndSelect() {
  current_group_ = -1;
  select_name_.clear();
}

// For each distinct radio name, walks the groups from last to first. The last group holding that
// name becomes the receiver, and every earlier alternative with the name moves into it. Groups
// left empty by a move are erased. Example: [a=1],[r=x],[b=2],[r=y] gives receiver 3. "r=x" moves
// there and group 1 is erased, so the result is [a=1],[b=2],[r=y,r=x].
void TkxFormFields::MergeRadioGroups() {
  RemoveLaterDuplicates(radio_names_);
  for (const std::string& name : radio_names_) {
    const std::string prefix = name + "=";
    std::size_t receiver = groups_.size();  // none yet
    for (std::size_t g = groups_.size(); g-- > 0;) {
      std::vector<std::string>& group = groups_[g];
      if (receiver == groups_.size()) {
        if (std::any_of(group.begin(), group.end(), [&](const std::string& e) { return e.starts_with(prefix); })) {
          receiver = g;
        }
        continue;
      }
      bool moved = false;
      for (std::size_t e = group.size(); e-- > 0;) {
        if (!group[e].starts_with(prefix)) continue;
        groups_[receiver].push_back(std::move(group[e]));
        group.erase(group.begin() + static_cast<std::ptrdiff_t>(e));
        moved = true;
      }
      if (moved && group.empty()) {
        groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(g));
        --receiver;  // it lies after the erased group
      }
    }
    // A value repeated among radio buttons of one name stays only once, at its first place in the
    // receiver.
    if (receiver != groups_.size()) RemoveLaterDuplicates(groups_[receiver]);
  }
  // A select without options leaves an empty group, which is dropped here. When nothing remains,
  // End reports no address at all.
  std::erase_if(groups_, [](const std::vector<std::string>& group) { return group.empty(); });
}

std::vector<std::string> TkxFormFields::Combinations(const TkxDynCStringsArray& groups) {
  // Each group's share of the alternatives: all of them while the product stays within
  // the limit, afterwards only the first, so a form with many fields cannot flood the scan.
  std::vector<std::size_t> taken(groups.size(), 0);
  std::size_t count = 1;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::size_t size = groups[g].size();
    if (size == 0) continue;
    // Example with sizes 2, 600 and 3: the first gives count 2. 2×600 = 1200 exceeds 1024, so the
    // second takes 1. 2×3 = 6 fits, so the third takes all 3, for 6 combinations in total.
    taken[g] = count * size <= kMaxFormCombinations ? size : 1;
    count *= taken[g];
  }
  std::vector<std::string> combinations(count);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (taken[g] == 0) continue;
    // Combination j takes alternative j % taken[g].
    for (std::size_t j = 0; j < count; ++j) {
      std::string& combination = combinations[j];
      if (!combination.empty()) combination.push_back('&');
      combination.append(groups[g][j % taken[g]]);
    }
    // Sorting by CompareStr after each group makes identical prefixes adjacent, in blocks whose
    // size is a multiple of the next group's taken count. The cyclic assignment then pairs every
    // prefix with every alternative, so [a1,a2]×[b1,b2] yields all four pairs.
    std::sort(combinations.begin(), combinations.end(),
              [](const std::string& a, const std::string& b) { return CompareStr(a, b) < 0; });
  }
  return combinations;
}

std::vector<std::string> TkxFormFields::End() {
  std::vector<std::string> addresses;
  if (groups_.empty()) {
    // A form without fields leads to its action exactly as given.
    addresses.push_back(action_);
  } else {
    MergeRadioGroups();
    // An action with a query of its own takes the fields as further parameters.
    const char* separator = "?";
    // For "s?x=1" the separator is "&". For "s?" or "s?x=1&" it is empty, so no extra separator is
    // added.
    if (action_has_query_) separator = action_.ends_with('?') || action_.ends_with('&') ? "" : "&";
    if (!groups_.empty()) {
      for (const std::string& combination : Combinations(groups_)) {
        addresses.push_back(action_ + separator + combination);
      }
    }
  }
  groups_.clear();
  radio_names_.clear();
  // Also closes a select left open by a form that ended without </select>.
  EndSelect();
  return addresses;
}

}  // namespace velmora
