// The link search in style sheets and scripts: regular expressions find the texts that
// may be addresses, and the candidate test keeps those that look like files or folders.

#include <algorithm>

#include "crawler/analysis/link_search_expressions.h"
#include "crawler/analysis/manifest_icons.h"
#include "crawler/analysis/module_imports.h"
#include "crawler/analysis/page_analyzer.h"
#include "crawler/analysis/script_candidates.h"
#include "crawler/analysis/script_strings.h"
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

// Characters an address holds only percent-encoded, and a script's code holds all the
// time: blanks, brackets, asterisks, commas, quotes and the operators of expressions.
bool HasCodeCharacters(std::string_view text) {
  return FindFirstOfSet(text, " \t\r\n()[]{}<>*,'\"`$^|") != std::string_view::npos;
}

// File types a bare name may carry and still be a file: pages, style sheets, scripts,
// data, pictures, fonts and media.
bool IsKnownFileType(std::string_view extension) {
  static constexpr std::string_view kTypes[] = {
      ".htm", ".html", ".xhtml", ".shtml", ".php", ".asp", ".aspx", ".jsp",  ".css",         ".js",  ".mjs", ".json",
      ".xml", ".txt",  ".pdf",   ".png",   ".gif", ".jpg", ".jpeg", ".webp", ".avif",        ".svg", ".ico", ".bmp",
      ".tif", ".tiff", ".woff",  ".woff2", ".ttf", ".otf", ".eot",  ".mp4",  ".webm",        ".ogv", ".ogg", ".mp3",
      ".wav", ".m4a",  ".flac",  ".vtt",   ".swf", ".zip", ".gz",   ".wasm", ".webmanifest", ".csv"};
  const std::string lower = LowerCase(extension);
  return std::find(std::begin(kTypes), std::end(kTypes), lower) != std::end(kTypes);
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

}  // namespace

bool TkxPageAnalyzer::IsLinkCandidate(std::string_view text, bool script, const TkxWebSiteLinksFetcher_Options& s) {
  if (text.empty()) return false;
  // A style sheet's url() and @import name a file whatever its extension; only a fragment
  // of the same document (an SVG filter) or an inline image names none.
  if (!script) return text.front() != '#' && !(text.size() >= 5 && SameText(text.substr(0, 5), "data:"));
  return IsScriptAddress(text, false, s);
}

bool TkxPageAnalyzer::IsScriptAddress(std::string_view text, bool location, const TkxWebSiteLinksFetcher_Options& s) {
  if (text.empty() || HasCodeCharacters(text) || LooksLikeScriptCode(text)) return false;
  // A single trailing backslash escapes the quote that ends the string.
  if (text.ends_with('\\') && !text.ends_with("\\\\")) text.remove_suffix(1);
  if (PathIsLocal(text)) return true;
  std::string stripped = UriStripQuery(text);
  // Nothing but delimiters is none: a lone "/" joins the parts of a path ("a" + "/" + b),
  // "//" is a protocol-relative address without a host. Only the location may be sent to
  // the root.
  if (stripped.empty() || FindFirstNotOfSet(stripped, s.PathDelimiter) == std::string::npos) {
    return location && stripped == s.PathDelimiter;
  }
  bool folder_given = false;
  if (UriIsWebAddress(text)) {
    if (location) return true;
    // The path decides, as for a relative text: an XML namespace ("http://www.w3.org/2000/svg")
    // is an address of nothing to fetch.
    const std::size_t host = stripped.find("//");
    const std::size_t path = stripped.find('/', host == std::string::npos ? 0 : host + 2);
    if (path == std::string::npos) return true;  // a host's root
    stripped.erase(0, path);
    folder_given = true;
  }
  if (stripped.ends_with(s.PathDelimiter)) return true;
  // What a script gives the location is an address, extension or not.
  if (location && stripped.starts_with(s.PathDelimiter)) return true;
  const std::size_t folder = stripped.rfind(s.PathDelimiter);
  const std::size_t dot = stripped.rfind('.');
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return false;
  const std::string_view extension = std::string_view(stripped).substr(dot);
  if (!ExtensionListed(extension, s)) return false;
  // A name without a folder ("Date.now", "curses.nl", "jquery.fn") is mostly a member of
  // an object: only the extension of a well-known file type makes it an address.
  return folder_given || folder != std::string::npos || IsKnownFileType(extension);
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

void TkxPageAnalyzer::AnalyzeModuleSpecifiers(std::string_view text, TkxScriptCandidates* convertible) {
  FindModuleSpecifiers(text, [&](std::size_t start, std::string_view specifier) {
    if (convertible != nullptr) convertible->AddModuleSpecifier(start, specifier.size());
    Report(specifier, TkxRelationKind::Source, false);
  });
}

void TkxPageAnalyzer::AnalyzeScript(std::string_view text, TkxScriptCandidates* convertible) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  if (std::all_of(text.begin(), text.end(), blank)) return;
  AnalyzeModuleSpecifiers(text, convertible);

  // Everything else a script search finds is a guess: it is requested, but a guess that
  // misses is no broken link of the page.
  TkxAnalyzeLinkItem& item = *page_.Item;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore_guessing{item.Guessing, item.Guessing};
  item.Guessing = true;

  // First phase: addresses given to the location or to window.open.
  FindScriptWordCandidates(text, s_.SearchLinksJavascriptEx, [&](std::size_t start, std::string_view candidate) {
    if (candidate.ends_with('\\') && !candidate.ends_with("\\\\")) candidate.remove_suffix(1);
    if (!IsScriptAddress(candidate, true, s_)) return;
    if (convertible != nullptr) convertible->AddWordValue(start, candidate.size());
    Report(candidate, TkxRelationKind::Source, false);
  });
  if (!s_.SearchLinksJavascriptEx) return;

  // Second phase: the strings of assignments, array literals and call arguments. Only
  // texts that look like addresses are taken meanwhile.
  Restore restore_accept_any{item.AcceptAnyText, item.AcceptAnyText};
  item.AcceptAnyText = false;

  FindScriptStrings(
      text, [&](std::size_t start, std::string_view candidate) { ScriptString(start, candidate, convertible); });
}

void TkxPageAnalyzer::ScriptString(std::size_t start, std::string_view candidate, TkxScriptCandidates* convertible) {
  const bool markup = TkxSgmlDocUtilities::ContainsMarkup(candidate);
  const bool address = !markup && IsLinkCandidate(candidate, true, s_);
  // The conversion tells the tracking script by a test of its own, so the string is
  // handed to it before this search passes the script over.
  if (convertible != nullptr && (markup || address)) convertible->Add(start, candidate.size());
  if (IsTrackingScript(candidate)) return;
  if (markup) {
    AnalyzeHtml(candidate);
  } else if (address) {
    Report(candidate, TkxRelationKind::Source, false);
  }
}

void TkxPageAnalyzer::AnalyzeManifest(std::string_view text) {
  FindManifestSources(text,
                      [&](const TkxManifestSource& source) { Report(source.Address, TkxRelationKind::Source, false); });
}

}  // namespace velmora
