/*
 * Runs the site-serving script as a child process through posix_spawn, with the script path put
 * before the caller's arguments. Standard output and standard error share one pipe, which is read
 * to its end before the child is reaped. The collected text is returned when the script exits
 * normally with status 0, and is put in the thrown message otherwise.
 */
#include "tests/support/serve_site.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace velmora::test {

std::string ServeSite(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VELMORA_SERVE_SITE_SCRIPT);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int out[2];  // close-on-exec, so that nginx, started in the background, does not hold it open
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("cannot run " + arguments.front());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must be closed here, or the read loop below would never see
  // end of file after the child exits.
  close(out[1]);
  std::string output;
  char buffer[512];
  for (ssize_t got; spawned == 0 && (got = read(out[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(arguments.front() + " " + arguments[1] + " failed: " + output);
  return output;
}

}  // namespace velmora::test
