/*
 * Small text helpers around the element reader: XML escaping and unescaping as single replacement
 * passes, tests for an address scheme at the start of a value, a markup probe that walks the text
 * with TkxSgmlDocReader until the first non-text element, whitespace tidying through a fixed
 * series of replacements, and comment removal with one regular expression. No function keeps state
 * between calls.
 */
#include "parsing/sgml_doc_utilities.h"

#include <initializer_list>

#include "foundation/ascii_text.h"
#include "foundation/text_mode.h"
#include "parsing/byte_classes.h"
#include "parsing/regex.h"
#include "parsing/sgml_doc_reader.h"

namespace velmora {

namespace {

// "scheme:" at the start of `text` (blanks around it allowed, any case); `rest` receives
// what follows the ":" and its blanks.
bool StartsWithScheme(std::string_view text, std::initializer_list<std::string_view> schemes, std::string_view* rest) {
  std::size_t start = 0;
  while (start < text.size() && parsing_detail::IsBlank(text[start])) ++start;
  // Schemes are given in lower case and compared byte by byte with the lower-cased text. For "
  // FTPS : x" with {"ftp", "ftps"}, "ftp" matches but is followed by "S", which is neither a blank
  // nor ":", so the loop moves on and "ftps" succeeds with rest "x".
  for (std::string_view scheme : schemes) {
    // start never exceeds the size, so this subtraction cannot wrap.
    if (text.size() - start < scheme.size()) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < scheme.size(); ++k) same = LowerChar(text[start + k]) == scheme[k];
    if (!same) continue;
    std::size_t i = start + scheme.size();
    while (i < text.size() && parsing_detail::IsBlank(text[i])) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && parsing_detail::IsBlank(text[i])) ++i;
    if (rest) *rest = text.substr(i);
    return true;
  }
  return false;
}

// Comments, and whole style and script elements so that comments inside them survive.
constexpr std::string_view kCommentExpression =
    R"re(((<[\s]*style(>|\s[^>]*>).*?<[\s]*/style[\s]*>)|(<[\s]*script(>|\s[^>]*>).*?<[\s]*/script[\s]*>)|(<[\s]*![\s]*[-]{2}([\s]*[-]*[\s]*>|.*?[-]+[\s]*>))))re";

}  // namespace

std::string TkxSgmlDocUtilities::EscapeXml(std::string_view text) {
  static constexpr TextReplacement kEscapes[] = {
      {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}};
  return ReplaceInOnePass(text, kEscapes);
}

std::string TkxSgmlDocUtilities::UnescapeXml(std::string_view text) {
  // One pass gives the same result as replacing "&lt;", "&gt;", "&quot;", "&apos;" and
  // then "&amp;" over the whole text: no replacement produces an "&", so "&amp;lt;"
  // becomes "&lt;" either way.
  static constexpr TextReplacement kReferences[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  return ReplaceInOnePass(text, kReferences);
}

bool TkxSgmlDocUtilities::ContainsMarkup(std::string_view text) {
  TkxElementExCore element;
  TkxSgmlDocReader::InitElement(text, element);
  // Stops at the first element that is not a text run, so the text is read to its end only when it
  // holds no markup.
  for (int32_t position = 0;; position = element.Result.Cursor) {
    TkxSgmlDocReader::ReadElement(text, position, element);
    if (element.Result.ElementStart < 0) return false;
    if (element.Kind != TkxElementKind::ekText) return true;
  }
}

bool TkxSgmlDocUtilities::IsMailtoLink(std::string_view text, std::string* address) {
  std::string_view rest;
  if (!StartsWithScheme(text, {"mailto"}, &rest)) return false;
  while (!rest.empty() && parsing_detail::IsBlank(rest.back())) rest.remove_suffix(1);
  if (address) address->assign(rest);
  return true;
}

bool TkxSgmlDocUtilities::IsNewsLink(std::string_view text) {
  return StartsWithScheme(text, {"news"}, nullptr);
}

bool TkxSgmlDocUtilities::IsFtpLink(std::string_view text) {
  return StartsWithScheme(text, {"ftp", "ftps"}, nullptr);
}

bool TkxSgmlDocUtilities::IsTelnetLink(std::string_view text) {
  return StartsWithScheme(text, {"telnet"}, nullptr);
}

std::string TkxSgmlDocUtilities::CompactWhiteSpace(std::string_view text) {
  // Line breaks are unified to "\n" first, so the passes below need to handle only one form; CR LF
  // is restored at the end.
  std::string out = ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
  static constexpr std::string_view kPasses[][2] = {{"\t", " "},    {"  ", " "}, {"\n ", "\n"},
                                                    {"\n\n", "\n"}, {"< ", "<"}, {" >", ">"}};
  // Order matters: tabs become blanks before doubled blanks are merged, and a blank after a line
  // break is dropped before empty lines are merged, so "\n \n" ends as "\n".
  for (const auto& pass : kPasses) out = ReplaceAll(out, pass[0], pass[1]);
  return ReplaceAll(out, "\n", "\r\n");
}

std::string TkxSgmlDocUtilities::StripComments(std::string_view text) {
  TkxRegex regex;
  regex.SetModifiers("gis");
  regex.SetExpression(kCommentExpression);
  return regex.ReplaceEach(text, [](TkxRegex& match) {
    // Group 2 is the style alternative and group 4 the script alternative. Such a match is
    // returned as it was, so comment markers inside those elements are consumed without being
    // removed, and only a bare comment is replaced by nothing.
    const bool style_or_script = match.MatchPos(2) > 0 || match.MatchPos(4) > 0;
    return style_or_script ? match.Match(0) : std::string();
  });
}

}  // namespace velmora
