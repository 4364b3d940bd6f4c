// The cursor of the generator's lists (error files, batch modules): which
// entry is on the window's first line and on which window line the cursor
// stands, and how the movement keys change them. Pure values: drawing is the
// caller's.
#pragma once

#include <algorithm>

namespace generator {

struct ListCursor {
  int rows;          // window lines
  int page_back;     // PgUp moves the window top back by this much
  int page_forward;  // PgDn moves it forward by this much
  int top = 1;       // entry shown on the first line (from 1)
  int line = 1;      // cursor line (1..rows)

  int current() const { return top + line - 1; }

  void up(int count) {
    --line;
    settle(count);
  }
  // Only when a next entry exists.
  void down(int count) {
    if (current() < count) ++line;
    settle(count);
  }
  void home(int count) {
    top = 1;
    line = 1;
    settle(count);
  }
  // The last entry on the window's last line (top 1 for a short list).
  void end(int count) {
    top = std::max(1, count - rows + 1);
    line = std::max(1, count - top + 1);
    settle(count);
  }
  void page_up(int count) {
    top = std::max(1, top - page_back);
    settle(count);
  }
  // Only when an entry exists at top + rows.
  void page_down(int count) {
    if (top + rows <= count) top += page_forward;
    settle(count);
  }

  // Keeps the cursor within the list: a line above the window scrolls it down
  // one line when entries are above, a line below scrolls it up one line when
  // entries are below, and the cursor never stands past the last entry.
  void settle(int count) {
    if (line < 1) {
      if (top > 1) --top;
      line = 1;
    }
    if (line > rows) {
      if (top + rows <= count) ++top;
      line = rows;
    }
    if (count < 1) {
      top = line = 1;
      return;
    }
    if (top > count) top = count;
    if (current() > count) line = count - top + 1;
  }
};

}  // namespace generator
