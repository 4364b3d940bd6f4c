// A program on the test machine for the pick list tests: the list keys of a
// PC key table, a keyboard that keeps a copy of the screen each time the
// program waits for a key (and can run an action just before a key is
// delivered), and keyed files made through the engine itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/key_table.h"
#include "framework/program.h"
#include "platform/keyed_engine.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_machine.h"

namespace list_test {

inline std::string ext(int scan) { return std::string(1, static_cast<char>(scan)); }

// Key table items as a key table file gives them: an extended key is its scan code.
inline framework::KeyTable list_key_table() {
  using namespace framework;
  KeyTable t;
  t.items[kEscape] = "\x1b";
  t.items[kReturn] = "\r";
  t.items[kUp] = ext(72);
  t.items[kDown] = ext(80);
  t.items[kHome] = ext(71);
  t.items[kHome2] = ext(119);  // Ctrl+Home
  t.items[kEnd] = ext(79);
  t.items[kEnd2] = ext(117);  // Ctrl+End
  t.items[kPageUp] = ext(73);
  t.items[kPageDown] = ext(81);
  t.items[kInterruptKey] = ext(67);  // F9
  t.items[kExecuteKey] = ext(66);    // F8
  return t;
}

// Keeps the screen as it stood at every wait for a key.
class SnapshotKeyboard : public platform::Keyboard {
 public:
  SnapshotKeyboard(platform::Keyboard& inner, const platform::Video& video) : inner_(inner), video_(video) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    if (auto it = before_wait.find(static_cast<int>(screens.size())); it != before_wait.end()) it->second();
    screens.push_back(video_);
    return inner_.wait_key(timeout);
  }
  std::vector<platform::Video> screens;
  // Actions run before wait number n (from 0) is recorded.
  std::map<int, std::function<void()>> before_wait;

 private:
  platform::Keyboard& inner_;
  const platform::Video& video_;
};

inline std::string text_of(const platform::Video& v, int row, int col, int length) {
  return v.row_text(row).substr(col - 1, length);
}

class ListFixture : public ::testing::Test {
 protected:
  ListFixture() { p.keys = list_key_table(); }

  void type(const std::string& script) { tm.keyboard.type(script); }
  const platform::Video& screen_at(std::size_t wait) const { return keyboard.screens.at(wait); }
  // Fills the screen with a pattern so that saving and restoring shows.
  void fill_screen() {
    for (std::size_t i = 0; i < tm.video.cells.size(); ++i)
      tm.video.cells[i] = {static_cast<std::uint8_t>('a' + i % 26), 0x1e};
  }

  // Makes a keyed file through the engine and closes it again.
  void make_keyed_file(const std::string& name, int key_length, const std::vector<std::string>& keys) {
    testing_support::make_keyed_file(tm.engine, name, key_length, keys);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  SnapshotKeyboard keyboard{tm.keyboard, tm.video};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

// Text NUL-padded to a width.

using testing_support::nul_padded;

}  // namespace list_test
