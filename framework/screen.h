// The screen toolkit: the colour state and its attribute, the direct writer
// PRT, window scrolling, the two whole-screen save slots, the merging box
// routine and the built-in text blocks. It writes into the video buffer only;
// showing the buffer on the terminal is the platform's business.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/box_lines.h"
#include "platform/machine.h"

namespace framework {

class Screen {
 public:
  explicit Screen(platform::Video& video) : video_(video) {}

  // Colour state. The normal pair is set from the configuration; the second
  // pair (input fields) starts equal to it.
  int foreground = 7, background = 0;
  int second_foreground = 7, second_background = 0;
  int attribute = 7;   // what PRT and SCROLLWIN use
  int double_box = 0;  // one-shot flag for DRAWBOX

  void COLNORMAL();
  void COLREVERSE();
  void COLBRIGHT();
  void COLINPUT();

  // Writes text (up to a NUL) at the cursor in the current attribute, wrapping
  // row by row; the cursor moves behind it (row 25 column 1 past the end).
  void PRT(std::string_view text);
  // Cursor position, rows and columns from 1.
  void locate(int row, int col);
  int row() const { return video_.cursor_row; }
  int col() const { return video_.cursor_col; }
  void show_cursor(bool visible) { video_.cursor_visible = visible; }
  bool cursor_shown() const { return video_.cursor_visible; }
  void cursor_shape(int top, int bottom);

  // Scrolls the rectangle up (direction 1) or down (0); lines 0 clears it.
  void SCROLLWIN(int top, int left, int bottom, int right, int lines, int direction);
  void clear_screen() { SCROLLWIN(1, 1, 25, 80, 0, 1); }

  // Slots 1 and 2 hold a whole screen each (4000 bytes, character then attribute).
  void SCRSAVE(int slot);
  void SCRREST(int slot);

  // Box when top != bottom and left != right, else a horizontal line
  // (top = bottom) or a vertical one. style 1 double, else single; merges
  // with box characters already there, keeps text, sets every touched cell
  // to `attribute`.
  void BOXLINE(int top, int left, int bottom, int right, int attribute, int style);
  // BOXLINE in background * 16 + foreground of the normal pair; double when
  // the double-box flag is set, which it clears.
  void DRAWBOX(int top, int left, int bottom, int right);

  // 0 when the adapter is monochrome, else 1.
  int ISCOLOUR() const;

  // Text blocks 0-11: lines separated by NUL (block 10 the interrupt-key
  // dialog, block 11 the execute-key dialog; the others are empty).
  static void MSGSIZE(int& count, int& length, int block);
  static void MSGCOPY(std::string& buffer, int block);
  // The lines of a block, for callers that print them one by one.
  static std::vector<std::string> block_lines(int block);

  platform::Video& video() { return video_; }
  const platform::Video& video() const { return video_; }

 private:
  void put_box(int row, int col, std::uint8_t ch, DrawnPart part, int attribute);

  platform::Video& video_;
  std::array<std::array<platform::Cell, platform::kScreenCells>, 2> slots_{};
};

}  // namespace framework
