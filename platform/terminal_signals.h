// The terminal's side of the signals: which signals end the program, how
// each is handled so that the terminal is put back first, and the wake-up of
// a key wait when one arrives. Only the terminal uses it; it draws nothing.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace platform {

// The terminal the handlers put back: its descriptor, the modes the shell had
// (nullptr: unknown) and the bytes that reset the attributes, show the
// cursor, end keypad mode and leave the alternate screen. Setting it clears
// any pending signal and opens the wake pipe; clearing it closes the pipe.
void set_signal_terminal(int tty_fd, const struct termios* shell_modes, std::string_view reset);
void clear_signal_terminal();

// Whether the program's terminal modes are in force (not handed to the
// command processor or to another program); a handler restores the terminal
// only then.
void set_program_modes(bool in_force);

// The termination signal (SIGTERM, SIGHUP, SIGINT) that arrived and waits to
// end the program, or 0. note_hangup records SIGHUP when none is pending.
int pending_termination_signal();
void note_hangup();

// The read end of the pipe a termination signal writes to, to wake a poll;
// -1 when there is none. drain_signal_wake empties it after a wake-up.
int signal_wake_fd();
void drain_signal_wake();

// The dispositions while the terminal is the program's.
//   SIGTERM SIGHUP SIGINT: recorded for the next wait (see Terminal); a
//     second one before then is handled as below.
//   every other signal whose default action ends the process, where that
//     default is still in force: the terminal is restored and the signal
//     ends the process at once, with its own status and core dump. These
//     handlers run on a stack of their own, so a stack overflow is caught.
//   SIGPIPE SIGXFSZ: ignored, so writes fail with EPIPE and EFBIG instead.
class SignalDispositions {
 public:
  void install();
  // Puts back what install replaced (also in a child before it executes
  // another program: only async-signal-safe calls).
  void restore();

 private:
  struct sigaction previous_[NSIG];
  bool replaced_[NSIG] = {};
};

// Ends the process by `sig` with its default action.
[[noreturn]] void end_by_signal(int sig);

}  // namespace platform
