#pragma once

// The expressions and search words of the link search in style sheets and scripts. The
// link conversion of saved copies uses the same ones, so both find the same candidates
// at the same places. Every expression runs with the modifiers kLinkSearchModifiers.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kLinkSearchModifiers = "gis";

// url(...) in any property or rule (backgrounds, fonts, cursors, masks, list images,
// @import url(...)): the address is group 2, between matching quotes or none.
inline constexpr std::string_view kStyleUrlExpression = R"(url[\s]*\([\s]*(['"]?)(.*?)\1[\s]*\))";
inline constexpr int kStyleUrlGroup = 2;
// @import "...": the address is group 2 (the url() form is found above).
inline constexpr std::string_view kStyleImportExpression = R"(@import[\s]+(['"])(.*?)\1)";
inline constexpr int kStyleImportGroup = 2;
// The plain strings of image-set(): the first one, and each after a resolution and a
// comma ("a.png" 1x, "b.png" 2x); the address is group 2.
inline constexpr std::string_view kStyleImageSetExpression =
    R"((?:image-set[\s]*\(|[0-9.]+(?:x|dppx|dpi|dpcm)[\s]*,)[\s]*(['"])(.*?)\1)";
inline constexpr int kStyleImageSetGroup = 2;

// The searches of a style sheet, for the link search and the conversion alike.
struct TkxStyleSearch {
  std::string_view Expression;
  int Group;
};
inline constexpr TkxStyleSearch kStyleSearches[] = {{kStyleUrlExpression, kStyleUrlGroup},
                                                    {kStyleImportExpression, kStyleImportGroup},
                                                    {kStyleImageSetExpression, kStyleImageSetGroup}};

// Script statements: group 2 an array literal assigned to a name, group 4 an array
// literal after a comma, group 7 a called name with its arguments in group 8, group 12
// an assigned value.
inline constexpr std::string_view kScriptStatementExpression =
    R"(([\s]*[a-z0-9_]+[\s]*=[\s]*\[([^\]]*)\])|([\s]*,[\s]*\[([^\]]*)\])|(([\s]*[a-z0-9_]+[\s]*=)?[\s]*([a-z0-9_.]+)[\s]*\(([^)]*)\))|([\s]*[a-z0-9_]+[\s]*(\[[a-z0-9_]+\][\s]*)?=[\s]*('|")?(.*?)('|")?[\s]*(;|\n)))";
// The strings of a statement part: group 4 single-quoted, group 7 double-quoted, group 9
// the text before a quote, group 12 the rest.
inline constexpr std::string_view kScriptStringExpression =
    R"(\s*(,|;|\+|\[)?\s*((')([^']*)(')?|(")([^"]*)(")?|(.*?)\s*('|")\s*(,|;|\+)?|(.+)))";

// Words after which a script gives an address, in the order they are searched.
inline constexpr std::string_view kScriptSearchWords[] = {"window.open(", "location.href", "document.url", "location"};

}  // namespace velmora
