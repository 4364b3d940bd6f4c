// What the line and column commands share: the command prompts on rows 22
// and 23 with their numeric replies and refusals, the sideways shift of
// line text that Move right, Move left, Centre and Right-justify are made of,
// and the removal of a placement whose field left the layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "painter/editor.h"

namespace painter::line_commands {

constexpr int kCountWidth = 3;  // screen columns of every count reply

// Clears screen rows first..last and writes `text` at row/column, in the
// normal colours.
void clear_prompt_rows(Editor& e, int first, int last);
void show_prompt(Editor& e, int row, int column, const std::string& text);

// A number asked with the numeric kind of the field editor at row/column,
// with `value` as the default and `help` on row 24. Nothing after Escape.
std::optional<int> ask_count(Editor& e, int row, int column, int value, const std::string& help);
// A refusal or notice on row 24 through the message routine (with a beep).
void refuse(Editor& e, const std::string& text);

// The cancel-key name as prompts show it ("ESC").
std::string cancel_key(const Editor& e);

// The sideways shift of the text from `column` on lines first..last by
// `shift` columns (right when positive, left when negative), line by line:
// a line beyond the last-line count is passed over; a line is refused when
// the cursor column lies inside a field or a field character would be
// pushed off or removed. Placements at or right of `column` on the lines
// not refused move with their text. Returns the refused lines.
std::vector<int> shift_lines(Editor& e, int column, int shift, int first, int last);
// Shows "ROWS:" and the refused lines on row 24 with the explanation on
// row 25; nothing when none were refused.
void report_refused(Editor& e, const std::vector<int>& refused);

// Empties placement entry k, frees its field record and lowers the field
// count.
void drop_placement(Editor& e, int k);

}  // namespace painter::line_commands
