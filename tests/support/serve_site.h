#pragma once

#include <string>
#include <vector>

namespace velmora::test {

// Runs scripts/serve-site, the one nginx starter of the tests, the demo and the benchmarks,
// with `arguments` ("start ...", "stop ..."); its output (standard and error streams).
// Throws std::runtime_error when it fails.
std::string ServeSite(std::vector<std::string> arguments);

}  // namespace velmora::test
