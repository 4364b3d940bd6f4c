// Child processes through posix_spawn: the environment is copied without the
// chain variable, the child gets the default signal dispositions back, and
// the parent ignores the keyboard signals until the child has ended.
#include "platform/child_process.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/chain_file.h"

extern char** environ;

namespace platform {

namespace {

// Ignores SIGINT and SIGQUIT for its lifetime and puts the old actions back.
class KeyboardSignalsIgnored {
 public:
  // Must be built before the spawn, so that no keyboard signal can end the parent between the
  // child's start and the wait.
  KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~KeyboardSignalsIgnored() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }

 private:
  struct sigaction old_int_ {
  }, old_quit_{};
};

}  // namespace

// The pointers are borrowed from environ, so the array holds only as long as the environment is
// not changed.
std::vector<char*> environment_without_chain() {
  std::vector<char*> env;
  const std::string prefix = std::string(kChainVariable) + "=";
  for (char** e = environ; e && *e; ++e) {
    // The prefix includes "=", so a variable whose name merely begins with the chain variable's
    // name is kept.
    if (::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

std::optional<int> run_child(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                             int* error, int* signal) {
  // Cleared first, so that the failure returns below also leave 0 here.
  if (signal) *signal = 0;
  std::vector<std::string> argv_text;
  argv_text.push_back(path.filename().string());
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> env = environment_without_chain();

  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // Ignored signals stay ignored across an exec. Since the guard below is already active when the
  // child is spawned, the child must be told to reset these two, or it could not be interrupted
  // from the keyboard.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // Lives until the function returns, so the old actions come back on every path, a failed spawn
  // included.
  KeyboardSignalsIgnored ignored;
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv.data(), env.data());
  ::posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    if (error) *error = rc;
    return std::nullopt;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // An interrupted wait is repeated; giving up there would leave the child running and its
    // status uncollected.
    if (errno != EINTR) {
      if (error) *error = errno;
      return std::nullopt;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    // Lets the caller tell a death by SIGINT (2), returned as 130, from a child that itself exited
    // with 130.
    if (signal) *signal = WTERMSIG(status);
    return 128 + WTERMSIG(status);
  }
  return status;
}

std::filesystem::path running_executable() {
  std::error_code ec;
  // The error_code overload reports failure through ec instead of throwing, and the next line
  // turns that into an empty path.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace platform
