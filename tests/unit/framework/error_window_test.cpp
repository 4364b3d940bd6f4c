// The run-time error window: its texts and frame, the space-bar toggle, the
// files it closes and the two out-of-memory errors that end the program.
#include "framework/error_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/run_error.h"
#include "tests/support/test_machine.h"

namespace {

// Keeps a copy of the screen at every real wait for a key.
class WatchingKeyboard : public platform::Keyboard {
 public:
  // Both objects are held by reference and must outlive this keyboard.
  WatchingKeyboard(platform::Keyboard& inner, const platform::Video& video) : inner_(inner), video_(video) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override {
    // A call with no timeout is only a poll and is not recorded. The copy is taken before the key
    // is read, so it shows what the user sees while deciding what to press.
    if (timeout > 0) seen.push_back(video_.cells);
    return inner_.wait_key(timeout);
  }
  std::vector<decltype(platform::Video::cells)> seen;

 private:
  platform::Keyboard& inner_;
  const platform::Video& video_;
};

// The members are built in the order they are declared. The keyboard, machine, screen and reader
// each refer to earlier ones, so moving a member up could bind it to an object not yet built.
class ErrorWindowTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  WatchingKeyboard keyboard{tm.keyboard, tm.video};
  platform::Machine machine{tm.video, keyboard, tm.clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Screen screen{tm.video};
  framework::KeyReader reader{machine, screen, [] {}};
  int closes = 0;

  // Fills each row with its own letter, 'a' + row % 26, so that row 5 holds f and row 13 holds n.
  // A test can then tell which parts of the old screen the window covered. Attribute 0x17 is
  // background 1 times 16 plus foreground 7.
  void SetUp() override {
    screen.foreground = 7;
    screen.background = 1;
    screen.COLNORMAL();  // 0x17
    for (int r = 1; r <= 25; ++r) {
      screen.locate(r, 1);
      screen.PRT(std::string(80, static_cast<char>('a' + r % 26)));
    }
    screen.locate(12, 40);
  }

  void show(int error, double location = 1250, const std::string& program = "VESKAR") {
    // The last argument is the action that closes the files; here it only counts its calls.
    framework::ERROR(screen, reader, machine, location, error, program, [this] { ++closes; });
  }
  // Takes a screen column counted from 1 and turns it into an offset from 0.
  std::string text(int row, int col, int length) const { return tm.row(row).substr(col - 1, length); }
  // The text at row, col followed by the blank that ends it.
  std::string text_at(int row, int col, const std::string& expected) const {
    return text(row, col, static_cast<int>(expected.size()) + 1);
  }
};

TEST_F(ErrorWindowTest, NamesTheErrorLocationAndProgram) {
  // The scripted wait gets past the pause made when the window opens; q then ends the window
  // because it is not the space bar.
  tm.keyboard.type("{Wait 1}q");
  show(framework::kFileNotFound);
  struct Line {
    int row, col;
    const char* text;
  } lines[] = {
      {7, 3, " A Run-Time Error Has Occurred in QUORVA "},
      {9, 3, " The error is in line 1250 of program VESKAR"},
      {10, 3, " Error Description:"},
      {11, 6, "File not found"},
      {17, 3, " Press SPACE BAR to toggle between this screen and the original screen"},
      {18, 3, " Press any other key to terminate QUORVA"},
  };
  for (const Line& l : lines)
    EXPECT_EQ(text_at(l.row, l.col, l.text), std::string(l.text) + " ") << "row " << l.row;
  // The files are closed once, and an ordinary error returns to the caller without leaving a
  // command file.
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(std::filesystem::exists("QUORVA1.BAT"));
}

TEST_F(ErrorWindowTest, FrameAndColours) {
  tm.keyboard.type("{Wait 1}q");
  show(framework::kFileNotFound);
  // The window covers rows 6 to 20 and columns 2 to 79. Each corner has its own character, and one
  // point is checked on each side.
  struct Frame {
    int row, col, ch;
  } frame[] = {
      {6, 2, 0xC9},  {6, 79, 0xBB},  {20, 2, 0xC8}, {20, 79, 0xBC},
      {6, 40, 0xCD}, {20, 40, 0xCD}, {13, 2, 0xBA}, {13, 79, 0xBA},
  };
  for (const Frame& f : frame) {
    EXPECT_EQ(tm.video.at(f.row, f.col).ch, f.ch) << f.row << "," << f.col;
    // The frame has attribute 7, not the 0x17 that was current at the error.
    EXPECT_EQ(tm.attr(f.row, f.col), 7) << f.row << "," << f.col;
  }
  // Reverse swaps the two halves of 0x17. The title is 41 characters long with its blanks, so it
  // fills columns 3 to 43, and column 44 is back to normal.
  EXPECT_EQ(tm.attr(7, 3), 0x71) << "title in reverse";
  EXPECT_EQ(tm.attr(7, 43), 0x71);
  EXPECT_EQ(tm.attr(7, 44), 0x17);
  EXPECT_EQ(tm.attr(9, 3), 0x17) << "the rest in normal colours";
  EXPECT_EQ(tm.attr(11, 6), 0x17);
  EXPECT_EQ(text(15, 3, 76), std::string(76, ' ')) << "inside cleared";
  EXPECT_EQ(tm.attr(15, 40), 0x17) << "cleared in the attribute current at the error";
  EXPECT_EQ(text(5, 1, 80), std::string(80, 'f')) << "outside the window untouched";
  EXPECT_EQ(text(13, 1, 1), "n");
  EXPECT_EQ(text(13, 80, 1), "n");
}

TEST_F(ErrorWindowTest, SpaceTogglesBetweenWindowAndErrorScreen) {
  // Copied before the call, because the window overwrites this screen.
  const auto at_error = tm.video.cells;
  // The x arrives while the error-time screen is showing, so it only brings the window back; q is
  // then needed to end.
  tm.keyboard.type("{Wait 1}   xq");
  show(framework::kFileNotFound);
  // The window is still on the screen when ERROR returns, which gives the picture to compare the
  // waits with.
  const auto window = tm.video.cells;
  ASSERT_NE(window, at_error);

  // Waits: the pause, then the key read after each of " ", " ", " ", "x".
  ASSERT_EQ(keyboard.seen.size(), 6u);
  EXPECT_EQ(keyboard.seen[1], window);
  EXPECT_EQ(keyboard.seen[2], at_error) << "first space shows the screen of the error";
  EXPECT_EQ(keyboard.seen[3], window) << "second space shows the window";
  EXPECT_EQ(keyboard.seen[4], at_error) << "third space: the error-time screen";
  EXPECT_EQ(keyboard.seen[5], window) << "the next key shows the window again";
}

TEST_F(ErrorWindowTest, OutOfMemoryErrorsLeaveTheCommandFileAndEnd) {
  for (int error : {framework::kOutOfStringSpace, framework::kOutOfMemory}) {
    // Removes the file of the previous pass, so that each error has to write its own.
    std::filesystem::remove("QUORVA1.BAT");
    tm.keyboard.type("{Wait 1}q");
    try {
      show(error);
      // For these two numbers control must leave through ProgramEnd; a plain return is the
      // failure.
      ADD_FAILURE() << "error " << error << " must not return";
    } catch (const framework::ProgramEnd& end) {
      EXPECT_EQ(end.kind, framework::ProgramEnd::Kind::ToSystem);
    }
    std::ifstream in("QUORVA1.BAT", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Read in binary so that the CR and LF are both seen. The file holds this one command and
    // nothing after it.
    EXPECT_EQ(bytes.str(), "QUORVA3\r\n") << "error " << error;
    EXPECT_EQ(screen.row(), 24);
    EXPECT_EQ(screen.col(), 1);
  }
}

TEST_F(ErrorWindowTest, UnknownNumbersAreUnprintable) {
  // Numbers without a text of their own still open the window and return normally.
  for (int error : {0, 99}) {
    tm.keyboard.type("{Wait 1}q");
    show(error);
    EXPECT_EQ(text_at(11, 6, "Unprintable error"), "Unprintable error ") << "error " << error;
  }
}

TEST(ErrorDescription, TableTexts) {
  // Numbers 8 and 60 lie between known errors, while 1, 77 and -1 lie outside them, so both gaps
  // and ends of the table are covered. The texts must match letter for letter.
  const std::pair<int, const char*> cases[] = {
      {2, "Syntax error"},       {7, "Out of memory"},           {14, "Out of string space"},
      {50, "FIELD overflow"},    {56, "FIELD statement sctive"}, {62, "Input past end of file"},
      {76, "Path not found"},    {1, "Unprintable error"},       {8, "Unprintable error"},
      {60, "Unprintable error"}, {77, "Unprintable error"},      {-1, "Unprintable error"},
  };
  for (const auto& [number, text] : cases) EXPECT_STREQ(framework::error_description(number), text) << number;
}

}  // namespace
