#pragma once

// Running a tool of the system (xmllint, python3, cmake, dpkg-deb) from a test.

#include <string>
#include <string_view>

namespace velmora::test {

struct ShellResult {
  int status = -1;     // the exit status, -1 when the command did not end normally
  std::string output;  // standard output and standard error together
};

// Runs `command` with /bin/sh and waits for it.
ShellResult RunShell(const std::string& command);
// `text` as one word of a shell command line.
std::string ShellQuote(std::string_view text);

}  // namespace velmora::test
