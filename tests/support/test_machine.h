// A machine for tests: the video buffer read by assertions, a scripted
// keyboard, a virtual clock whose waits pass at once, a beep counter, a
// recorded command processor, a printer that captures its lines and the real
// keyed-file engine.
#pragma once

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/program_replacement.h"

namespace testing_support {

// Raised when a program waits for a key after the script has run out, so a
// test fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class VirtualClock : public platform::Clock {
 public:
  double now = 9 * 3600.0;  // time of day, starts at 09:00:00
  double mono = 1000.0;
  int y = 2026, m = 12, d = 22;
  std::vector<double> waits;  // every wait asked for

  double time_of_day() override { return now; }
  double monotonic() override { return mono; }
  int year() override { return y; }
  int month() override { return m; }
  int day() override { return d; }
  void wait(double seconds) override;
  void advance(double seconds);
};

// Keys in a small notation: plain characters stand for themselves, and
// braces name special keys: {Enter} {Esc} {Tab} {BS} {Up} {Down} {Left}
// {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F10} {ShiftTab}
// {CtrlEnd} {CtrlHome} {CtrlLeft} {CtrlRight} {CtrlPgUp} {CtrlPgDn}
// {Alt+X} (letter or digit) {Ctrl+X} (letter), {Wait 5} (seconds pass with no
// key), {LBrace} for a literal "{".
std::vector<platform::KeyValue> parse_keys(const std::string& script);

class ScriptedKeyboard : public platform::Keyboard {
 public:
  explicit ScriptedKeyboard(VirtualClock& clock) : clock_(clock) {}
  void type(const std::string& script);
  std::optional<platform::KeyValue> wait_key(double timeout) override;
  std::size_t pending() const { return items_.size(); }

 private:
  struct Item {
    platform::KeyValue key;  // empty: a pause
    double pause = 0;
  };
  VirtualClock& clock_;
  std::deque<Item> items_;
};

class CountingSound : public platform::Sound {
 public:
  int beeps = 0;
  void beep() override { ++beeps; }
};

class RecordingShell : public platform::Shell {
 public:
  int runs = 0;
  void run_shell() override { ++runs; }
};

// A printer that keeps what is printed and acts out the faults a test sets.
// It holds to the contract of the machine's printer: writes and close
// without an open print give NotOpen, a failed write fails every later write
// of the print, and close returns the first failure of the print.
class CapturingPrinter : public platform::Printer {
 public:
  // What was printed, every print in turn: the lines, and for each form
  // feed the number of lines printed before it.
  std::vector<std::string> lines;
  std::vector<std::size_t> form_feeds;
  int opens = 0;   // every open asked for, failed ones included
  int prints = 0;  // the prints that were opened and closed again

  // Faults. The next `failing_opens` opens give `open_failure`. In each
  // print the write of line `failing_line` (1: the first line of the print)
  // gives `write_failure` and leaves the line out; 0: no write fails. A
  // print without a failed write ends with `close_failure`.
  int failing_opens = 0;
  platform::PrinterResult open_failure = platform::PrinterResult::NotStarted;
  int failing_line = 0;
  platform::PrinterResult write_failure = platform::PrinterResult::Stopped;
  platform::PrinterResult close_failure = platform::PrinterResult::Ok;

  platform::PrinterResult open() override;
  platform::PrinterResult write_line(std::string_view text) override;
  platform::PrinterResult form_feed() override;
  platform::PrinterResult close() override;

  bool is_open() const { return open_; }
  // Forgets what was printed (the faults stay as set).
  void clear();

 private:
  bool open_ = false;
  int lines_of_print_ = 0;
  platform::PrinterResult failure_ = platform::PrinterResult::Ok;
};

struct TestMachine {
  platform::Video video;
  VirtualClock clock;
  ScriptedKeyboard keyboard{clock};
  CountingSound sound;
  RecordingShell shell;
  platform::KeyedEngine engine;
  CapturingPrinter printer;
  platform::Machine machine{video, keyboard, clock, sound, shell, engine, printer};

  // Row text (80 characters) and the attribute of one cell.
  std::string row(int r) const { return video.row_text(r); }
  int attr(int r, int c) const { return video.at(r, c).attr; }
  // The screen as 25 lines, for failure output.
  std::string dump() const;
};

// A fresh temporary folder, made the current directory for the test's life.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// An installation of its own for the programs a test runs in-process, in
// place of the test program's folder (which holds every program of the
// build): an empty folder `folder`, made here, while it lives.
class OwnInstallation {
 public:
  explicit OwnInstallation(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    platform::set_installation_folder(std::filesystem::absolute(folder));
  }
  ~OwnInstallation() { platform::set_installation_folder({}); }
  OwnInstallation(const OwnInstallation&) = delete;
  OwnInstallation& operator=(const OwnInstallation&) = delete;
};

}  // namespace testing_support
