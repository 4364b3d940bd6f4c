// What the two position lists of VOLTRA3 share, the sub-totals and the
// ranges of a sequence: the list editor of one sequence with its keys, the
// walk through the sequences, the heading of a sequence, the two help lines,
// the list cursor with the key roles of the list, a position's field name as
// it is shown and asked, the system field look-up on the system channel and
// the question for an array element. What a position holds, how it is shown,
// its dialog and its entries live with each screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "definitions/system_entries.h"
#include "progdef/stage.h"

namespace progdef::position_list {

// What a key read on the list asks for.
enum class ListKey { Save, Quit, Up, Down, Home, End, Insert, Delete, Enter, None };

// The list editor of one sequence: its heading, the positions on rows 12-21
// and the keys of the list. A screen derives from it and gives what its
// positions hold, how one is shown, its dialog and the group it loads and
// saves.
class PositionList {
 public:
  struct Layout {
    const char* title;    // the page heading
    const char* columns;  // the column headings on row 11
    const char* what;     // a position's name in the help lines
    int sequence_width;   // the field the sequence name stands in
    int positions;        // how many positions the list has
    int cursor_col;       // where the list cursor stands
    int lines;            // screen lines of one position
  };

  PositionList(Stage& s, const Layout& layout) : s_(s), p_(s.p), layout_(layout) {}
  virtual ~PositionList() = default;

  // The heading with `sequence_name`, the positions loaded and shown, then
  // the keys until Return (the positions saved, true) or Esc (false). Up,
  // Down, Home and End move the cursor; Insert moves the positions from the
  // cursor down one place while the last one is free; Delete moves those
  // after the cursor up; the right arrow opens the dialog of the position
  // under the cursor, which moves on one position when the dialog is done.
  bool run(const std::string& sequence_name);

 protected:
  // The first screen row of `position` (from 1).
  int row(int position) const { return kFirstRow + (position - 1) * layout_.lines; }

  virtual void load() = 0;
  virtual void save() = 0;
  virtual void show(int position) = 0;
  // The dialog of `position`: true when it was finished, false when it was
  // left and the position put back as it was.
  virtual bool enter(int position) = 0;
  virtual bool holds_field(int position) const = 0;
  // The values of the positions from `position` on move down one place
  // (insert) or those after it up one place (delete); loaded keys stay.
  virtual void move_down(int position) = 0;
  virtual void move_up(int position) = 0;

  Stage& s_;
  framework::Program& p_;

 private:
  static constexpr int kFirstRow = 12, kLastRow = 21;
  void insert();
  void remove();

  Layout layout_;
  int cursor_ = 1;
};

// The lists of `sequences` in turn, `edit` running the list of one (true
// when it was left with Return): Return goes on to the next sequence, Esc
// back to the one before. False when Esc leaves the first list; true once
// the last is left with Return, or at once when there are none.
bool edit_sequences(const std::vector<int>& sequences, const std::function<bool(int sequence)>& edit);

// Rows 1-11 of a list screen: the page heading with `title`, the program
// lines, "Sequence:" with `sequence` in a field of `width` at column 13, and
// `columns` padded to 80 columns in reverse video on row 11.
void draw_heading(Stage& s, const std::string& title, const std::string& sequence, int width,
                  const std::string& columns);

// The list's two help lines, centred on rows 24 and 25 once any message
// there has stood its time: "Move cursor by using " + up and down arrows +
// " Home End. Use " + right arrow + " to enter a " + `what` + "." and
// "INSert a " + `what` + "   DELete a " + `what` + "   ESC to quit   " +
// the Return symbol + " to update".
void show_help_lines(framework::Program& p, const std::string& what);

// The list cursor and one key: a blank at row/col with the visible text
// cursor on it in its tall shape, one key read with the clock running on row
// 2, column 72, then rows 24 and 25 cleared and the cursor hidden. A
// one-character key that has no role beeps; an extended key without a role
// is None.
ListKey read_list_key(framework::Program& p, int row, int col);

// Moves the screen area of the positions from `top` to row 21, columns 7-80,
// down (Insert) or up (Delete) by `lines`.
void scroll_positions(framework::Program& p, int top, int lines, bool down);

// A position's field name as the list shows it: the name, or name + " (" +
// element + ")" in a field of 15 when the element is above 0. The cells a
// wider display left are blanked first.
void show_field_name(framework::Program& p, int row, int col, const std::string& name, int element);

// The field name question of a position at row/col, starting from
// `current`, with `help` on row 24. The list key opens the system's fields
// in a window on rows 12-23 from the column before the field to column 60;
// when it is left without a choice, `original` is shown again.
enum class NameReply { Given, Escaped, ListLeft };
struct FieldNameAnswer {
  NameReply reply;
  std::string name;  // with Given
};
FieldNameAnswer ask_field_name(framework::Program& p, int row, int col, const std::string& current,
                               const std::string& original, const char* help);

// The field entry of `name` among the field entries of the system definition
// on the system channel (the first entry of that name, whatever its file).
// False when there is none. A damaged entry is the corruption stop.
bool find_field(framework::Program& p, const std::string& name, definitions::SystemField& out);

// A field entry's element, when it needs no question: 0 for a field that is
// not an array, 1 for an array of one element; nothing when it is asked.
std::optional<int> fixed_element(const definitions::SystemField& f);

// The numeric question "The field is defined as an array. Enter a number 1
// to" + the count as the number-to-text conversion writes it, until a whole
// number from 1 to `elements` is given ("Invalid array number" on row 24
// for any other). Nothing on Esc.
std::optional<int> ask_element(framework::Program& p, int elements);

}  // namespace progdef::position_list
