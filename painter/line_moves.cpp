// The sideways commands: Move right and Move left over a range of lines
// (also the insert and delete keys, one column on the current line), and
// the centring and right-justifying of the text right of the cursor, which
// move it with the Move right rules.
#include <string>

#include "framework/basic_str.h"
#include "painter/editor.h"
#include "painter/line_commands.h"

namespace painter {

namespace {

using namespace line_commands;

constexpr int kPromptRow = 23;
const std::string kLinesText = "       , for how many lines?";

struct Sideways {
  const char* columns_text;
  int columns_column;  // input column of the column count
  int lines_column;    // input column of the line count
  int direction;       // +1 right, -1 left
};

constexpr Sideways kRight{"COMMAND: Move Right, how many columns? ", 41, 70, +1};
constexpr Sideways kLeft{"COMMAND: Move Left, how many columns? ", 40, 68, -1};

// The column count (1 to the columns right of the cursor) and the line count
// (at least 1); Escape at the line count goes back to the column count.
// False when Escape at the column count ends the command.
bool ask_sideways(Editor& e, const Sideways& s, int& columns, int& lines) {
  int limit = e.report.width - e.column + 1;
  bool asking_columns = true;
  while (true) {
    if (asking_columns) {
      clear_prompt_rows(e, kPromptRow, kPromptRow);
      show_prompt(e, kPromptRow, 1, s.columns_text);
      auto reply = ask_count(e, kPromptRow, s.columns_column, 1,
                             "Enter a number 1 to" + framework::basic_str(limit) + ". Press " +
                                 cancel_key(e) + " to cancel command");
      if (!reply) return false;
      if (*reply < 1 || *reply > limit) {
        refuse(e, "ERROR - Must be in the range 1 to" + framework::basic_str(limit));
        continue;
      }
      columns = *reply;
      asking_columns = false;
    } else {
      // The line question ends just before the bracket of its reply.
      show_prompt(e, kPromptRow, s.lines_column - 1 - static_cast<int>(kLinesText.size()), kLinesText);
      auto reply =
          ask_count(e, kPromptRow, s.lines_column, 1, "Press " + cancel_key(e) + " to re-enter columns");
      if (!reply) {
        asking_columns = true;
        continue;
      }
      if (*reply < 1) {
        refuse(e, "ERROR - Must be at least 1");
        continue;
      }
      lines = *reply;
      return true;
    }
  }
}

void move_sideways(Editor& e, bool prompt, const Sideways& s) {
  int columns = 1, lines = 1;
  if (prompt) {
    bool asked = ask_sideways(e, s, columns, lines);
    e.repaint_rows(kPromptRow, kPromptRow);
    if (!asked) return;
  }
  report_refused(e, shift_lines(e, e.column, s.direction * columns, e.line, e.line + lines - 1));
}

// Moves the text from the cursor on the current line right so that it
// starts at the column `centre` asks for, or ends in the last column.
void justify(Editor& e, bool centre) {
  const Report& r = e.report;
  std::size_t last = r.lines[e.line].find_last_not_of(' ');
  if (last == std::string::npos || static_cast<int>(last) + 1 < e.column) return;
  int end = static_cast<int>(last) + 1;
  int shift;
  if (centre) {
    int length = end - e.column + 1;
    shift = (r.width - length) / 2 - e.column;
  } else {
    shift = r.width - end;
  }
  if (shift <= 0) return;
  report_refused(e, shift_lines(e, e.column, shift, e.line, e.line));
}

}  // namespace

void move_right(Editor& e, bool prompt) { move_sideways(e, prompt, kRight); }
void move_left(Editor& e, bool prompt) { move_sideways(e, prompt, kLeft); }
void centre_text(Editor& e) { justify(e, true); }
void right_justify_text(Editor& e) { justify(e, false); }

}  // namespace painter
