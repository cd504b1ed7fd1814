#include "crawler/analysis/module_imports.h"

#include "crawler/analysis/link_search_expressions.h"
#include "parsing/regex.h"

namespace velmora {

namespace {

// `import` or `export` as a statement (not a member such as `x.import`), then the clause
// up to `from`, or a dynamic import's parenthesis; the specifier is group 2.
constexpr std::string_view kModuleSpecifierExpression =
    R"((?:^|[^\w$.])(?:import[\s]*\([\s]*|(?:import|export)[\s]*(?:[\w$*{},\s]*?\bfrom[\s]*)?)(['"])([^'"\r\n]+)\1)";
constexpr int kSpecifierGroup = 2;

bool IsAddressSpecifier(std::string_view specifier) {
  for (std::string_view prefix : {"/", "./", "../", "http://", "https://"}) {
    if (specifier.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

void FindModuleSpecifiers(std::string_view text,
                          const std::function<void(std::size_t start, std::string_view specifier)>& found) {
  // Most scripts are no modules: a text without either word costs one search.
  if (text.find("import") == std::string_view::npos && text.find("export") == std::string_view::npos) return;
  TkxRegex regex;
  regex.SetModifiers(kLinkSearchModifiers);
  regex.SetExpression(kModuleSpecifierExpression);
  for (bool match = regex.ExecText(text); match; match = regex.ExecNext()) {
    if (regex.MatchLen(kSpecifierGroup) <= 0) continue;
    const auto start = static_cast<std::size_t>(regex.MatchPos(kSpecifierGroup) - 1);
    const std::string_view specifier = text.substr(start, static_cast<std::size_t>(regex.MatchLen(kSpecifierGroup)));
    if (IsAddressSpecifier(specifier)) found(start, specifier);
  }
}

std::string ModuleSpecifierPath(std::string path) {
  if (path.empty() || path.front() == '.' || path.front() == '/' || path.find("://") != std::string::npos) return path;
  return "./" + path;
}

}  // namespace velmora
