// The real screen and keyboard: shows the video buffer on a UTF-8 terminal
// and reads keys as DOS key values. The only user of the terminal library;
// its header stays out of here so that its macros reach no other file.
// One Terminal is open at a time.
#pragma once

#include <termios.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/colour_map.h"
#include "platform/machine.h"

namespace platform {

struct TerminalOptions {
  std::FILE* input = nullptr;   // keyboard; nullptr for stdin
  std::FILE* output = nullptr;  // screen; nullptr for stdout
  // Install the handlers that restore the terminal on every signal that
  // ends the program, and ignore SIGPIPE and SIGXFSZ.
  bool handle_signals = true;
};

// The terminal in raw mode with the video buffer shown on it.
//
// Signals. SIGTERM, SIGHUP and SIGINT end the program in order: the handler
// only records the signal and wakes the key wait through a pipe (the curses
// library is not safe inside a handler). The next key wait, present or
// clock wait then runs the cleanup callback, restores the terminal and ends
// the process by that signal. A second one before that happens is handled
// as every other signal whose default action ends the process (SIGQUIT,
// SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGALRM, the real-time signals
// ...): the handler restores the terminal with safe calls only (the
// terminal's reset sequence captured at open, written directly, and the
// saved terminal modes) and lets the signal end the process at once, with
// its own exit status and core dump; the files are not closed. Those
// handlers replace only default dispositions (an ignored signal stays
// ignored, a tool's handler stays) and run on their own stack, so a stack
// overflow restores the terminal too. SIGPIPE and SIGXFSZ are ignored, so
// a write past a file-size limit fails with EFBIG instead.
class Terminal : public Keyboard {
 public:
  // Sets the locale (UTF-8 is required: the user's locale, else C.UTF-8;
  // numbers stay in the "C" form) and starts the terminal. On failure returns
  // nothing and `error` holds a message for the user.
  static std::unique_ptr<Terminal> open(const Video& video, std::string& error,
                                        const TerminalOptions& options = {});
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the video buffer: only the cells changed since the last present are
  // drawn, then the cursor. A terminal smaller than 80 x 25 shows a notice
  // instead until it is enlarged.
  void present();
  void present(const Video& video);
  // Draws everything again on the next present (the terminal was disturbed).
  void repaint();

  // Presents, then waits up to `seconds` (0 polls) for a key. Resizes are
  // handled here and never returned; keys typed while the terminal is too
  // small are dropped.
  std::optional<KeyValue> wait_key(double seconds) override;
  // A key already typed, or nothing, with the terminal left as it is.
  std::optional<KeyValue> typed_key() override;

  void beep();

  // Hands the terminal to the user's command processor ($SHELL, else
  // /bin/sh) and returns when it ends, with the screen drawn afresh. SIGINT
  // and SIGQUIT are ignored meanwhile.
  void run_shell();

  // Hands the terminal over to the program that replaces this one: the
  // modes the shell had, the cursor shown, the keypad in its normal mode and
  // the signal dispositions from before open, with the screen left as it is
  // (the alternate screen, the last present on it) for that program to draw
  // over; the shell's own screen comes back only
  // at shutdown or for run_shell. resume() takes it back and draws
  // everything again (when the replacement failed). While suspended,
  // present and wait_key do nothing.
  void suspend();
  void resume();

  // Restores the terminal for good. Called before the program ends; also
  // run at exit. After it, present and wait_key do nothing.
  void shutdown();

  // Runs before the program ends on a termination signal (close the files).
  void set_cleanup(std::function<void()> cleanup);

  // Ends the program as described above when a termination signal arrived.
  void check_signals();

  ColourScheme colour_scheme() const;

 private:
  struct Impl;
  explicit Terminal(std::unique_ptr<Impl> impl);
  // Reads a key within `seconds` (0 polls) without presenting first.
  std::optional<KeyValue> read_key(double seconds);
  std::unique_ptr<Impl> impl_;
};

// A terminal as it stood before a program was run on it, to be put back
// when that program ends without doing so itself (a signal it cannot catch
// ended it): the terminal's modes and the bytes that, for its type (TERM),
// reset the attributes, show the cursor, end keypad mode and leave the
// alternate screen (none when the type is unknown).
struct TerminalSnapshot {
  int fd = -1;
  struct termios modes {};
  std::string reset;
};

// The terminal on the first of standard input, output and error that is
// one; nothing when none is.
std::optional<TerminalSnapshot> snapshot_terminal();

// Writes the reset bytes and puts the modes back, discarding what was typed
// for the program and not read.
void restore_terminal(const TerminalSnapshot& snapshot);

}  // namespace platform
