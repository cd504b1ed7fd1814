#pragma once

// Value notation of the website data files: booleans "T"/"F", dates
// "yyyy-mm-dd hh:mm:ss", decimal integers, the five XML entities, and the conversion
// of record texts (system code page) to and from the files' UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

inline std::string_view BoolToXmlText(bool value) {
  return value ? "T" : "F";
}
// Trimmed: empty, "0" or starting with F/N/f/n is false; "1" or starting with T/Y/t/y is
// true; otherwise true when the text is a decimal number above 0.
bool XmlTextToBool(std::string_view text);

// `value` is a date-time in days since 30 Dec 1899, the fraction being the time of day
// (rounded to the millisecond, then cut to the second).
std::string DateTimeToXmlText(double value);
// Cut at the first "+", a "T" read as a blank; "yyyy-mm-dd" with an optional
// " hh:mm" or " hh:mm:ss". Text that does not read as a date gives 0.
double XmlTextToDateTime(std::string_view text);

// A trimmed decimal integer with an optional sign; values beyond 64 bits are held to
// its range. False (and `value` untouched) when the text is not a number.
bool XmlTextToInteger(std::string_view text, int64_t& value);
// The number held to [low, high], or `default_value` when the text is not a number.
int64_t XmlTextToIntegerIn(std::string_view text, int64_t default_value, int64_t low, int64_t high);

// Appends a record text as valid UTF-8 (from the system code page; a byte that is not
// part of a valid sequence counts as its Latin-1 character), with "&", "<", ">", '"'
// and "'" written as entities when `escape` is set.
void AppendXmlText(std::string& out, std::string_view text, bool escape);
// Turns the five entities back into their characters.
std::string XmlDecodeText(std::string_view text);

// XmlDecodeText without a copy for the common text that holds no entity.
class DataFileTextDecoder {
 public:
  // The view stays valid until the next call or the text's end of life.
  std::string_view Decode(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return text;
    buffer_ = XmlDecodeText(text);
    return buffer_;
  }

 private:
  std::string buffer_;
};

}  // namespace velmora
