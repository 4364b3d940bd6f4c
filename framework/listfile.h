// The pick list LISTFILE over an array of entry texts prepared by its caller,
// and the four file lists (LISTSY, LISTRP, LISTPD, LISTDB) that fill that
// array from a directory scan and show, beside the highlighted file, the
// description stored inside it. The window drawing shared with the keyed
// browse lists lives here too. Lists paging through a keyed file are in
// keyed_lists.h.
#pragma once

#include <string>
#include <vector>

namespace framework {

class Screen;
struct Program;

// List modes: what the list saves, describes and selects.
enum ListMode : int {
  kListPlain = 0,     // no description
  kListSystems = 1,   // description from the system definition (".SY")
  kListReports = 3,   // description from the report definition (".RD")
  kListPrograms = 4,  // description from the program definition (".PD")
  kListMenu = 6,      // command menu: screen not saved, single-character selection
};

// The double-framed window of a pick list. The interior shows one entry per
// row from top + 1; row numbers below count from 1 inside the interior.
class ListWindow {
 public:
  ListWindow(Screen& screen, int top, int left, int bottom, int right)
      : screen_(screen), top_(top), left_(left), bottom_(bottom), right_(right) {}

  int rows() const { return bottom_ - top_ - 1; }
  // Writes a space, the text and spaces, cut to right - left - 2 characters,
  // at column left + 1, in reverse colours when highlighted, else normal.
  // Leaves the colours normal.
  void write_entry(int row, const std::string& text, bool highlight);
  // Clears interior rows `row` to the last, columns left + 1 to right - 1.
  void clear_from(int row);
  // Scrolls the interior one line up or down; the uncovered line is blank.
  void scroll_up();
  void scroll_down();
  // Clears the whole window rectangle, frame included.
  void clear_window();
  // Double-line frame in the normal colours.
  void draw_frame();

 private:
  Screen& screen_;
  int top_, left_, bottom_, right_;
};

// The two help lines of every pick list, centred on rows 24 and 25 (after
// the message lines' four-second rule; both rows are then free).
void write_list_help_lines(Program& p);
// The texts of the two help lines, uncentred.
std::string list_help_line1();
std::string list_help_line2();

// The pick list. `entries[0]` is entry 1; the list ends at the first empty
// entry (or the end of the vector). `count` limits paging; on a selection in
// the menu mode it receives the number of the chosen entry. On selection
// `result` := the chosen entry text (with its description when one was
// fetched). On abandon `result` and `count` are unchanged. Descriptions are
// fetched into `entries` (so kept for later visits) from files named
// `directory` + name + extension, through `channel` (a keyed channel for
// modes 1 and 4, a file number for mode 3), which must not be open in the
// caller. The key table is the program's.
void LISTFILE(Program& p, int top, int left, int bottom, int right, std::string& result,
              std::vector<std::string>& entries, int& count, const std::string& directory, int channel,
              int mode);

// The file lists. Result: the chosen file's name without extension, or empty
// when the user abandons or no file matches `directory` + `pattern` (then
// nothing is drawn). `directory` (the definition directory, or empty) is put
// before `pattern`, which holds no folder of its own ("*.RL"), and before
// the names of the described files; `channel` is used to read the
// descriptions.
void LISTSY(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel);
void LISTRP(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel);
void LISTPD(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result, int channel);
void LISTDB(Program& p, int top, int left, int bottom, int right, const std::string& directory,
            const std::string& pattern, std::string& result);

}  // namespace framework
