// A report held in memory under the layout editor on the test machine: the
// installation data in a temporary folder and the start-up run, a keyboard
// that keeps the screen as it stood at every key read, and helpers that type
// keys and run the editor until they run out.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report.h"
#include "programs/veskar.h"
#include "tests/support/test_machine.h"

namespace layout_editor_test {

// The screen and the monotonic time at the moment a key was read.
struct Seen {
  platform::Video video;
  double time = 0;
};

class SnapshotKeyboard : public platform::Keyboard {
 public:
  SnapshotKeyboard(platform::Keyboard& inner, const platform::Video& video, platform::Clock& clock)
      : inner_(inner), video_(video), clock_(clock) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    if (timeout > 0)
      if (auto action = before_key.find(seen.size()); action != before_key.end()) {
        action->second();
        before_key.erase(action);
      }
    const platform::Video before = video_;
    const double time = clock_.monotonic();
    auto key = inner_.wait_key(timeout);
    if (key && timeout > 0) seen.push_back({before, time});
    return key;
  }
  std::vector<Seen> seen;  // one per key read (keys flushed are not kept)
  // Actions run just before key n (from 0) is read.
  std::map<std::size_t, std::function<void()>> before_key;

 private:
  platform::Keyboard& inner_;
  const platform::Video& video_;
  platform::Clock& clock_;
};

inline std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += key;
  return out;
}

// Keys that take the cursor from column 1 to column `c` of the same line
// (ten columns at a time, then one at a time).
inline std::string to_column(int c) {
  return repeat("{CtrlRight}", (c - 1) / 10) + repeat("{Right}", (c - 1) % 10);
}

class LayoutEditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      std::filesystem::copy_file(std::filesystem::path(QUORVA_SOURCE_DIR) / "data" / name, name);
    framework::start_up(p, programs::veskar_traits());
    report.name = "LAYOUT1";
  }

  // A report of `width` columns, all blank.
  void set_width(int width) {
    report.width = width;
    report.clear_layout();
    editor.rebuild_panes();
  }
  // Text into the layout at line/column.
  void put(int line, int column, const std::string& text) {
    report.lines[line].replace(column - 1, text.size(), text);
  }
  // A field picture of `width` cells: the start character, then continuations.
  void put_picture(int line, int column, int width) {
    put(line, column, std::string(1, start_char()) + std::string(width - 1, continue_char()));
  }
  char start_char() const { return p.key_definitions.item(painter::kFieldStart)[0]; }
  char continue_char() const { return p.key_definitions.item(painter::kFieldContinue)[0]; }

  // Types the keys and runs the editor until they run out.
  void run(const std::string& keys) {
    tm.keyboard.type(keys);
    try {
      painter::run_editor(editor);
      ADD_FAILURE() << "the editor ended";
    } catch (const testing_support::ScriptExhausted&) {
    }
  }

  // The screen as it stood when key n (from 0) was read.
  const platform::Video& at_key(std::size_t n) const { return keyboard.seen.at(n).video; }
  std::string row(int r) const { return tm.row(r); }
  std::string screen_text(int r, int c, int length) const { return tm.row(r).substr(c - 1, length); }
  int beeps() const { return tm.sound.beeps; }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  SnapshotKeyboard keyboard{tm.keyboard, tm.video, tm.clock};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  painter::Report report;
  painter::Editor editor{p, report};
};

}  // namespace layout_editor_test
