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

// Script statements; the parts whose strings are searched are the groups below.
inline constexpr std::string_view kScriptStatementExpression =
    R"(([\s]*[a-z0-9_]+[\s]*=[\s]*\[([^\]]*)\])|([\s]*,[\s]*\[([^\]]*)\])|(([\s]*[a-z0-9_]+[\s]*=)?[\s]*([a-z0-9_.]+)[\s]*\(([^)]*)\))|([\s]*[a-z0-9_]+[\s]*(\[[a-z0-9_]+\][\s]*)?=[\s]*('|")?(.*?)('|")?[\s]*(;|\n)))";
inline constexpr int kStatementAssignedArray = 2;    // name = [ ... ]
inline constexpr int kStatementArrayAfterComma = 4;  // , [ ... ]
inline constexpr int kStatementCalledName = 7;       // name( ... )
inline constexpr int kStatementCallArguments = 8;    // its arguments
inline constexpr int kStatementAssignedValue = 12;   // name = value;
// The strings of a statement part, each in one of the groups below.
inline constexpr std::string_view kScriptStringExpression =
    R"(\s*(,|;|\+|\[)?\s*((')([^']*)(')?|(")([^"]*)(")?|(.*?)\s*('|")\s*(,|;|\+)?|(.+)))";
inline constexpr int kStringSingleQuoted = 4;
inline constexpr int kStringDoubleQuoted = 7;
inline constexpr int kStringBeforeQuote = 9;
inline constexpr int kStringUnquoted = 12;  // the rest of the part

// Words after which a script gives an address, in the order they are searched.
inline constexpr std::string_view kScriptSearchWords[] = {"window.open(", "location.href", "document.url", "location"};

}  // namespace velmora
