// The machine a program runs on for real: the video buffer shown on the
// terminal, the system clocks, the terminal's bell and command processor,
// the keyed-file engine and the standard printer. The program mains build
// one and hand its `machine` to the program.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/terminal.h"

namespace platform {

// Local time of day and date from the system clock, waits on the monotonic
// clock. A wait first shows the screen through `present`.
class RealClock : public Clock {
 public:
  explicit RealClock(std::function<void()> present) : present_(std::move(present)) {}
  double time_of_day() override;
  double monotonic() override;
  int year() override;
  int month() override;
  int day() override;
  // Presents, then sleeps until `seconds` have passed on the monotonic clock
  // (presenting again after any interruption, which also lets a pending
  // termination signal end the program).
  void wait(double seconds) override;

 private:
  std::function<void()> present_;
};

class RealSound : public Sound {
 public:
  explicit RealSound(Terminal& terminal) : terminal_(terminal) {}
  void beep() override { terminal_.beep(); }

 private:
  Terminal& terminal_;
};

class RealShell : public Shell {
 public:
  explicit RealShell(Terminal& terminal) : terminal_(terminal) {}
  void run_shell() override { terminal_.run_shell(); }

 private:
  Terminal& terminal_;
};

struct RealMachine {
  // Starts the terminal and builds the machine. On failure returns nothing
  // and `error` holds the message for the user (print it and end with a
  // non-zero status).
  static std::unique_ptr<RealMachine> open(std::string& error);

  // Closes the files on a termination signal, before the program ends.
  void set_cleanup(std::function<void()> cleanup) { terminal->set_cleanup(std::move(cleanup)); }
  // Hands the terminal back before replacing the program by another, and
  // takes it again if that failed.
  void suspend() { terminal->suspend(); }
  void resume() { terminal->resume(); }
  // Restores the terminal for good (before the program ends).
  void shutdown() { terminal->shutdown(); }

  std::unique_ptr<Video> video_storage;
  Video& video;
  std::unique_ptr<Terminal> terminal;
  RealClock clock;
  RealSound sound;
  RealShell shell;
  KeyedEngine engine;
  RealPrinter printer;
  Machine machine;

 private:
  RealMachine(std::unique_ptr<Video> video, std::unique_ptr<Terminal> terminal);
};

}  // namespace platform
