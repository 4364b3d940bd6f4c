// Runs part of a test in a child process without the privileges of the
// super-user, so that file permissions hold for it as they do for any user:
// a super-user writes into a write-protected folder or file at will, which
// would hide what a test of read-only disks is about. The child takes the
// user and group "nobody" (65534) when it starts as the super-user; a child
// of an ordinary user keeps its user. The current folder is made reachable
// and writable for that user first.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>

namespace testing_support {

// What the body said went wrong ("" when nothing), or nothing when the
// child could not give up the privileges (the test is then skipped).
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  constexpr uid_t kNobody = 65534;
  constexpr int kCannotDrop = 77;
  if (::geteuid() == 0) ::chmod(".", 0777);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kCannotDrop);
    }
    std::string failure = body();
    std::size_t sent = 0;
    while (sent < failure.size()) {
      ssize_t n = ::write(pipe_ends[1], failure.data() + sent, failure.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string said;
  char buffer[512];
  for (;;) {
    ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
    if (n > 0) {
      said.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(pipe_ends[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
  if (!WIFEXITED(status))
    return "the child ended by signal " + std::to_string(WTERMSIG(status)) + "; " + said;
  return said;
}

}  // namespace testing_support
