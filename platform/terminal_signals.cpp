// Signal handlers that put the terminal back with async-signal-safe calls
// only (write and tcsetattr of values captured at open) and then let the
// signal end the process as it would have without them.
#include "platform/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

volatile sig_atomic_t g_pending_signal = 0;
volatile sig_atomic_t g_program_modes = 0;
int g_wake_pipe[2] = {-1, -1};
int g_tty_fd = -1;
struct termios g_shell_modes;
bool g_have_shell_modes = false;
char g_reset_sequence[256];
std::size_t g_reset_length = 0;

// Ended at the next wait, after the cleanup has closed the files.
constexpr int kDeferredSignals[] = {SIGTERM, SIGHUP, SIGINT};
// Every other signal whose default action ends the process (with the
// real-time signals, added at run time).
constexpr int kImmediateSignals[] = {
    SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT, SIGBUS, SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGIO,  SIGXCPU, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
alignas(16) char g_signal_stack[64 * 1024];

void restore_terminal_from_handler() {
  if (g_program_modes == 0 || g_tty_fd < 0) return;
  g_program_modes = 0;
  if (g_reset_length > 0) {
    [[maybe_unused]] ssize_t n = write(g_tty_fd, g_reset_sequence, g_reset_length);
  }
  if (g_have_shell_modes) tcsetattr(g_tty_fd, TCSANOW, &g_shell_modes);
}

extern "C" void on_termination_signal(int sig) {
  const int saved_errno = errno;
  if (g_pending_signal != 0) {
    // The program did not reach a wait since the first signal.
    restore_terminal_from_handler();
    end_by_signal(sig);
  }
  g_pending_signal = sig;
  if (g_wake_pipe[1] >= 0) {
    [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], "x", 1);
  }
  errno = saved_errno;
}

extern "C" void on_immediate_signal(int sig) {
  restore_terminal_from_handler();
  end_by_signal(sig);
}

void close_wake_pipe() {
  for (int& fd : g_wake_pipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace

void set_signal_terminal(int tty_fd, const struct termios* shell_modes, std::string_view reset) {
  g_program_modes = 0;
  g_have_shell_modes = shell_modes != nullptr;
  if (shell_modes != nullptr) g_shell_modes = *shell_modes;
  g_reset_length = std::min(reset.size(), sizeof g_reset_sequence);
  std::memcpy(g_reset_sequence, reset.data(), g_reset_length);
  g_tty_fd = tty_fd;
  g_pending_signal = 0;
  close_wake_pipe();
  if (pipe2(g_wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_wake_pipe[0] = g_wake_pipe[1] = -1;
}

void clear_signal_terminal() {
  g_program_modes = 0;
  g_tty_fd = -1;
  close_wake_pipe();
}

void set_program_modes(bool in_force) { g_program_modes = in_force ? 1 : 0; }

int pending_termination_signal() { return g_pending_signal; }

void note_hangup() {
  if (g_pending_signal == 0) g_pending_signal = SIGHUP;
}

int signal_wake_fd() { return g_wake_pipe[0]; }

void drain_signal_wake() {
  char buf[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], buf, sizeof buf) > 0) {
  }
}

void SignalDispositions::install() {
  static bool stack_set = false;
  if (!stack_set) {
    stack_set = true;
    stack_t stack{};
    stack.ss_sp = g_signal_stack;
    stack.ss_size = sizeof g_signal_stack;
    sigaltstack(&stack, nullptr);
  }
  auto replace = [this](int sig, const struct sigaction& act) {
    if (sig > 0 && sig < NSIG && sigaction(sig, &act, &previous_[sig]) == 0) replaced_[sig] = true;
  };

  struct sigaction deferred {};
  deferred.sa_handler = on_termination_signal;
  sigemptyset(&deferred.sa_mask);
  for (int s : kDeferredSignals) sigaddset(&deferred.sa_mask, s);
  deferred.sa_flags = 0;  // no restart: a blocking wait must wake
  for (int s : kDeferredSignals) replace(s, deferred);

  // Only where the default is in force: a signal the user's environment
  // ignores stays ignored, and one a debugging tool catches stays with it.
  struct sigaction immediate {};
  immediate.sa_handler = on_immediate_signal;
  sigfillset(&immediate.sa_mask);
  immediate.sa_flags = SA_ONSTACK;
  auto replace_default = [&](int sig) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) replace(sig, immediate);
  };
  for (int s : kImmediateSignals) replace_default(s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) replace_default(s);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  replace(SIGPIPE, ignore);
  replace(SIGXFSZ, ignore);
}

void SignalDispositions::restore() {
  for (int s = 1; s < NSIG; ++s) {
    if (!replaced_[s]) continue;
    sigaction(s, &previous_[s], nullptr);
    replaced_[s] = false;
  }
}

void end_by_signal(int sig) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(sig, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // not reached: the default action of each of them ends the process
}

}  // namespace platform
