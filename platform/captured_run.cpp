// Build tools as children through posix_spawn, with one pipe for their
// output; the environment is copied without the chain variable.
#include "platform/captured_run.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/child_process.h"
#include "platform/program_replacement.h"

namespace platform {

namespace {

// A wait that fails for another reason than an interrupting signal also gives 127. A child ended
// by SIGKILL (9) gives 128 + 9 = 137.
int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}

}  // namespace

std::optional<CapturedRun> run_captured(const std::filesystem::path& path,
                                        const std::vector<std::string>& arguments, int* error,
                                        std::size_t output_limit) {
  // argv_text owns the strings and argv only points into them, so the pointers are taken after the
  // last insertion: a vector that grows would move its strings.
  std::vector<std::string> argv_text;
  argv_text.push_back(path.string());
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env = environment_without_chain();

  int pipe_fds[2];
  // Close-on-exec on both ends leaves the child only the copies that the dup2 actions place on
  // standard output and standard error.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // posix_spawn returns its error number instead of setting errno, so rc is what the caller gets.
  if (rc != 0) {
    ::close(pipe_fds[0]);
    if (error) *error = rc;
    return std::nullopt;
  }
  CapturedRun run;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // End of file comes only when every write end is closed, which is why the parent closed its
    // own copy above. Reading comes before waitpid, because a child blocked on a full pipe would
    // never end.
    if (n <= 0) break;
    // The inner min keeps the subtraction from wrapping below zero. With a limit of 10 and 8 bytes
    // held, a read of 5 appends 2; later reads append 0 but still drain the pipe.
    const std::size_t room = output_limit - std::min(output_limit, run.output.size());
    run.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
  }
  ::close(pipe_fds[0]);
  run.status = wait_status(pid);
  return run;
}

std::optional<std::filesystem::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  std::string folders = path;
  std::size_t start = 0;
  // An end at the text's length sets start one past it, which ends the loop. For "/a:" the last
  // pass starts at 3, finds an empty folder and skips it.
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // the current folder is never searched
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace platform
