#pragma once

// The common response-header parser of the web engines and the resolution of a
// redirect location. Pure functions: any thread may call them.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// A "Location:" value resolved against the address that was requested:
//   "//host/x"           -> the current scheme + ":" + value
//   "http://..."         -> unchanged (also "https://", compared without regard to case)
//   "/x"                 -> the current scheme and host (with port) + value
//   "x"                  -> the current address's directory (ending in "/") + value
//   ""                   -> ""
std::string ResolveRedirectLocation(std::string_view current_address, std::string_view location);

// What raw header text said. Names are compared with their letter case, as the
// system client hands them over: "content-type:" is not "Content-Type:".
struct TkxParsedHeaders {
  std::string Text;        // the text with every line break as CR LF
  bool HasStatus = false;  // the status line gave a number of 0 or more
  int Status = 0;
  std::string RedirectTarget;  // resolved "Location:" (empty when none)
  double LastModified = 0;     // days since 1899-12-30, local time; 0 = none
  bool HasContentType = false;
  uint16_t HeaderKinds = 0;  // content kind | charset kind << 8, from "Content-Type:"
  bool HasContentLength = false;
  int32_t ContentLength = 0;
  std::string ContentLanguage;
};

TkxParsedHeaders ParseRawHeaderText(std::string_view raw, std::string_view current_address);

// The trimmed value of the first "Name:" line of header text (names compared without
// regard to case), or an empty text when no line has it.
std::string HeaderValueOf(std::string_view headers, std::string_view name);

// Every CR LF, lone CR and lone LF as CR LF.
std::string NormaliseLineBreaks(std::string_view text);

}  // namespace velmora
