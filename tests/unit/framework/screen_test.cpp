// The screen toolkit: colour selection, the direct writer's wrapping and
// cursor rule, window scrolling, the save slots, the colour test and the
// built-in text blocks.
#include "framework/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"

namespace {

// The tests draw through screen and read the cells back from video. The video is declared first
// because screen is constructed on it.
class ScreenTest : public ::testing::Test {
 protected:
  platform::Video video;
  framework::Screen screen{video};

  // Rows and columns count from 1 as on the screen, hence the col - 1 for the string index.
  std::string text(int row, int col, int length) const { return video.row_text(row).substr(col - 1, length); }
  // Gives each row its own letter in attribute 7: row 1 is "A", row 5 "E" and row 25 "Y". After a
  // scroll the letter tells which row a line came from.
  void fill_rows(int first, int last) {
    for (int r = first; r <= last; ++r)
      for (int c = 1; c <= platform::kScreenCols; ++c)
        video.at(r, c) = {static_cast<std::uint8_t>('A' + r - 1), 7};
  }
};

// Selects the colour routine a table row calls.
enum class Op { Normal, Reverse, Bright, Input };

struct ColourCase {
  Op op;
  int fg, bg, second_fg, second_bg;
  int attribute;
  const char* what;
};

TEST_F(ScreenTest, ColourOperationsComputeTheAttribute) {
  // Backgrounds of 8 and above lose 8, which keeps the top bit of the attribute clear: 15 on 12
  // becomes 4 * 16 + 15 = 0x4F. Reverse folds the old foreground in the same way, so 15 on 1 gives
  // 7 * 16 + 1 = 0x71. Bright adds 8 to a foreground below 8: 7 on 9 becomes 15 on 1, 0x1F.
  const ColourCase cases[] = {
      {Op::Normal, 7, 9, 7, 9, 0x17, "background 9 is used as 1"},
      {Op::Normal, 14, 1, 7, 0, 0x1E, "plain normal pair"},
      {Op::Normal, 15, 12, 7, 0, 0x4F, "bright foreground kept, background folded"},
      {Op::Reverse, 7, 1, 7, 0, 0x71, "foreground and background swapped"},
      {Op::Reverse, 15, 1, 7, 0, 0x71, "foreground 15 becomes background 7"},
      {Op::Bright, 7, 9, 7, 0, 0x1F, "foreground below 8 made bright"},
      {Op::Bright, 12, 0, 7, 0, 0x0C, "already bright foreground unchanged"},
      {Op::Input, 7, 1, 15, 12, 0x4F, "second pair, background folded"},
      {Op::Input, 7, 1, 0, 3, 0x30, "second pair"},
  };
  for (const ColourCase& c : cases) {
    screen.foreground = c.fg;
    screen.background = c.bg;
    screen.second_foreground = c.second_fg;
    screen.second_background = c.second_bg;
    switch (c.op) {
      case Op::Normal:
        screen.COLNORMAL();
        break;
      case Op::Reverse:
        screen.COLREVERSE();
        break;
      case Op::Bright:
        screen.COLBRIGHT();
        break;
      case Op::Input:
        screen.COLINPUT();
        break;
    }
    EXPECT_EQ(screen.attribute, c.attribute) << c.what;
    // The folding applies to the attribute alone; a later operation still starts from the colours
    // the caller set.
    EXPECT_EQ(screen.foreground, c.fg) << c.what << ": the colour state itself is not changed";
    EXPECT_EQ(screen.background, c.bg) << c.what;
  }
}

// A start position, a text and the place where the cursor must stand afterwards.
struct PrtCase {
  int row, col;
  std::string text;
  int cursor_row, cursor_col;
  const char* what;
};

TEST_F(ScreenTest, PrtMovesTheCursorBehindTheText) {
  // From column 78 three of five characters fit, two go to row 4 and the cursor stands at column
  // 3. 200 characters from the top left fill two rows and 40 cells of the third, hence row 3
  // column 41. Running past the last cell is the exception: the cursor goes to the start of row
  // 25, as there is no row 26.
  const PrtCase cases[] = {
      {25, 75, "ABCDEFGHIJ", 25, 1, "past the last cell: row 25 column 1"},
      {5, 7, "", 5, 7, "empty text leaves the cursor"},
      {3, 78, "ABCDE", 4, 3, "wraps into the next row"},
      {3, 71, "ABCDEFGHIJ", 4, 1, "ends exactly at column 80"},
      {1, 1, std::string(200, 'x'), 3, 41, "several rows"},
  };
  for (const PrtCase& c : cases) {
    screen.locate(c.row, c.col);
    screen.PRT(c.text);
    EXPECT_EQ(screen.row(), c.cursor_row) << c.what;
    EXPECT_EQ(screen.col(), c.cursor_col) << c.what;
  }
}

TEST_F(ScreenTest, PrtAtTheLastRowShowsOnlyWhatFits) {
  screen.attribute = 0x1E;
  screen.locate(25, 75);
  screen.PRT("ABCDEFGHIJ");
  // Columns 75 to 80 hold six characters; the remaining four are dropped.
  EXPECT_EQ(text(25, 75, 6), "ABCDEF");
  EXPECT_EQ(video.at(25, 80).attr, 0x1E);
  EXPECT_EQ(video.row_text(1), std::string(80, ' ')) << "nothing wraps to the top";
  EXPECT_EQ(video.at(1, 1).attr, 7);
}

TEST_F(ScreenTest, PrtWrapsRowByRowInTheCurrentAttribute) {
  screen.attribute = 0x4F;
  screen.locate(3, 78);
  screen.PRT("ABCDE");
  EXPECT_EQ(text(3, 78, 3), "ABC");
  EXPECT_EQ(text(4, 1, 3), "DE ");
  EXPECT_EQ(video.at(4, 2).attr, 0x4F);
  // The cell after the text keeps its old attribute, so only written cells take the new colour.
  EXPECT_EQ(video.at(4, 3).attr, 7);
}

TEST_F(ScreenTest, PrtStopsAtNul) {
  screen.locate(2, 1);
  // The length is passed because a string built from the bare literal would already end at the
  // NUL, and PRT would never meet it.
  screen.PRT(std::string("AB\0CD", 5));
  EXPECT_EQ(text(2, 1, 5), "AB   ");
}

TEST_F(ScreenTest, ScrollWindowUpDownAndClear) {
  fill_rows(1, 25);
  screen.attribute = 0x1E;
  // The arguments are top, left, bottom, right, number of lines, and 1 for up or 0 for down. The
  // edges belong to the window, here rows 2 to 5 and columns 3 to 6.
  screen.SCROLLWIN(2, 3, 5, 6, 1, 1);  // up one line
  // Read one column beyond the window on both sides: row 3's "C" has moved in, while the "B" at
  // columns 2 and 7 stays.
  EXPECT_EQ(text(2, 2, 6), "BCCCCB");
  EXPECT_EQ(text(4, 3, 4), "EEEE");
  EXPECT_EQ(text(5, 2, 6), "E    E");
  // The line that comes free is blanked in the current attribute, not in the one it had before.
  EXPECT_EQ(video.at(5, 3).attr, 0x1E);
  EXPECT_EQ(text(1, 3, 4), "AAAA") << "above the window untouched";
  EXPECT_EQ(text(6, 3, 4), "FFFF") << "below the window untouched";

  fill_rows(1, 25);
  // Rows 2 and 3 move to 4 and 5, and the old contents of 4 and 5 are lost.
  screen.SCROLLWIN(2, 3, 5, 6, 2, 0);  // down two lines
  EXPECT_EQ(text(2, 3, 4), "    ");
  EXPECT_EQ(text(3, 3, 4), "    ");
  EXPECT_EQ(text(4, 3, 4), "BBBB");
  EXPECT_EQ(text(5, 3, 4), "CCCC");

  fill_rows(1, 25);
  // The window leaves out columns 1 and 80, so their letters must survive on both sides of the 78
  // blanks.
  screen.SCROLLWIN(6, 2, 20, 79, 0, 1);  // lines 0 clears
  for (int r = 6; r <= 20; ++r)
    EXPECT_EQ(text(r, 1, 80),
              std::string(1, 'A' + r - 1) + std::string(78, ' ') + std::string(1, 'A' + r - 1))
        << "row " << r;
  EXPECT_EQ(video.at(20, 79).attr, 0x1E);
}

TEST_F(ScreenTest, SlotsHoldTwoWholeScreens) {
  fill_rows(1, 25);
  // Makes the very last cell differ in character and attribute, so a slot that stops short or
  // drops the colours is noticed.
  video.at(25, 80) = {'Z', 0x4F};
  const auto first = video.cells;
  screen.SCRSAVE(1);
  screen.clear_screen();
  screen.locate(10, 10);
  screen.PRT("second");
  const auto second = video.cells;
  screen.SCRSAVE(2);
  // Slot 1 is restored after slot 2 was filled, which shows that the second save did not overwrite
  // the first.
  screen.SCRREST(1);
  EXPECT_EQ(video.cells, first);
  screen.SCRREST(2);
  EXPECT_EQ(video.cells, second);
}

#ifndef NDEBUG
// Built only with assertions enabled, since the check on the slot number disappears under NDEBUG.
// 3 and 0 lie just outside the valid range on either side.
TEST_F(ScreenTest, OnlySlotsOneAndTwoExist) {
  EXPECT_DEATH(screen.SCRSAVE(3), "");
  EXPECT_DEATH(screen.SCRREST(0), "");
}
#endif

TEST_F(ScreenTest, IsColourFollowsTheAdapter) {
  video.monochrome = true;
  EXPECT_EQ(screen.ISCOLOUR(), 0);
  video.monochrome = false;
  EXPECT_EQ(screen.ISCOLOUR(), 1);
}

TEST(TextBlocks, DialogBlocksHoldTheirLines) {
  // Start values that no block can have, so MSGSIZE must really set both.
  int count = -1, length = -1;
  framework::Screen::MSGSIZE(count, length, 10);
  EXPECT_EQ(count, 8);
  std::string bytes;
  framework::Screen::MSGCOPY(bytes, 10);
  EXPECT_EQ(static_cast<int>(bytes.size()), length);
  // 37 characters and the NUL that separates them from the next line; these separators count
  // towards the length.
  EXPECT_EQ(bytes.substr(0, 38), std::string("YOU HAVE PRESSED THE INTERRUPT KEY!!!") + '\0');

  // The stored bytes split on NUL give the same lines as block_lines.
  for (int block : {10, 11}) {
    framework::Screen::MSGCOPY(bytes, block);
    // Starts with one empty line and opens another at each NUL, so two NULs in a row yield an
    // empty line.
    std::vector<std::string> split(1);
    for (char ch : bytes) {
      if (ch == '\0') split.emplace_back();
      else split.back() += ch;
    }
    EXPECT_EQ(split, framework::Screen::block_lines(block)) << "block " << block;
  }

  auto execute = framework::Screen::block_lines(11);
  // Stops the test here if lines are lacking, because the next check reads index 8.
  ASSERT_EQ(execute.size(), 9u);
  EXPECT_EQ(execute[8], "TO RETURN TO THE CURRENT PROGRAM ENTER 'EXIT' AND PRESS THE RETURN KEY");
  EXPECT_EQ(execute[1], "");

  // Block 0 has no text; both results are set to zero instead of keeping the values of the earlier
  // call.
  framework::Screen::MSGSIZE(count, length, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(length, 0);
}

}  // namespace
