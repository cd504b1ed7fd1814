#pragma once

#include <stdexcept>

namespace velmora {

// A parameter outside what the callee accepts (for example a duplicate added to a list
// that refuses duplicates).
class EkxParamOutOfValidRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

}  // namespace velmora
