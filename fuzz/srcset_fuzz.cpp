// Arbitrary bytes read as a srcset value. Besides the sanitizers' checks, the addresses
// must lie inside the value in order, without blanks and without the commas that separate
// the candidates; and where the value holds no control character and no parenthesis
// (which the standard's tokenizer treats specially in descriptors), they must equal those
// of the HTML standard's algorithm for parsing a srcset attribute, written plainly here.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "crawler/analysis/reference_rules.h"
#include "foundation/ascii_text.h"
#include "fuzz/fuzz_check.h"

using namespace velmora;

namespace {

using Addresses = std::vector<std::pair<std::size_t, std::size_t>>;

bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The standard's steps, without the descriptors' parentheses: skip whitespace and commas,
// take the run of non-whitespace as the address; trailing commas end the candidate,
// otherwise its descriptors run to the next comma.
Addresses StandardAddresses(std::string_view value) {
  Addresses addresses;
  std::size_t at = 0;
  for (;;) {
    while (at < value.size() && (IsWhitespace(value[at]) || value[at] == ',')) ++at;
    if (at >= value.size()) return addresses;
    const std::size_t start = at;
    while (at < value.size() && !IsWhitespace(value[at])) ++at;
    std::size_t end = at;
    if (value[end - 1] == ',') {
      while (end > start && value[end - 1] == ',') --end;
    } else {
      while (at < value.size() && value[at] != ',') ++at;
    }
    if (end > start) addresses.emplace_back(start, end - start);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const Addresses addresses = SrcSetAddresses(value);

  std::size_t previous_end = 0;
  for (const auto& [start, length] : addresses) {
    Check(length > 0 && start >= previous_end && start + length <= value.size());
    const std::string_view address = value.substr(start, length);
    Check(address.front() != ',' && address.back() != ',');
    for (char c : address) Check(!IsBlankOrControl(c));
    previous_end = start + length;
  }

  bool plain = true;
  for (char c : value) {
    if ((IsBlankOrControl(c) && !IsWhitespace(c)) || c == '(' || c == ')') plain = false;
  }
  if (plain) Check(addresses == StandardAddresses(value));
  return 0;
}
