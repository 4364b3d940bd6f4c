// A program on the test machine for the field editor and question tests:
// a key table with the usual PC key codes, and a log of what rows 24 and 25
// showed each time the program read the keyboard or waited, so that timed
// messages can be checked after they have been cleared again.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/key_table.h"
#include "framework/program.h"
#include "tests/support/test_machine.h"

namespace editor_test {

inline std::string ext(int scan) { return std::string(1, static_cast<char>(scan)); }

// Items as a key table file would give them: an extended key is its scan code.
inline framework::KeyTable pc_key_table() {
  using namespace framework;
  KeyTable t;
  t.cancel_key_name = "Esc";
  t.control_key_name = "Ctrl";
  t.date_order = "E";
  t.negative_sign = "A";
  t.message_seconds = 3;
  auto set = [&](int item, const std::string& v) { t.items[item] = v; };
  set(kLeftBracket, "[");
  set(kRightBracket, "]");
  set(kFillChar, "_");
  set(kRestore, ext(60));        // F2
  set(kRestore2, "\x12");        // Ctrl+R
  set(kHome, ext(71));           // Home
  set(kHome2, ext(119));         // Ctrl+Home
  set(kEnd, ext(79));            // End
  set(kEnd2, ext(79));
  set(kInsert, ext(82));         // Ins
  set(kInsert2, ext(82));
  set(kDeleteToEnd, ext(117));   // Ctrl+End
  set(kDeleteToEnd2, "\x19");    // Ctrl+Y
  set(kDeleteChar, ext(83));     // Del
  set(kDeleteChar2, ext(83));
  set(kBackspace, "\b");
  set(kBackspace2, "\b");
  set(kEscape, "\x1b");
  set(kUp, ext(72));
  set(kRight, ext(77));
  set(kRight2, ext(77));
  set(kLeft, ext(75));
  set(kLeft2, ext(75));
  set(kReturn, "\r");
  set(kDown, ext(80));
  set(kExitKey, ext(68));        // F10
  set(kExitKey2, ext(68));
  set(kListKey, ext(59));        // F1
  set(kListKey2, ext(59));
  set(kFormKey1, ext(73));       // PgUp
  set(kFormKey2, ext(36));       // Alt+J
  set(kFirstPosition1, ext(15)); // Shift+Tab
  set(kFirstPosition2, ext(15));
  set(kTab1, "\t");
  set(kTab2, "\t");
  set(kInterruptKey, ext(67));   // F9
  set(kExecuteKey, ext(66));     // F8
  std::string printable;
  for (int c = 32; c < 127; ++c) printable += static_cast<char>(c);
  set(kType1Chars, printable);
  set(kType2Chars, "0123456789");
  set(kType3Chars, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ");
  set(kType4Chars, "0123456789.-");
  set(kType6Chars, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  set(kRefusedKeys, ext(81));    // PgDn
  set(kEraseLastKeys, "\x7f");   // Ctrl+Backspace
  return t;
}

// Records the message rows whenever the program polls, reads or waits.
struct RowLog {
  struct Rows {
    std::string row24, row25;
    bool operator==(const Rows&) const = default;
  };
  const platform::Video& video;
  std::vector<Rows> seen;
  void note() {
    Rows now{video.row_text(24), video.row_text(25)};
    if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
  }
  // Whether either row once held `text`.
  bool showed(const std::string& text) const {
    for (const auto& r : seen)
      if (r.row24.find(text) != std::string::npos || r.row25.find(text) != std::string::npos) return true;
    return false;
  }
  // Whether row 24 once held `text` while row 25 held `row25` (whole row).
  bool showed_over(const std::string& text, const std::string& row25) const {
    for (const auto& r : seen)
      if (r.row24.find(text) != std::string::npos && r.row25 == row25) return true;
    return false;
  }
};

class LoggingKeyboard : public platform::Keyboard {
 public:
  LoggingKeyboard(platform::Keyboard& inner, RowLog& log) : inner_(inner), log_(log) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    log_.note();
    return inner_.wait_key(timeout);
  }

 private:
  platform::Keyboard& inner_;
  RowLog& log_;
};

class LoggingClock : public platform::Clock {
 public:
  LoggingClock(platform::Clock& inner, RowLog& log) : inner_(inner), log_(log) {}
  double time_of_day() override { return inner_.time_of_day(); }
  double monotonic() override { return inner_.monotonic(); }
  int year() override { return inner_.year(); }
  int month() override { return inner_.month(); }
  int day() override { return inner_.day(); }
  void wait(double seconds) override {
    log_.note();
    inner_.wait(seconds);
  }

 private:
  platform::Clock& inner_;
  RowLog& log_;
};

class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() { p.keys = pc_key_table(); }

  void type(const std::string& script) { tm.keyboard.type(script); }
  std::string row(int r) const { return tm.row(r); }
  int beeps() const { return tm.sound.beeps; }

  testing_support::TestMachine tm;
  RowLog log{tm.video, {}};
  LoggingKeyboard keyboard{tm.keyboard, log};
  LoggingClock clock{tm.clock, log};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine};
  framework::Program p{machine};
};

}  // namespace editor_test
