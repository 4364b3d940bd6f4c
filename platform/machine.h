// The seam between the programs and the machine they run on: the text screen,
// the keyboard, the clocks, the speaker, the command processor, the printer
// and the keyed file engine. Real implementations live beside this file; tests build the
// scripted ones. Nothing here knows about curses or SQLite.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;

// One cell of the text screen: a code page 437 character and its attribute
// (background * 16 + foreground).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// The text buffer of the display adapter, with the cursor. Rows and columns
// count from 1. The presenter shows it on the terminal at refresh points.
struct Video {
  std::array<Cell, kScreenCells> cells{};
  int cursor_row = 1;
  int cursor_col = 1;
  int cursor_top = 6;  // cursor shape: first and last scan line
  int cursor_bottom = 7;
  bool cursor_visible = true;
  bool monochrome = false;  // the adapter kind the screen toolkit reports

  Cell& at(int row, int col) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  // The 80 characters of a row as code page 437 bytes.
  std::string row_text(int row) const;
};

// A key as the keyboard delivers it: one character, or character 0 followed by
// the scan code for an extended key.
using KeyValue = std::string;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Shows the screen, then waits at most `timeout` seconds for a key
  // (0 polls). Returns nothing when no key arrived in time.
  virtual std::optional<KeyValue> wait_key(double timeout) = 0;
  // A key already typed, or nothing: never waits and, where the keyboard
  // can, does not show the screen first (for a look between two steps of
  // work that leaves the screen alone).
  virtual std::optional<KeyValue> typed_key() { return wait_key(0); }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day in seconds since midnight, with fractions.
  virtual double time_of_day() = 0;
  // Seconds on a clock that never steps back; waits are measured on it.
  virtual double monotonic() = 0;
  // Today's date.
  virtual int year() = 0;
  virtual int month() = 0;
  virtual int day() = 0;
  // Shows the screen, then returns after `seconds`.
  virtual void wait(double seconds) = 0;
};

class Sound {
 public:
  virtual ~Sound() = default;
  virtual void beep() = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the user's command processor and returns when it ends; the screen is
  // shown afresh afterwards.
  virtual void run_shell() = 0;
};

// What a printer operation came to. The programs turn a failure into one of
// the device errors of the run-time error table.
enum class PrinterResult {
  Ok,
  NotStarted,     // the printer did not answer (its command could not be run)
  Stopped,        // the printer stopped taking lines (a broken pipe)
  CommandFailed,  // the printer reported a failure when the print ended
  FileNotOpened,  // the printer file could not be opened
  WriteFailed,    // writing or closing the printer file failed (disk full, I/O error)
  NotOpen,        // no print was open
};

// The standard printer. One print at a time: open, its lines and form feeds,
// close. Every operation returns a result value; nothing here throws.
class Printer {
 public:
  virtual ~Printer() = default;
  // Starts a print on the printer the user has set up, read afresh at every
  // open. A print still open is ended first, its result dropped.
  virtual PrinterResult open() = 0;
  // One print line, its bytes as they are (the PC character set, control
  // codes of a setup string included). After a failure every later write of
  // the print returns that failure again.
  virtual PrinterResult write_line(std::string_view text) = 0;
  // A form feed: the single byte 0x0C, no line end.
  virtual PrinterResult form_feed() = 0;
  // Ends the print. Returns the first failure of the print, or the one the
  // printer reports at its end; NotOpen when no print was open.
  virtual PrinterResult close() = 0;
};

class KeyedEngine;

// Everything a program reaches outside itself. Passed by reference.
struct Machine {
  Video& video;
  Keyboard& keyboard;
  Clock& clock;
  Sound& sound;
  Shell& shell;
  KeyedEngine& engine;
  Printer& printer;
  // True when a program that ends for another one is replaced by it (exec),
  // so that what it keeps open across the replacement reaches the next
  // program; false where programs run one after another in one process, as
  // the tests run them.
  bool replaced_by_exec = false;
};

}  // namespace platform
