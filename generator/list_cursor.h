// The cursor of the generator's lists (error files, batch modules): which
// entry is on the window's first line and on which window line the cursor
// stands, how the movement keys change them, and which role a key has.
// Drawing is the caller's.
#pragma once

#include <algorithm>
#include <string>

#include "framework/key_table.h"

namespace generator {

// Key table item of the right-arrow key, which opens or switches the entry
// under the cursor.
inline constexpr int kRightKeyItem = 20;

// What a key does in a list.
enum class ListKey { Leave, Refused, Up, Down, Home, End, PageUp, PageDown, Right, Delete, Enter, None };

// Esc (item 12) leaves and Enter (item 15) accepts; any other one-character
// key that is printable is refused; a control character is matched against
// the items by its code and an extended key by its last character: up (18),
// down (19), Home (23 or 5), End (24 or 6), PgUp (30), PgDn (35), right
// (20), Del (28 or 10). A control character without a role is refused; an
// extended key without one does nothing.
inline ListKey list_key(const framework::KeyTable& keys, const std::string& key) {
  using namespace framework;
  if (keys.is_key(key, kEscape)) return ListKey::Leave;
  if (keys.is_key(key, kReturn)) return ListKey::Enter;
  if (key.empty()) return ListKey::None;
  const unsigned char first = static_cast<unsigned char>(key[0]);
  const bool control = key.size() == 1 && (first < 32 || first == 127);
  if (key.size() == 1 && !control) return ListKey::Refused;
  const char code = key.back();
  if (keys.is_code(code, kUp)) return ListKey::Up;
  if (keys.is_code(code, kDown)) return ListKey::Down;
  if (keys.is_code(code, kHome2) || keys.is_code(code, kHome)) return ListKey::Home;
  if (keys.is_code(code, kEnd2) || keys.is_code(code, kEnd)) return ListKey::End;
  if (keys.is_code(code, kPageUp)) return ListKey::PageUp;
  if (keys.is_code(code, kPageDown)) return ListKey::PageDown;
  if (keys.is_code(code, kRightKeyItem)) return ListKey::Right;
  if (keys.is_code(code, kDeleteChar2) || keys.is_code(code, kDeleteChar)) return ListKey::Delete;
  return control ? ListKey::Refused : ListKey::None;
}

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

  // The movement of a movement key (Up, Down, Home, End, PgUp, PgDn); false,
  // with nothing moved, for any other key.
  bool move(ListKey k, int count) {
    switch (k) {
      case ListKey::Up:
        up(count);
        return true;
      case ListKey::Down:
        down(count);
        return true;
      case ListKey::Home:
        home(count);
        return true;
      case ListKey::End:
        end(count);
        return true;
      case ListKey::PageUp:
        page_up(count);
        return true;
      case ListKey::PageDown:
        page_down(count);
        return true;
      default:
        return false;
    }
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
