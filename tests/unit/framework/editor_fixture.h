// A program on the test machine for the field editor and question tests:
// the key table supplied with the system, and a log of what rows 24 and 25
// showed each time the program read the keyboard or waited, so that timed
// messages can be checked after they have been cleared again.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/key_table.h"
#include "framework/program.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace editor_test {

// The key table supplied with the system (data/TABLE.KYS): Esc, Return and
// the cursor keys as usual, F2 the list key, F9 and Alt+J the form keys, F10
// the exit key, Ctrl+U restore, Ctrl+Y delete to the end, Ctrl+A the
// first-position key, PgUp and PgDn refused, Backspace and Ctrl+Backspace
// erase the last character of a full field; sign before the digits, date
// order E, timed messages 3 seconds.
inline framework::KeyTable supplied_key_table() {
  std::ifstream in(std::string(QUORVA_SOURCE_DIR) + "/data/TABLE.KYS", std::ios::binary);
  EXPECT_TRUE(in) << "data/TABLE.KYS is missing";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return framework::parse_key_table(bytes.str());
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

using LoggingKeyboard = testing_support::NotingKeyboard<RowLog>;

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
  EditorFixture() { p.keys = supplied_key_table(); }

  void type(const std::string& script) { tm.keyboard.type(script); }
  std::string row(int r) const { return tm.row(r); }
  int beeps() const { return tm.sound.beeps; }

  testing_support::TestMachine tm;
  RowLog log{tm.video, {}};
  LoggingKeyboard keyboard{tm.keyboard, log};
  LoggingClock clock{tm.clock, log};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

}  // namespace editor_test
