// Fixed number notation of the website data files, independent of the locale.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "foundation/ascii_text.h"
#include "sitedata/uri_address.h"

namespace velmora {
namespace {

// Pattern "0.######": at most six decimals, trailing zeros and a bare "." dropped.
std::string FormatFixed(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[400];  // 309 integer digits, sign, point and six decimals at most
  const int length = std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text(buffer, static_cast<std::size_t>(length));
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") return std::string(1, '0');  // a negative value that rounds to zero
  return text;
}

template <typename Float>
Float ParseFixed(std::string_view text, Float default_value) {
  text = TrimBlanks(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return default_value;
  }
  if (text.empty()) return default_value;
  Float value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return default_value;
  return value;
}

}  // namespace

std::string TkxUriCommons::FloatToXmlText(double value) {
  return FormatFixed(value);
}

std::string TkxUriCommons::FloatToXmlText(float value) {
  return FormatFixed(static_cast<double>(value));
}

double TkxUriCommons::XmlTextToFloat(std::string_view text, double default_value) {
  return ParseFixed(text, default_value);
}

float TkxUriCommons::XmlTextToFloat(std::string_view text, float default_value) {
  return ParseFixed(text, default_value);
}

}  // namespace velmora
