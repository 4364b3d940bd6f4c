// The layout editor's state (cursor, viewport, panes) over the report being
// painted, and the entry points of the editor and of the commands it runs.
// Every painter command takes the Editor.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/program.h"
#include "painter/report.h"

namespace painter {

// SCREEN.KYS items the painter uses by number.
enum PainterItem : int {
  kSectionTag = 1,
  kLoopMarker = 2,
  kFieldStart = 3,
  kFieldContinue = 4,
  kDecimalPoint = 5,
  kPrintDash = 6,
  kFieldChars = 44,
  kDatePlaceholder = 53,
  kTimePlaceholder = 54,
  kPagePlaceholder = 55,
  kInsideFieldChars = 95,
  kCursorMark = 98,
};

struct Editor {
  Editor(framework::Program& program, Report& r) : p(program), report(r) { rebuild_panes(); }

  framework::Program& p;
  Report& report;
  int line = 2, column = 1;                // cursor, 1-based
  int top = 1, bottom = 23;                // viewport lines
  int pane = 1;                            // 1-based index into panes
  std::vector<std::pair<int, int>> panes;  // first and last column of each pane
  bool existed = false;                    // the report existed (or was saved with S) during this edit
  bool done = false;                       // save-and-exit or quit ended the edit
  bool restart = false;                    // save-and-continue: the editor starts again on the saved report

  // The pane table for the report's width.
  void rebuild_panes();
  // Character classes of SCREEN.KYS.
  bool is_field_char(char c) const;    // item 44
  bool is_inside_field(char c) const;  // item 95
  char field_start() const;            // item 3
  // Screen output.
  void repaint();                                  // the whole viewport and the status lines
  void repaint_line(int line);                     // one layout line, when visible
  void repaint_rows(int first_row, int last_row);  // screen rows back to their layout lines
  void show_status();                              // rows 24 and 25
  // Cursor to line 2 column 1, top line 1, pane 1 (after print, width change).
  void home();
};

// The painter's layout editor: runs the key loop until a save-and-exit or
// quit ends the edit (Editor::done). On entry it opens, when the report has a
// system, the system file with its description, and the report definition
// file (unless it is open); a new report (not `existed`) whose line 1 is
// blank gets the header section line; the cursor goes to line 2, column 1.
// A system that cannot be opened ends the edit at once as a quit does
// (done, report put back), with its message left waiting in the message
// area for the entry screen.
void run_editor(Editor& e);

// Field definition dialog (commands F and C).
void define_field(Editor& e);
void cancel_field(Editor& e);
// Writes the picture of `f` at line/column (start, continuation, point).
void paint_field_picture(Editor& e, int line, int column, const FieldRecord& f);

// Line and column commands. `prompt` false: the insert and delete keys
// (1 column, 1 line, no prompts).
void move_right(Editor& e, bool prompt);
void move_left(Editor& e, bool prompt);
void delete_lines(Editor& e);
void insert_lines(Editor& e);
void repeat_field(Editor& e);
void repeat_character(Editor& e);
void centre_text(Editor& e);
void right_justify_text(Editor& e);
void change_width(Editor& e);

// Print-out of the report definition (command P and the entry screen).
void print_definition(framework::Program& p, const Report& r);

// Save (E exit true, S exit false) and quit, from the editor. They set
// Editor::done when the edit ends.
void save_command(Editor& e, bool exit);
void quit_command(Editor& e);

// The whole painter: entry screen and flow until Escape leaves it.
void run_painter(framework::Program& p);

}  // namespace painter
