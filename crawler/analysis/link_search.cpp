// The link search in style sheets and scripts: regular expressions find the texts that
// may be addresses, and the candidate test keeps those that look like files or folders.

#include <algorithm>

#include "crawler/analysis/link_search_expressions.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/script_candidates.h"
#include "crawler/analysis/script_words.h"
#include "crawler/workers/work_items.h"
#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/regex.h"
#include "parsing/sgml_doc_utilities.h"
#include "sitedata/uri_address.h"

namespace velmora {

namespace {

// The page-tracking script of the web-analytics service, which every tracked page names
// and which is never part of the site.
constexpr std::string_view kTrackingScriptHost = ".google-analytics.com";
constexpr std::string_view kTrackingScriptPath = "/ga.js";

bool IsTrackingScript(std::string_view text) {
  if (text.size() < kTrackingScriptPath.size() || !text.ends_with(kTrackingScriptPath)) return false;
  std::string_view host = text.substr(0, text.size() - kTrackingScriptPath.size());
  for (std::string_view scheme : {"https://", "http://", "//"}) {
    if (host.starts_with(scheme)) {
      host.remove_prefix(scheme.size());
      break;
    }
  }
  if (host == kTrackingScriptHost) return true;
  // "www.google-analytics.com" and "ssl.google-analytics.com" name the same script.
  const std::size_t dot = host.find('.');
  return dot != std::string_view::npos && dot > 0 && host.substr(dot) == kTrackingScriptHost &&
         FindFirstOfSet(host.substr(0, dot), "/:") == std::string_view::npos;
}

// Texts that are code rather than an address: an escape sequence ("\n", "\\", "\x41"),
// braces, or a bare scheme.
bool LooksLikeScriptCode(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\\' && (IsAsciiAlnum(text[i + 1]) || text[i + 1] == '\\')) return true;
  }
  return FindFirstOfSet(text, "{}") != std::string_view::npos || text == "http://" || text == "https://";
}

bool BeginsOrEndsWith(std::string_view text, std::string_view delimiter) {
  return !delimiter.empty() && (text.starts_with(delimiter) || text.ends_with(delimiter));
}

bool ExtensionListed(std::string_view extension, const TkxWebSiteLinksFetcher_Options& s) {
  if (s.ListPathExts.empty()) return extension.size() >= 3 && extension.size() <= 5;
  return std::any_of(s.ListPathExts.begin(), s.ListPathExts.end(), [&](const std::string& listed) {
    return s.ListPathExtsCase ? listed == extension : SameText(listed, extension);
  });
}

// The group's text when it took part in the match and is not empty.
bool GroupText(const TkxRegex& regex, int group, std::string& text) {
  if (regex.MatchLen(group) <= 0) return false;
  text = regex.Match(group);
  return true;
}

// The same as a 0-based position in the text searched.
bool GroupSpan(const TkxRegex& regex, int group, TkxScriptCandidates::Span& span) {
  if (regex.MatchLen(group) <= 0) return false;
  span = {static_cast<std::size_t>(regex.MatchPos(group) - 1), static_cast<std::size_t>(regex.MatchLen(group))};
  return true;
}

}  // namespace

bool TkxPageAnalyzer::IsLinkCandidate(std::string_view text, bool script, const TkxWebSiteLinksFetcher_Options& s) {
  if (text.empty()) return false;
  // A style sheet's url() and @import name a file whatever its extension; only a fragment
  // of the same document (an SVG filter) or an inline image names none.
  if (!script) return text.front() != '#' && !(text.size() >= 5 && SameText(text.substr(0, 5), "data:"));
  if (UriIsWebAddress(text) || PathIsLocal(text)) return true;
  if (script && LooksLikeScriptCode(text)) return false;
  const std::string stripped = UriStripQuery(text);
  if (stripped.empty()) return false;
  if (BeginsOrEndsWith(stripped, s.PathDelimiter)) return true;
  const std::size_t dot = stripped.rfind('.');
  if (dot == std::string::npos) return false;
  return ExtensionListed(std::string_view(stripped).substr(dot), s);
}

void TkxPageAnalyzer::AnalyzeStyleSheet(std::string_view text) {
  if (text.empty()) return;
  for (const TkxStyleSearch& search : kStyleSearches) {
    TkxRegex regex;
    regex.SetModifiers(kLinkSearchModifiers);
    regex.SetExpression(search.Expression);
    std::string candidate;
    for (bool found = regex.ExecText(text); found; found = regex.ExecNext()) {
      if (GroupText(regex, search.Group, candidate) && IsLinkCandidate(candidate, false, s_)) {
        Report(candidate, TkxRelationKind::Source, false);
      }
    }
  }
}

void TkxPageAnalyzer::AnalyzeScript(std::string_view text, TkxScriptCandidates* convertible) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (std::all_of(text.begin(), text.end(), blank)) return;

  // First phase: addresses given to the location or to window.open, reported as they
  // stand (AddFoundLink applies its own checks).
  FindScriptWordCandidates(text, s_.SearchLinksJavascriptEx, [&](std::size_t start, std::string_view candidate) {
    if (convertible != nullptr) convertible->AddWordValue(start, candidate.size());
    if (candidate.ends_with('\\') && !candidate.ends_with("\\\\")) candidate.remove_suffix(1);
    Report(candidate, TkxRelationKind::Source, false);
  });
  if (!s_.SearchLinksJavascriptEx) return;

  // Second phase: the strings of assignments, array literals and call arguments. Only
  // texts that look like addresses are taken meanwhile.
  TkxAnalyzeLinkItem& item = *page_.Item;
  const bool accept_any = item.AcceptAnyText;
  item.AcceptAnyText = false;
  struct Restore {
    TkxAnalyzeLinkItem& item;
    bool value;
    ~Restore() { item.AcceptAnyText = value; }
  } restore{item, accept_any};

  TkxRegex statements;
  statements.SetModifiers(kLinkSearchModifiers);
  statements.SetExpression(kScriptStatementExpression);
  TkxScriptCandidates::Span part;
  for (bool found = statements.ExecText(text); found; found = statements.ExecNext()) {
    if (!GroupSpan(statements, 2, part) && !GroupSpan(statements, 4, part)) {
      if (statements.MatchPos(8) > 0) {
        const std::string called = statements.Match(7);
        if (called.find("_trackPageview") != std::string::npos || called.find("urchinTracker") != std::string::npos ||
            called == "RegExp") {
          continue;
        }
        if (!GroupSpan(statements, 8, part)) continue;
      } else if (!GroupSpan(statements, 12, part)) {
        continue;
      }
    }
    ScriptStrings(text, part.Position, part.Length, convertible);
  }
}

void TkxPageAnalyzer::ScriptStrings(std::string_view text, std::size_t position, std::size_t length,
                                    TkxScriptCandidates* convertible) {
  TkxRegex strings;
  strings.SetModifiers(kLinkSearchModifiers);
  strings.SetExpression(kScriptStringExpression);
  TkxScriptCandidates::Span span;
  for (bool found = strings.ExecText(text.substr(position, length)); found; found = strings.ExecNext()) {
    if (!GroupSpan(strings, 4, span) && !GroupSpan(strings, 7, span) && !GroupSpan(strings, 9, span) &&
        !GroupSpan(strings, 12, span)) {
      continue;
    }
    const std::string_view candidate = text.substr(position + span.Position, span.Length);
    const bool markup = TkxSgmlDocUtilities::ContainsMarkup(candidate);
    const bool address = !markup && IsLinkCandidate(candidate, true, s_);
    // The conversion tells the tracking script by a test of its own, so the string is
    // handed to it before this search passes the script over.
    if (convertible != nullptr && (markup || address)) convertible->Add(position + span.Position, span.Length);
    if (IsTrackingScript(candidate)) continue;
    if (markup) {
      AnalyzeHtml(candidate);
    } else if (address) {
      Report(candidate, TkxRelationKind::Source, false);
    }
  }
}

}  // namespace velmora
