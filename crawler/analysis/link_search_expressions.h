#pragma once

// The expressions and search words of the link search in style sheets and scripts. The
// link conversion of saved copies uses the same ones, so both find the same candidates
// at the same places. Every expression runs with the modifiers kLinkSearchModifiers.

#include <string_view>

namespace velmora {

inline constexpr std::string_view kLinkSearchModifiers = "gis";

// background / background-image url(...): the address is group 4.
inline constexpr std::string_view kStyleUrlExpression =
    R"(background(-image)?[\s]*:[\s]*(#[0-9a-z]*[\s]*)?url[\s]*\([\s]*('|")?(.*?)('|"|\)|;))";
inline constexpr int kStyleUrlGroup = 4;
// @import url(...) and @import "...": the address is group 3.
inline constexpr std::string_view kStyleImportExpression =
    R"(@import[\s]+(url[\s]*\([\s]*)?('|")?(.*?)([\s]*)('|"|\)|;))";
inline constexpr int kStyleImportGroup = 3;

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
inline constexpr std::string_view kScriptSearchWords[] = {"window.open(", "location.href", "document.url",
                                                          "location"};

}  // namespace velmora
