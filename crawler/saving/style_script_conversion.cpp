// The style-sheet, script and manifest converters: the same expressions, search words
// and readers as the link search, with the positions of what they find.

#include <algorithm>

#include "crawler/analysis/link_search_expressions.h"
#include "crawler/analysis/manifest_icons.h"
#include "crawler/analysis/module_imports.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/script_candidates.h"
#include "crawler/analysis/script_strings.h"
#include "crawler/analysis/script_words.h"
#include "crawler/saving/content_conversion.h"
#include "crawler/saving/saved_copy.h"
#include "crawler/scope/link_scope.h"
#include "foundation/text_mode.h"
#include "parsing/regex.h"
#include "parsing/sgml_doc_utilities.h"

namespace velmora {

namespace {

// A group that took part and is not empty: its 0-based position and text.
bool Group(const TkxRegex& regex, int group, std::size_t& position, std::string& text) {
  if (regex.MatchLen(group) <= 0) return false;
  position = static_cast<std::size_t>(regex.MatchPos(group) - 1);
  text = regex.Match(group);
  return true;
}

// The analytics page-tracking script, never part of the site and never downloaded.
bool IsTrackingScriptAddress(std::string_view text) {
  const std::string lower = LowerCase(text);
  if (!lower.ends_with("google-analytics.com/ga.js")) return false;
  const std::size_t host = lower.find("//");
  return host != std::string::npos && lower.find('/', host + 2) == lower.size() - 6;
}

bool IsInternalAddress(const TkxSavedCopy& copy, std::string_view address) {
  TkxCleanLinkData clean;
  clean.Address.assign(address);
  copy.Scope().CleanLink(clean);
  return clean.Internal;
}

// A script candidate in its local form. A single trailing backslash (an escaped quote in
// the script) is set aside and put back after the conversion. `location`: a value the
// script gives the location or window.open, tested as the link search tests it.
void ConvertScriptCandidate(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data, std::size_t position,
                            std::string_view candidate, bool location = false) {
  const bool trailing = candidate.ends_with('\\') && !candidate.ends_with("\\\\");
  std::string_view address = trailing ? candidate.substr(0, candidate.size() - 1) : candidate;
  if (address.empty()) return;
  if (location && !TkxPageAnalyzer::IsScriptAddress(address, true, copy.Settings())) return;
  std::string local = copy.ConvertGuessedLink(data.PageAddress, address);
  if (trailing) local.push_back('\\');
  data.Replace(position, candidate, std::move(local));
}

// One string of a statement part, at `position` of the content.
void ConvertScriptString(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data, std::size_t position,
                         std::string_view candidate) {
  if (IsTrackingScriptAddress(candidate)) return;
  if (TkxSgmlDocUtilities::ContainsMarkup(candidate)) {
    TkxFixContentToDisk_Data inner = data.Embedded(data.Content.substr(position, candidate.size()));
    inner.CandidatesOnly = false;
    ConvertHtmlLinks(copy, inner);
    data.Replace(position, inner.Content, inner.Result());
  } else if (TkxPageAnalyzer::IsLinkCandidate(candidate, true, copy.Settings())) {
    ConvertScriptCandidate(copy, data, position, candidate);
  }
}

}  // namespace

void ConvertStyleSheetLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data) {
  if (data.Content.empty()) return;
  for (const TkxStyleSearch& search : kStyleSearches) {
    TkxRegex regex;
    regex.SetModifiers(kLinkSearchModifiers);
    regex.SetExpression(search.Expression);
    std::size_t position = 0;
    std::string candidate;
    for (bool found = regex.ExecText(data.Content); found; found = regex.ExecNext()) {
      if (!Group(regex, search.Group, position, candidate)) continue;
      if (!TkxPageAnalyzer::IsLinkCandidate(candidate, false, copy.Settings())) continue;
      data.Replace(position, candidate, copy.ConvertLink(data.PageAddress, candidate, true, true));
    }
  }
}

void ConvertScriptLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data, const TkxScriptCandidates* found_strings) {
  const std::string_view text = data.Content;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; })) return;
  const TkxWebSiteLinksFetcher_Options& s = copy.Settings();

  // Module specifiers first: where the call search below finds one too (import("…")),
  // the specifier's form, which the module loader accepts, is the one kept.
  const auto specifier = [&](std::size_t start, std::string_view text_of) {
    data.Replace(start, text_of, ModuleSpecifierPath(copy.ConvertLink(data.PageAddress, text_of, true, true)));
  };
  if (found_strings != nullptr) {
    for (const TkxScriptCandidates::Span& value : found_strings->ModuleSpecifiers()) {
      specifier(value.Position, text.substr(value.Position, value.Length));
    }
  } else {
    FindModuleSpecifiers(text, specifier);
  }
  // Of another host's script nothing else was followed.
  if (!IsInternalAddress(copy, data.PageAddress)) return;

  // First phase: texts given to the location or to window.open, at the same places the
  // link search takes them.
  if (found_strings != nullptr) {
    for (const TkxScriptCandidates::Span& value : found_strings->WordValues()) {
      ConvertScriptCandidate(copy, data, value.Position, text.substr(value.Position, value.Length));
    }
  } else {
    FindScriptWordCandidates(text, s.SearchLinksJavascriptEx, [&](std::size_t start, std::string_view candidate) {
      ConvertScriptCandidate(copy, data, start, candidate, true);
    });
  }
  if (!s.SearchLinksJavascriptEx) return;

  // Second phase: the strings of assignments, array literals and call arguments.
  const bool candidates_only = data.CandidatesOnly;
  data.CandidatesOnly = true;
  if (found_strings != nullptr) {
    for (const TkxScriptCandidates::Span& string : found_strings->Strings()) {
      ConvertScriptString(copy, data, string.Position, text.substr(string.Position, string.Length));
    }
  } else {
    FindScriptStrings(
        text, [&](std::size_t start, std::string_view string) { ConvertScriptString(copy, data, start, string); });
  }
  data.CandidatesOnly = candidates_only;
}

void ConvertManifestLinks(TkxSavedCopy& copy, TkxFixContentToDisk_Data& data) {
  FindManifestSources(data.Content, [&](const TkxManifestSource& source) {
    data.Replace(source.Position, data.Content.substr(source.Position, source.Length),
                 JsonStringContent(copy.ConvertLink(data.PageAddress, source.Address, true, true)));
  });
}

}  // namespace velmora
