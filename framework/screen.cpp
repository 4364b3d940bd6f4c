// The screen toolkit over the video buffer: colour selection and the current
// attribute, the direct writer PRT, window scrolling, the save slots and the
// box routine. The text blocks live in text_blocks.cpp, the box characters'
// merge step in box_lines.cpp.
#include "framework/screen.h"

#include <cassert>

namespace framework {
namespace {

// Backgrounds 8-15 are shown as 0-7: the screen has no bright backgrounds.
int fold_background(int background) { return background > 7 ? background - 8 : background; }

}  // namespace

// The attribute holds the background in the high four bits and the foreground in the low four:
// foreground 7 on background 9 folds to background 1 and gives 1 * 16 + 7 = 23.
void Screen::COLNORMAL() { attribute = fold_background(background) * 16 + foreground; }

void Screen::COLREVERSE() {
  // The normal foreground becomes the background, so it too is folded.
  attribute = fold_background(foreground) * 16 + background;
}

// Adding 8 selects the bright form of colours 0-7; a foreground that is already bright stays as it
// is, so 7 and 15 both give 15.
void Screen::COLBRIGHT() {
  int bright = foreground < 8 ? foreground + 8 : foreground;
  attribute = fold_background(background) * 16 + bright;
}

// The selected attribute stays in force for later writes until another colour method or an
// assignment replaces it, so callers that need the old one must save it.
void Screen::COLINPUT() { attribute = fold_background(second_background) * 16 + second_foreground; }

void Screen::PRT(std::string_view text) {
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  const auto attr = static_cast<std::uint8_t>(attribute & 0xFF);
  // Cells are numbered from 0 row by row while the cursor counts from 1, so row 2, column 1 is
  // cell 80. Running the index on is what wraps the text to the next row.
  int cell = (video_.cursor_row - 1) * platform::kScreenCols + (video_.cursor_col - 1);
  for (char ch : text) {
    if (cell >= platform::kScreenCells) break;  // nothing shows past the last cell
    video_.cells[cell++] = {static_cast<std::uint8_t>(ch), attr};
  }

  int row = video_.cursor_row;
  // The cursor advances by the whole text, including characters dropped past the last cell. From
  // column 75, ten characters give 85, which becomes column 5 of the next row; text ending in
  // column 80 leaves the cursor in column 1 of the next row.
  int col = video_.cursor_col + static_cast<int>(text.size());
  while (col > platform::kScreenCols) {
    col -= platform::kScreenCols;
    ++row;
  }
  // The screen does not scroll here: the cursor is parked at the start of the last row, where a
  // further write without a new position would land.
  if (row > platform::kScreenRows) {
    row = platform::kScreenRows;
    col = 1;
  }
  video_.cursor_row = row;
  video_.cursor_col = col;
}

void Screen::locate(int row, int col) {
  // Callers must pass a position on the screen, since PRT computes its cell index from the cursor
  // without checking it again. The assertion is absent in builds with NDEBUG.
  assert(row >= 1 && row <= platform::kScreenRows && col >= 1 && col <= platform::kScreenCols);
  video_.cursor_row = row;
  video_.cursor_col = col;
}

void Screen::cursor_shape(int top, int bottom) {
  video_.cursor_top = top;
  video_.cursor_bottom = bottom;
}

void Screen::SCROLLWIN(int top, int left, int bottom, int right, int lines, int direction) {
  assert(top >= 1 && bottom <= platform::kScreenRows && top <= bottom);
  assert(left >= 1 && right <= platform::kScreenCols && left <= right);
  const int height = bottom - top + 1;
  // A distance of the full height puts every source row outside the window, so the copy loop below
  // blanks it all without a separate clearing path.
  if (lines <= 0 || lines > height) lines = height;  // 0 clears the whole window
  // Vacated rows take the current attribute, so the caller must select the colour before scrolling
  // or clearing.
  const platform::Cell blank{' ', static_cast<std::uint8_t>(attribute & 0xFF)};
  const bool up = direction == 1;
  for (int i = 0; i < height; ++i) {
    // Up fills from the top down, reading rows below; down the other way.
    int row = up ? top + i : bottom - i;
    // The fill order makes sure a row is read before it is overwritten. Scrolling rows 5 to 10 up
    // by 2 puts row 7 in row 5 and so on to row 10 in row 8; rows 9 and 10 have no source inside
    // the window and become blank.
    int source = up ? row + lines : row - lines;
    bool from_window = up ? source <= bottom : source >= top;
    for (int col = left; col <= right; ++col)
      video_.at(row, col) = from_window ? video_.at(source, col) : blank;
  }
}

// Only the cells are kept; the cursor and the current attribute are not part of a slot. A second
// save to the same slot replaces the first.
void Screen::SCRSAVE(int slot) {
  assert(slot == 1 || slot == 2);
  slots_[slot - 1] = video_.cells;
}

// The slot keeps its contents, so the same screen can be restored more than once.
void Screen::SCRREST(int slot) {
  assert(slot == 1 || slot == 2);
  video_.cells = slots_[slot - 1];
}

void Screen::put_box(int row, int col, std::uint8_t ch, DrawnPart part, int attr) {
  platform::Cell& cell = video_.at(row, col);
  // The merge needs the character now in the cell, so what is drawn depends on what earlier lines
  // left there. The attribute is replaced whatever the merge returns.
  cell.ch = merge_box_char(cell.ch, ch, part);
  cell.attr = static_cast<std::uint8_t>(attr & 0xFF);
}

void Screen::BOXLINE(int top, int left, int bottom, int right, int attr, int style) {
  assert(top <= bottom && left <= right);
  const bool dbl = style == 1;
  const std::uint8_t horizontal = dbl ? box::kDoubleHorizontal : box::kSingleHorizontal;
  const std::uint8_t vertical = dbl ? box::kDoubleVertical : box::kSingleVertical;

  if (top == bottom) {
    for (int col = left; col <= right; ++col) {
      // The end is tested before the start, so a line of a single cell, which also arrives here
      // when all corners coincide, is drawn as a line end.
      DrawnPart part = col == right  ? DrawnPart::LineEnd
                       : col == left ? DrawnPart::LineStart
                                     : DrawnPart::Whole;
      put_box(top, col, horizontal, part, attr);
    }
    return;
  }
  if (left == right) {
    for (int row = top; row <= bottom; ++row) {
      DrawnPart part = row == bottom ? DrawnPart::LineEnd
                       : row == top  ? DrawnPart::LineStart
                                     : DrawnPart::Whole;
      put_box(row, left, vertical, part, attr);
    }
    return;
  }

  // A full box, clockwise from the top-left corner.
  const auto whole = DrawnPart::Whole;
  // Corners are written on their own and the side loops leave them out, so each cell is merged
  // just once and never with this box's own lines. In a box two rows high or two columns wide the
  // matching loops simply do not run.
  put_box(top, left, dbl ? box::kDoubleTopLeft : box::kSingleTopLeft, whole, attr);
  for (int col = left + 1; col <= right - 1; ++col) put_box(top, col, horizontal, whole, attr);
  put_box(top, right, dbl ? box::kDoubleTopRight : box::kSingleTopRight, whole, attr);
  for (int row = top + 1; row <= bottom - 1; ++row) put_box(row, right, vertical, whole, attr);
  put_box(bottom, right, dbl ? box::kDoubleBottomRight : box::kSingleBottomRight, whole, attr);
  for (int col = right - 1; col >= left + 1; --col) put_box(bottom, col, horizontal, whole, attr);
  put_box(bottom, left, dbl ? box::kDoubleBottomLeft : box::kSingleBottomLeft, whole, attr);
  for (int row = bottom - 1; row >= top + 1; --row) put_box(row, left, vertical, whole, attr);
}

void Screen::DRAWBOX(int top, int left, int bottom, int right) {
  int style = double_box != 0 ? 1 : 0;
  // The flag is cleared before drawing, so a double box must be requested anew each time.
  double_box = 0;
  // The colours come straight from the normal pair, so the current attribute is neither used nor
  // changed.
  BOXLINE(top, left, bottom, right, background * 16 + foreground, style);
}

int Screen::ISCOLOUR() const { return video_.monochrome ? 0 : 1; }

}  // namespace framework
