// What a menu generation does to the screen: the look for the abort key
// after every line reads the keys waiting without showing the screen, and
// the screen is shown only when the Code Size figure changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "generator/menu_program.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_machine.h"

namespace {

// Counts the key waits (each shows the screen) and the looks at waiting keys.
class CountingKeyboard : public platform::Keyboard {
 public:
  explicit CountingKeyboard(platform::Keyboard& inner) : inner_(inner) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    ++waits;
    return inner_.wait_key(timeout);
  }
  std::optional<platform::KeyValue> typed_key() override {
    ++looks;
    return inner_.typed_key();
  }
  int waits = 0, looks = 0;

 private:
  platform::Keyboard& inner_;
};

// Counts the clock waits, each of which shows the screen, and what the Code
// Size field held at each.
class CountingClock : public testing_support::VirtualClock {
 public:
  explicit CountingClock(const platform::Video& video) : video_(video) {}
  void wait(double seconds) override {
    // The figure without the field's fill.
    std::string field = video_.row_text(generator::kCodeSizeRow).substr(23, 8);
    field.erase(field.find_last_not_of("_ ") + 1);
    shown_sizes.push_back(field);
    VirtualClock::wait(seconds);
  }
  std::vector<std::string> shown_sizes;

 private:
  const platform::Video& video_;
};

std::string padded(const std::string& s, std::size_t width) {
  std::string out = s.substr(0, width);
  out.resize(width, '\0');
  return out;
}

class MenuScreen : public ::testing::Test {
 protected:
  MenuScreen() {
    testing_support::install_disk(dir.path(), true);
    framework::ProgramTraits traits;
    traits.identity = "VANDOR";
    framework::start_up(p, traits);
    p.keyed.file_name = "TEST.PD";
    p.keyed.key_length = 110;
    p.keyed.duplicate_flag = "U";
    EXPECT_EQ(definitions::keyed_request(p, "OC", generator::kMenuProgramChannel), 0) << p.keyed.status();
    // Ten menus of 21 items.
    for (int m = 0; m < generator::kMenuCount; ++m) {
      const std::string name = padded("MENU" + std::to_string(m), 10);
      add("D" + name + padded("Menu " + std::to_string(m), 50));
      for (int i = 1; i <= generator::kMaxMenuItems; ++i)
        add("E" + name + static_cast<char>(i) + padded(i == 21 ? "RETURN" : "PROG" + std::to_string(i), 10) +
            std::string(2, '\0') + padded("Item " + std::to_string(i), 50));
    }
  }
  void add(const std::string& key) {
    ASSERT_EQ(definitions::keyed_request(p, "SA", generator::kMenuProgramChannel, key, 1), 0)
        << p.keyed.status();
  }
  generator::MenuResult generate() {
    generator::MenuGeneration in;
    in.system_description = "Demo system";
    return generator::write_menu_procedures(p, in);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  CountingKeyboard keyboard{tm.keyboard};
  CountingClock clock{tm.video};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

TEST_F(MenuScreen, LinesLookForKeysWithoutShowingTheScreen) {
  keyboard.waits = keyboard.looks = 0;
  const generator::MenuResult r = generate();
  ASSERT_TRUE(r.complete());
  ASSERT_EQ(r.procedures, generator::kMenuCount);
  const long lines = std::count(r.text.begin(), r.text.end(), '\n');
  EXPECT_EQ(keyboard.waits, 0);
  EXPECT_GE(keyboard.looks, lines - 1);  // every line after the set-up line
  // One showing of the screen for each new figure of the Code Size field,
  // with the new figure in the field.
  std::vector<std::string> expected;
  for (long k = 1; k <= r.code_size / 1000; ++k) expected.push_back(std::to_string(k));
  EXPECT_EQ(clock.shown_sizes, expected);
}

TEST_F(MenuScreen, AbortKeyIsStillSeen) {
  tm.keyboard.type("x{Tab}");
  const generator::MenuResult r = generate();
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(keyboard.waits, 0);
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

}  // namespace
