// KBREAD and KBFLUSH. The wait for a key is cut at every whole second of the
// time of day so the clock can be redrawn between waits; the keyboard itself
// blocks, nothing spins. The interrupt and execute dialogs save the screen in
// slot 2 and put it back exactly.
#include "framework/kbread.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/run_error.h"

namespace framework {
namespace {

constexpr int kInterruptBlock = 10;
constexpr int kExecuteBlock = 11;
constexpr int kExecuteQuestionLines = 8;  // block 11 lines 1-8; line 9 is the EXIT hint
constexpr int kDialogSlot = 2;
constexpr double kSecondsPerDay = 86400.0;
// A long wait when nothing has to happen before the next key.
constexpr double kIdleWait = 3600.0;
// Guards the whole-second arithmetic against a time of day a hair below
// the second it has reached.
constexpr double kTickSlack = 1e-6;

bool is_system_key(const std::string& key, const std::string& code) {
  return key.size() == 2 && !code.empty() && key[1] == code[0];
}

// Hours, minutes and seconds as "HH:MM:SS".
std::string clock_text(double time_of_day) {
  long secs = static_cast<long>(std::floor(time_of_day + kTickSlack)) % static_cast<long>(kSecondsPerDay);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", secs / 3600, secs / 60 % 60, secs % 60);
  return buf;
}

}  // namespace

KeyReader::KeyReader(platform::Machine& machine, Screen& screen, std::function<void()> close_all)
    : machine_(machine), screen_(screen), close_all_(std::move(close_all)) {}

void KeyReader::KBREAD(std::string& key, int clock_row, int clock_col, const std::string& interrupt_code,
                       const std::string& execute_code) {
  bool clock_running = false;
  if (clock_row > 0) {
    clock_row_ = clock_row;
    clock_col_ = clock_col;
    clock_running = true;  // drawn at the first tick, not now
  }
  for (;;) {
    key = clock_running ? wait_with_clock() : read_raw();
    if (is_system_key(key, interrupt_code)) {
      interrupt_dialog(interrupt_code);
    } else if (is_system_key(key, execute_code)) {
      execute_dialog(execute_code);
    } else {
      return;
    }
    clock_running = false;  // the clock stands still until the next call
  }
}

std::string KeyReader::wait_with_clock() {
  for (;;) {
    double now = machine_.clock.time_of_day();
    double next_second = std::floor(now + kTickSlack) + 1.0;
    if (auto key = machine_.keyboard.wait_key(next_second - now)) return *key;
    draw_clock();
  }
}

void KeyReader::draw_clock() {
  const int row = screen_.row(), col = screen_.col();
  // The cursor goes back as it was: a screen that hid it (the main menu, the
  // lists) keeps it hidden while the clock runs.
  const bool was_visible = screen_.cursor_shown();
  screen_.COLNORMAL();
  screen_.show_cursor(false);
  screen_.locate(clock_row_, clock_col_);
  screen_.PRT(clock_text(machine_.clock.time_of_day()).substr(0, 8));
  screen_.locate(row, col);
  screen_.show_cursor(was_visible);
  screen_.COLINPUT();
}

void KeyReader::KBFLUSH() {
  while (machine_.keyboard.wait_key(0)) {
  }
}

std::string KeyReader::read_raw() {
  for (;;) {
    if (auto key = machine_.keyboard.wait_key(kIdleWait)) return *key;
  }
}

std::string KeyReader::open_dialog(int block, int lines) {
  screen_.SCRSAVE(kDialogSlot);
  screen_.clear_screen();
  const auto text = Screen::block_lines(block);
  for (int i = 0; i < lines; ++i) {
    screen_.locate(i + 1, 1);
    screen_.PRT(text[i]);
  }
  KBFLUSH();
  return read_raw();
}

void KeyReader::interrupt_dialog(const std::string& interrupt_code) {
  const int row = screen_.row(), col = screen_.col();
  const std::string answer =
      open_dialog(kInterruptBlock, static_cast<int>(Screen::block_lines(kInterruptBlock).size()));
  screen_.SCRREST(kDialogSlot);
  if (is_system_key(answer, interrupt_code)) {
    screen_.locate(24, 1);
    if (close_all_) close_all_();
    throw ProgramEnd{ProgramEnd::Kind::ToSystem, {}};
  }
  screen_.locate(row, col);
}

void KeyReader::execute_dialog(const std::string& execute_code) {
  const int row = screen_.row(), col = screen_.col();
  const std::string answer = open_dialog(kExecuteBlock, kExecuteQuestionLines);
  if (is_system_key(answer, execute_code)) {
    screen_.clear_screen();
    screen_.locate(1, 1);
    screen_.PRT(Screen::block_lines(kExecuteBlock)[kExecuteQuestionLines]);
    screen_.show_cursor(true);
    machine_.shell.run_shell();
    screen_.show_cursor(false);
  }
  screen_.SCRREST(kDialogSlot);
  screen_.locate(row, col);
}

}  // namespace framework
