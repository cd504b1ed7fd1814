#include "crawler/analysis/script_strings.h"

#include <initializer_list>
#include <string>

#include "crawler/analysis/link_search_expressions.h"
#include "parsing/regex.h"

namespace velmora {
namespace {

struct Span {
  std::size_t Position = 0;
  std::size_t Length = 0;
};

// The first of `groups` that took part in the match and is not empty, with its 0-based
// position in the text searched.
bool FirstGroup(const TkxRegex& regex, std::initializer_list<int> groups, Span& span) {
  for (const int group : groups) {
    if (regex.MatchLen(group) <= 0) continue;
    span = {static_cast<std::size_t>(regex.MatchPos(group) - 1), static_cast<std::size_t>(regex.MatchLen(group))};
    return true;
  }
  return false;
}

// The arguments of calls whose strings name no file of the site: the analytics
// tracker's page views and regular expressions.
bool IsPassedOverCall(const std::string& called) {
  return called.find("_trackPageview") != std::string::npos || called.find("urchinTracker") != std::string::npos ||
         called == "RegExp";
}

// The part of a statement whose strings are searched; false when it has none.
bool StatementPart(const TkxRegex& statements, Span& part) {
  if (FirstGroup(statements, {kStatementAssignedArray, kStatementArrayAfterComma}, part)) return true;
  if (statements.MatchPos(kStatementCallArguments) > 0) {
    return !IsPassedOverCall(statements.Match(kStatementCalledName)) &&
           FirstGroup(statements, {kStatementCallArguments}, part);
  }
  return FirstGroup(statements, {kStatementAssignedValue}, part);
}

}  // namespace

void FindScriptStrings(std::string_view text,
                       const std::function<void(std::size_t start, std::string_view string)>& found) {
  TkxRegex statements;
  statements.SetModifiers(kLinkSearchModifiers);
  statements.SetExpression(kScriptStatementExpression);
  TkxRegex strings;
  strings.SetModifiers(kLinkSearchModifiers);
  strings.SetExpression(kScriptStringExpression);
  Span part;
  Span string;
  for (bool found_part = statements.ExecText(text); found_part; found_part = statements.ExecNext()) {
    if (!StatementPart(statements, part)) continue;
    const std::string_view part_text = text.substr(part.Position, part.Length);
    for (bool found_string = strings.ExecText(part_text); found_string; found_string = strings.ExecNext()) {
      if (!FirstGroup(strings, {kStringSingleQuoted, kStringDoubleQuoted, kStringBeforeQuote, kStringUnquoted},
                      string)) {
        continue;
      }
      found(part.Position + string.Position, text.substr(part.Position + string.Position, string.Length));
    }
  }
}

}  // namespace velmora
