// The key reader on the test machine: ordinary and extended keys, the
// interrupt and execute dialogs with the screen put back exactly, and the
// once-a-second clock while waiting.
#include "framework/kbread.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/run_error.h"
#include "framework/screen.h"
#include "tests/support/test_machine.h"

namespace {

// Passes keys through from the script and keeps a copy of the screen at
// every real wait, so a test can see what the user saw while a key was read.
class WatchingKeyboard : public platform::Keyboard {
 public:
  WatchingKeyboard(platform::Keyboard& inner, const platform::Video& video) : inner_(inner), video_(video) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    if (timeout <= 0) return inner_.wait_key(timeout);
    seen.push_back(video_);
    timeouts.push_back(timeout);
    auto key = inner_.wait_key(timeout);
    returned.push_back(key.value_or(""));
    return key;
  }
  // The screen while the wait that returned `key` went on.
  const platform::Video& screen_when(const std::string& key) const {
    for (std::size_t i = 0; i < returned.size(); ++i)
      if (returned[i] == key) return seen[i];
    throw std::logic_error("no wait returned that key");
  }
  std::vector<platform::Video> seen;
  std::vector<double> timeouts;
  std::vector<std::string> returned;  // empty where the wait timed out

 private:
  platform::Keyboard& inner_;
  const platform::Video& video_;
};

// Keeps the screen as it stood while the command processor ran.
class WatchingShell : public platform::Shell {
 public:
  explicit WatchingShell(const platform::Video& video) : video_(video) {}
  void run_shell() override { seen.push_back(video_); }
  std::vector<platform::Video> seen;

 private:
  const platform::Video& video_;
};

const std::string kF10(1, static_cast<char>(68));  // the interrupt key's scan code
const std::string kF9(1, static_cast<char>(67));   // the execute key's scan code

class KeyReaderTest : public ::testing::Test {
 protected:
  testing_support::TestMachine tm;
  WatchingKeyboard keyboard{tm.keyboard, tm.video};
  WatchingShell shell{tm.video};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, shell, tm.engine, tm.printer};
  framework::Screen screen{tm.video};
  int closes = 0;
  framework::KeyReader reader{machine, screen, [this] { ++closes; }};

  void SetUp() override {
    screen.foreground = 7;
    screen.background = 1;
    screen.second_foreground = 14;
    screen.second_background = 4;
    screen.COLNORMAL();
    screen.locate(3, 5);
    screen.PRT("Report name : REPORT1");
    screen.locate(24, 1);
    screen.PRT("a message line");
    screen.locate(3, 19);
  }

  std::string read(int clock_row = 0, int clock_col = 0) {
    std::string key;
    reader.KBREAD(key, clock_row, clock_col, kF10, kF9);
    return key;
  }
  static std::string row(const platform::Video& v, int r) { return v.row_text(r); }
  static std::string line(const std::string& text) { return text + std::string(80 - text.size(), ' '); }
};

TEST_F(KeyReaderTest, KeysThatAreNotSystemKeysAreReturned) {
  // "D" and "C" are the interrupt and execute codes as one-character keys.
  tm.keyboard.type("D C{F1}{Alt+H}");
  const auto before = tm.video.cells;
  for (std::string expected :
       {std::string("D"), std::string(" "), std::string("C"), std::string("\0;", 2), std::string("\0#", 2)}) {
    EXPECT_EQ(read(), expected);
  }
  EXPECT_EQ(tm.video.cells, before);
  EXPECT_EQ(shell.seen.size(), 0u);
}

TEST_F(KeyReaderTest, InterruptDialogDeclinedRestoresScreenAndGoesOnWaiting) {
  const auto before = tm.video.cells;
  // Type-ahead before the pause is thrown away by the dialog's flush; the
  // answer "D" is a one-character key, so it does not confirm.
  tm.keyboard.type("{F10}zz{Wait 1}Dq");
  EXPECT_EQ(read(), "q");
  EXPECT_EQ(tm.video.cells, before);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 19);
  EXPECT_EQ(closes, 0);

  // The dialog as shown while its answer was awaited: block 10 from the top.
  const platform::Video& dialog = keyboard.screen_when("D");
  EXPECT_EQ(row(dialog, 1), line("YOU HAVE PRESSED THE INTERRUPT KEY!!!"));
  EXPECT_EQ(row(dialog, 2), line(""));
  EXPECT_EQ(row(dialog, 3), line("DO YOU REALLY WISH TO INTERRUPT THIS PROGRAM?"));
  EXPECT_EQ(row(dialog, 5), line("   CLOSE ALL FILES AND GIVE CONTROL TO THE OPERATING SYSTEM"));
  EXPECT_EQ(row(dialog, 7), line("b) PRESS ANY OTHER KEY TO CONTINUE WITH THE PROGRAM"));
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(row(dialog, r), line("")) << "row " << r;
}

TEST_F(KeyReaderTest, InterruptConfirmedClosesEverythingAndEndsToTheSystem) {
  const auto before = tm.video.cells;
  tm.keyboard.type("{F10}{Wait 1}{F10}");
  try {
    read();
    FAIL() << "a confirmed interrupt must end the program";
  } catch (const framework::ProgramEnd& end) {
    EXPECT_EQ(end.kind, framework::ProgramEnd::Kind::ToSystem);
  }
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(tm.video.cells, before) << "the program's screen is put back first";
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.col(), 1);
}

TEST_F(KeyReaderTest, ExecuteConfirmedRunsTheShellUnderTheExitLine) {
  const auto before = tm.video.cells;
  tm.keyboard.type("{F9}{Wait 1}{F9}q");
  EXPECT_EQ(read(), "q");

  ASSERT_EQ(shell.seen.size(), 1u);
  const platform::Video& during = shell.seen[0];
  EXPECT_EQ(row(during, 1), line("TO RETURN TO THE CURRENT PROGRAM ENTER 'EXIT' AND PRESS THE RETURN KEY"));
  for (int r = 2; r <= 25; ++r) EXPECT_EQ(row(during, r), line("")) << "row " << r;
  EXPECT_TRUE(during.cursor_visible);

  EXPECT_EQ(tm.video.cells, before);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.col(), 19);
}

TEST_F(KeyReaderTest, ExecuteDialogShowsEightLinesAndOtherKeyContinues) {
  const auto before = tm.video.cells;
  tm.keyboard.type("{F9}{Wait 1}{F10}q");  // the interrupt key does not confirm it
  EXPECT_EQ(read(), "q");
  EXPECT_EQ(shell.seen.size(), 0u);
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(tm.video.cells, before);

  const platform::Video& dialog = keyboard.screen_when(std::string(1, '\0') + kF10);
  EXPECT_EQ(row(dialog, 1), line("YOU HAVE PRESSED THE 'EXECUTE COMMAND PROCESSOR' KEY!!!"));
  EXPECT_EQ(row(dialog, 5), line("   GIVE UP CONTROL TO THE OPERATING SYSTEM"));
  EXPECT_EQ(row(dialog, 7), line("b) PRESS ANY OTHER KEY TO CONTINUE WITH THE PROGRAM"));
  EXPECT_EQ(row(dialog, 9), line("")) << "the EXIT line belongs to the shell only";
}

TEST_F(KeyReaderTest, ClockRewritesItsEightColumnsEverySecond) {
  screen.locate(10, 20);
  screen.show_cursor(false);
  tm.keyboard.type("{Wait 3}k");
  EXPECT_EQ(read(2, 72), "k");

  std::vector<std::string> shown;
  for (const auto& v : keyboard.seen) shown.push_back(v.row_text(2).substr(71, 8));
  EXPECT_EQ(shown, (std::vector<std::string>{"        ", "09:00:01", "09:00:02", "09:00:03"}))
      << "not drawn at once, then once a second";
  for (double t : keyboard.timeouts) EXPECT_DOUBLE_EQ(t, 1.0) << "waits end at whole seconds";

  EXPECT_EQ(row(tm.video, 2).substr(0, 71), std::string(71, ' '));
  EXPECT_EQ(tm.video.at(2, 72).attr, 0x17) << "written in the normal colours";
  EXPECT_EQ(tm.video.at(2, 79).attr, 0x17);
  EXPECT_EQ(screen.attribute, 0x4E) << "the input pair is selected afterwards";
  EXPECT_EQ(screen.row(), 10);
  EXPECT_EQ(screen.col(), 20);
  EXPECT_FALSE(screen.cursor_shown()) << "a hidden cursor stays hidden";
}

TEST_F(KeyReaderTest, ClockLeavesAShownCursorShown) {
  screen.locate(10, 20);
  screen.show_cursor(true);
  tm.keyboard.type("{Wait 2}k");
  EXPECT_EQ(read(2, 72), "k");
  EXPECT_TRUE(screen.cursor_shown());
  EXPECT_EQ(screen.row(), 10);
  EXPECT_EQ(screen.col(), 20);
}

TEST_F(KeyReaderTest, ClockWaitsEndAtTheNextWholeSecond) {
  tm.clock.now = 9 * 3600.0 + 0.25;
  tm.keyboard.type("{Wait 1}k");
  EXPECT_EQ(read(2, 72), "k");
  ASSERT_GE(keyboard.timeouts.size(), 2u);
  EXPECT_DOUBLE_EQ(keyboard.timeouts[0], 0.75);
  EXPECT_EQ(keyboard.seen[1].row_text(2).substr(71, 8), "09:00:01");
}

TEST_F(KeyReaderTest, ClockRowZeroDrawsNothing) {
  tm.keyboard.type("a{Wait 3}b");
  EXPECT_EQ(read(2, 72), "a");
  EXPECT_EQ(read(0, 0), "b") << "the remembered position does not start the clock";
  EXPECT_EQ(row(tm.video, 2), line(""));
}

TEST_F(KeyReaderTest, ClockStandsStillAfterADialog) {
  tm.keyboard.type("{Wait 1}{F10}{Wait 1}x{Wait 2}q");
  EXPECT_EQ(read(2, 72), "q");
  EXPECT_EQ(row(tm.video, 2).substr(71, 8), "09:00:01");
}

TEST_F(KeyReaderTest, FlushEmptiesTheBufferAndReturnsAtOnce) {
  tm.keyboard.type("abc{Wait 1}d");
  reader.KBFLUSH();
  EXPECT_TRUE(keyboard.timeouts.empty()) << "the flush never waits";
  EXPECT_EQ(reader.read_raw(), "d");
  reader.KBFLUSH();  // nothing left: returns at once
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

}  // namespace
