// What the two position lists of VOLTRA3 share, the sub-totals and the
// ranges of a sequence: the heading of a sequence, the two help lines, the
// list cursor with the key roles of the list, a position's field name as it
// is shown, the system field look-up on the system channel and the question
// for an array element. The positions, their dialogs and their saving live
// with each screen.
#pragma once

#include <optional>
#include <string>

#include "definitions/system_entries.h"
#include "progdef/stage.h"

namespace progdef::position_list {

// What a key read on the list asks for.
enum class ListKey { Save, Quit, Up, Down, Home, End, Insert, Delete, Enter, None };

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
