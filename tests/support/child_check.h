// Runs part of a test in a child process, under conditions the test's own
// process must not take on: another user, a memory limit. The body returns
// what went wrong ("" when nothing), which the child sends back through a
// pipe; an exception out of the body, or a signal that ends the child, is
// what went wrong. The child never returns into the test.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>

namespace testing_support {

// Runs `prepare` and then `body` in a child. What the body said went wrong
// ("" when nothing), or nothing when `prepare` failed (the test is then
// skipped).
inline std::optional<std::string> run_in_child(const std::function<bool()>& prepare,
                                               const std::function<std::string()>& body) {
  constexpr int kNotPrepared = 77;
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "no pipe";
  pid_t child = ::fork();
  if (child < 0) return "no fork";
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (!prepare()) ::_exit(kNotPrepared);
    std::string failure;
    try {
      failure = body();
    } catch (const std::exception& e) {
      failure = std::string("the body ended on the exception ") + typeid(e).name() + ": " + e.what();
    } catch (...) {
      failure = "the body ended on an exception";
    }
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
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotPrepared) return std::nullopt;
  if (!WIFEXITED(status))
    return "the child ended by signal " + std::to_string(WTERMSIG(status)) + "; " + said;
  return said;
}

// Without the privileges of the super-user, so that file permissions hold
// for the body as they do for any user: a super-user writes into a
// write-protected folder or file at will. A child of the super-user takes
// the user and group "nobody" (65534), after the current folder is made
// reachable and writable for it; a child of an ordinary user keeps its user.
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& body) {
  constexpr uid_t kNobody = 65534;
  if (::geteuid() == 0) ::chmod(".", 0777);
  return run_in_child(
      [] {
        return ::geteuid() != 0 ||
               (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
      },
      body);
}

// With at most `extra` bytes of address space beyond what the child has at
// its start, so that reading a huge file whole fails as it would on a
// machine without the memory. Not under AddressSanitizer, whose shadow
// memory takes more address space than any limit leaves.
inline std::optional<std::string> run_with_memory_limit(std::size_t extra,
                                                        const std::function<std::string()>& body) {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return std::nullopt;
#endif
#endif
  return run_in_child(
      [extra] {
        std::ifstream status("/proc/self/status");
        std::string word;
        unsigned long kib = 0;
        while (status >> word)
          if (word == "VmSize:" && status >> kib) break;
        if (kib == 0) return false;
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = kib * 1024 + extra;
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
      },
      body);
}

}  // namespace testing_support
