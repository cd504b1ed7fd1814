/*
 * Runs commands through popen with standard error merged into the pipe and collects all output;
 * quotes text as a single shell word.
 */
#include "tests/support/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace velmora::test {

ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // A quote cannot appear inside single quotes, so it ends the run, adds an escaped quote and
      // reopens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace velmora::test
