/*
 * Starts a program through posix_spawn with an argument vector of its own, no shell, the three
 * standard streams on /dev/null and an optional working folder. It then blocks until the child
 * ends and turns the outcome into its exit status or -1.
 */
#include "crawler/analysis/external_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace velmora {

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& working_folder) {
  std::vector<std::string> texts;
  texts.reserve(arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  // The argv pointers point into texts, which must stay alive and unresized until posix_spawn
  // returns.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  for (int stream = 0; stream <= 2; ++stream) {
    // Stream 0 opens read-only and streams 1 and 2 write-only, so the child can neither read input
    // nor print.
    posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  if (!working_folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
  pid_t child = 0;
  const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The file actions are destroyed whether or not the spawn succeeded.
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  // A wait interrupted by a signal is retried. Any other wait failure gives -1.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velmora
