#pragma once

// The fields of one HTML form and the GET addresses they can produce: every combination
// of one alternative per field group, in sorted order.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Field groups of a form: each group lists the alternatives of one field, each a field
// name, "=" and a value.
using TkxDynCStringsArray = std::vector<std::vector<std::string>>;

class TkxFormFields {
 public:
  // Starts a new form (the previous form's fields are dropped).
  void Begin(std::string_view action, std::string_view method);
  bool MethodAccepted() const { return method_accepted_; }

  // A group with one alternative "name=value".
  void AddField(std::string_view name, std::string_view value);
  // A group with the alternatives "name=" and "name=on".
  void AddCheckbox(std::string_view name);
  // A group "name=value" whose name is remembered for merging the radio buttons.
  void AddRadio(std::string_view name, std::string_view value);
  // A new empty group that receives the options until EndSelect.
  void BeginSelect(std::string_view name);
  // "select name=value" into the open select's group; nothing without one.
  void AddOption(std::string_view value);
  void EndSelect();
  bool InSelect() const { return current_group_ >= 0; }

  // The addresses the form leads to: the action alone without fields, nothing when every
  // group is empty, else the action followed by each combination after "?" (after "&"
  // when the action has a query already). Clears the fields.
  std::vector<std::string> End();

  // The groups after the radio buttons of one name were merged into one group and empty
  // groups dropped (exposed for tests).
  const TkxDynCStringsArray& Groups() const { return groups_; }
  void MergeRadioGroups();

  // Every combination of one alternative per non-empty group, joined by "&", sorted. Once
  // the count would pass kMaxFormCombinations, the remaining groups give only their first
  // alternative.
  static constexpr std::size_t kMaxFormCombinations = 1024;
  static std::vector<std::string> Combinations(const TkxDynCStringsArray& groups);

 private:
  std::string action_;
  bool action_has_query_ = false;
  bool method_accepted_ = false;
  TkxDynCStringsArray groups_;
  std::vector<std::string> radio_names_;
  int current_group_ = -1;
  std::string select_name_;
};

}  // namespace velmora
