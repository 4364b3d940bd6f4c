// The merge step of the box routine and the junctions BOXLINE leaves where
// new lines meet box lines and text already on the screen.
#include "framework/box_lines.h"

#include <gtest/gtest.h>

#include "framework/screen.h"
#include "platform/machine.h"

namespace {

using framework::DrawnPart;
using framework::merge_box_char;

// Code page 437 box characters used below.
constexpr std::uint8_t kH = 0xC4;         // ─
constexpr std::uint8_t kV = 0xB3;         // │
constexpr std::uint8_t kHH = 0xCD;        // ═
constexpr std::uint8_t kVV = 0xBA;        // ║
constexpr std::uint8_t kCross = 0xC5;     // ┼
constexpr std::uint8_t kTeeRight = 0xC3;  // ├
constexpr std::uint8_t kTeeLeft = 0xB4;   // ┤
constexpr std::uint8_t kTeeDown = 0xC2;   // ┬
constexpr std::uint8_t kTeeUp = 0xC1;     // ┴

// One merge: the character on the screen, the one drawn over it, which part of a line it belongs
// to, and the result. `what` names the row when it fails.
struct MergeCase {
  std::uint8_t existing, drawn;
  DrawnPart part;
  std::uint8_t expected;
  const char* what;
};

// A character is treated as arms up, down, left and right, and the result has the arms of both. └
// has up and right, ╔ has right and down, so together they give ╠. Both arms of an axis share one
// weight, the heavier one, because code page 437 has no character that is single on one side and
// double on the other. A line start or end adds only the arm that points into the line, so ─
// starting on │ gives ├ and not ┼.
TEST(BoxMerge, JoinsArmsWithTheHeavierWeightPerAxis) {
  const MergeCase cases[] = {
      {kV, kH, DrawnPart::Whole, kCross, "single horizontal over single vertical"},
      {kVV, kH, DrawnPart::LineStart, 0xC7, "line starting on double vertical gives double-single tee"},
      {kVV, kH, DrawnPart::LineEnd, 0xB6, "line ending on double vertical"},
      {0xC9, 0xBF, DrawnPart::Whole, 0xCB, "single top-right corner over double top-left"},
      {kV, kHH, DrawnPart::Whole, 0xD8, "double horizontal over single vertical"},
      {0xC0, 0xC9, DrawnPart::Whole, 0xCC, "double top-left over single bottom-left"},
      {kH, kVV, DrawnPart::Whole, 0xD7, "double vertical over single horizontal"},
      {kV, kH, DrawnPart::LineStart, kTeeRight, "line start keeps only the forward arm"},
      {kV, kH, DrawnPart::LineEnd, kTeeLeft, "line end keeps only the backward arm"},
      {kH, kV, DrawnPart::LineStart, kTeeDown, "vertical line start on a horizontal"},
      {kH, kV, DrawnPart::LineEnd, kTeeUp, "vertical line end on a horizontal"},
      {kV, kHH, DrawnPart::LineStart, 0xC6, "double line start on single vertical"},
      {kCross, kHH, DrawnPart::Whole, 0xD8, "double wins for every arm of the axis"},
      {kH, kH, DrawnPart::Whole, kH, "same line again"},
      {' ', kH, DrawnPart::LineStart, kH, "a space takes the character whole"},
      {0, kVV, DrawnPart::LineEnd, kVV, "a NUL takes the character whole"},
      {'A', kHH, DrawnPart::Whole, 'A', "text is never overwritten"},
      {0xB0, kH, DrawnPart::Whole, 0xB0, "shade characters below B3 count as text"},
      {0xDB, kH, DrawnPart::Whole, 0xDB, "block characters above DA count as text"},
  };
  for (const MergeCase& c : cases)
    EXPECT_EQ(merge_box_char(c.existing, c.drawn, c.part), c.expected) << c.what;
}

// Every test starts with its own blank screen. The helpers return int, so a failure prints
// character codes and attributes as plain numbers.
class BoxLineTest : public ::testing::Test {
 protected:
  platform::Video video;
  framework::Screen screen{video};
  int ch(int row, int col) const { return video.at(row, col).ch; }
  int attr(int row, int col) const { return video.at(row, col).attr; }
};

TEST_F(BoxLineTest, SingleBoxCornersAndEdges) {
  // The arguments are top row, left column, bottom row, right column, attribute and line style,
  // where 0 is single and 1 is double.
  screen.BOXLINE(5, 10, 10, 30, 0x1E, 0);
  EXPECT_EQ(ch(5, 10), 0xDA);
  EXPECT_EQ(ch(5, 30), 0xBF);
  EXPECT_EQ(ch(10, 30), 0xD9);
  EXPECT_EQ(ch(10, 10), 0xC0);
  EXPECT_EQ(ch(5, 20), kH);
  EXPECT_EQ(ch(10, 11), kH);
  EXPECT_EQ(ch(7, 10), kV);
  EXPECT_EQ(ch(9, 30), kV);
  EXPECT_EQ(ch(7, 20), ' ') << "inside stays empty";
  EXPECT_EQ(attr(5, 10), 0x1E);
  EXPECT_EQ(attr(8, 30), 0x1E);
  // 7 is the attribute of a cell that nothing has drawn on yet.
  EXPECT_EQ(attr(8, 20), 7) << "inside keeps its attribute";
}

TEST_F(BoxLineTest, DoubleBoxAcrossSingleBoxMakesCrossingsAndKeepsText) {
  // The order counts: the single box and the X must be there first, as the second call merges with
  // what it finds. Its top edge on row 7 crosses the old right edge at column 30, its left edge at
  // column 20 crosses the old bottom edge on row 10, and its bottom edge on row 12 runs through
  // the X at column 25.
  screen.BOXLINE(5, 10, 10, 30, 7, 0);
  video.at(12, 25) = {'X', 7};
  screen.BOXLINE(7, 20, 12, 40, 0x1E, 1);
  EXPECT_EQ(ch(7, 30), 0xD8) << "double top edge over single right edge: ╪";
  EXPECT_EQ(ch(10, 20), 0xD7) << "double left edge over single bottom edge: ╫";
  EXPECT_EQ(ch(7, 20), 0xC9);
  EXPECT_EQ(ch(12, 40), 0xBC);
  EXPECT_EQ(ch(7, 35), kHH);
  EXPECT_EQ(ch(12, 25), 'X') << "text under the frame stays";
  EXPECT_EQ(attr(12, 25), 0x1E) << "but takes the frame's attribute";
  EXPECT_EQ(ch(5, 10), 0xDA) << "the old box elsewhere is untouched";
  EXPECT_EQ(attr(5, 10), 7);
}

TEST_F(BoxLineTest, HorizontalLineAcrossBoxMakesTees) {
  screen.BOXLINE(5, 10, 10, 30, 7, 0);
  // Equal top and bottom rows make a horizontal line. Its ends fall on the box's side edges, so
  // each adds only its inward arm and gives a tee.
  screen.BOXLINE(8, 10, 8, 30, 0x70, 0);
  EXPECT_EQ(ch(8, 10), kTeeRight);
  EXPECT_EQ(ch(8, 30), kTeeLeft);
  EXPECT_EQ(ch(8, 20), kH);
  EXPECT_EQ(attr(8, 10), 0x70);
  EXPECT_EQ(attr(8, 30), 0x70);
}

TEST_F(BoxLineTest, VerticalLineAcrossBoxMakesTees) {
  screen.BOXLINE(5, 10, 10, 30, 7, 0);
  // Equal left and right columns make a vertical line. It is double while the edges it meets are
  // single, so the tees mix weights: the two axes are weighed separately.
  screen.BOXLINE(5, 20, 10, 20, 7, 1);
  EXPECT_EQ(ch(5, 20), 0xD2) << "╥: double down arm on a single horizontal";
  EXPECT_EQ(ch(10, 20), 0xD0) << "╨";
  EXPECT_EQ(ch(7, 20), kVV);
}

// Blank cells have no arms to join, so even the ends of a line are whole line characters with no
// stub or tee.
TEST_F(BoxLineTest, LinesInOpenSpaceAreFullLineCharacters) {
  screen.BOXLINE(3, 5, 3, 8, 7, 0);
  for (int col = 5; col <= 8; ++col) EXPECT_EQ(ch(3, col), kH) << "column " << col;
  // Here both the rows and the columns are equal, and the cell comes out as a horizontal line.
  screen.BOXLINE(15, 5, 15, 5, 7, 1);
  EXPECT_EQ(ch(15, 5), kHH) << "a one-cell line";
  EXPECT_EQ(ch(3, 4), ' ');
  EXPECT_EQ(ch(3, 9), ' ');
}

// The attribute is built from the colour pair as background * 16 + foreground: 1 * 16 + 14 = 0x1E.
TEST_F(BoxLineTest, DrawboxUsesNormalPairAndOneShotDoubleFlag) {
  screen.foreground = 14;
  screen.background = 1;
  screen.double_box = 1;
  screen.DRAWBOX(2, 2, 4, 6);
  EXPECT_EQ(ch(2, 2), 0xC9);
  EXPECT_EQ(attr(2, 2), 0x1E);
  // DRAWBOX clears the flag itself, so a caller must set it again before each double box.
  EXPECT_EQ(screen.double_box, 0);
  screen.DRAWBOX(10, 2, 12, 6);
  EXPECT_EQ(ch(10, 2), 0xDA) << "the flag served one box only";
}

}  // namespace
