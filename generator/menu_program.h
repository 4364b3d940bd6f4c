// Menu programs: the menu definitions of a program of type 5 read from the
// open program definition, laid out on the 80 x 25 screen and written as one
// procedure per menu into the generated source, in either dialect. The text
// of every line is here; how a line reaches the file is line_emitter.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generator/options.h"

namespace framework {
struct Program;
}

namespace generator {

// The program definition is open on this channel while menus are read.
inline constexpr int kMenuProgramChannel = 1;
// Menus MENU0 to MENU9; at most this many items of a menu are read.
inline constexpr int kMenuCount = 10;
inline constexpr int kMaxMenuItems = 21;
// From the sixth item on, every item text is cut to this width.
inline constexpr int kTwoColumnItems = 6;
inline constexpr std::size_t kTwoColumnTextWidth = 30;
// The system description as it stands in a procedure's heading.
inline constexpr std::size_t kSystemTextWidth = 25;

// The Phase and Code Size fields of the PROGRAM GENERATION screen.
inline constexpr int kPhaseRow = 18, kCodeSizeRow = 19, kGenerationFieldCol = 24;
inline constexpr int kPhaseWidth = 20, kCodeSizeWidth = 8;
inline constexpr std::string_view kMenuPhase = "Menu Screens";

// One item of a menu as read.
struct MenuItem {
  std::string action;   // a program name, MENU0-MENU9 or RETURN
  std::string text;     // what the prompt shows
  std::string message;  // shown centred while the prompt is lit; may be empty
  bool operator==(const MenuItem&) const = default;
};

// One menu as read from its "D", "E" and "F" entries.
struct MenuDefinition {
  int number = 0;  // m of MENUm
  std::string title;
  std::vector<MenuItem> items;  // the leading items with a text, at most 21
  int records = 0;              // item entries read (at most 21)
  bool more_records = false;    // an item entry beyond the 21st exists
};

// Where the prompts of a menu stand. Rows and columns count from 0, as in
// the generated @ statements.
struct MenuLayout {
  int items = 0;    // n
  int columns = 1;  // 1 or 2
  int row_step = 2;
  int first_row = 0;   // t
  int prompt_col = 0;  // c, of the single or left column
  int width = 0;       // w, the longest item text
  int left_items = 0;  // L: items 1..L in the left (or only) column
  static constexpr int kRightCol = 41;
  static constexpr int kDividerCol = 39;

  // The row of item i (from 1) and its column.
  int row_of(int i) const;
  int col_of(int i) const;
  // The row of the last prompt of the single (or left) column.
  int last_left_row() const { return row_of(left_items); }
};

// The layout of a menu of `n` items (1-21) whose longest text is `width`.
MenuLayout layout_menu(int n, int width);

// What the driver hands over for a menu program.
struct MenuGeneration {
  Dialect dialect = Dialect::C;
  // The procedure-name prefix: empty, or the one letter of a batch module.
  std::string prefix;
  // The system description shown on the screen ("No system specified" when
  // the program names no system); cut to 25 and upper-cased here.
  std::string system_description;
  // The generated source {dir}{program}.PRG, written as a whole when the
  // procedures are done; empty: the text is only returned.
  std::string source_file;
  // Called with each generation fault as it is found (for the screen and
  // ".GEN"); may be unset.
  std::function<void(const std::string&)> report_fault;
};

struct MenuResult {
  long code_size = 0;  // characters counted, handed on with the program
  int procedures = 0;  // menu procedures written
  std::string text;    // the generated lines, CR LF after each
  // The abort key was pressed: nothing was written to the source file; the
  // caller removes the incomplete source and leaves for the main menu.
  bool aborted = false;
  // A keyed-file request failed (already reported through the program's
  // keyed-file error handler); the menus read so far were generated.
  bool keyed_fault = false;
  // Generation faults in the definitions (a menu without items, more than
  // 21 items, a text that cannot stand in the source, a bad action). A menu
  // with a fault other than its extra items gets no procedure.
  std::vector<std::string> faults;
  // The source file could not be written (errno in write_error).
  bool write_failed = false;
  int write_error = 0;

  // The menu program is a finished generation.
  bool complete() const { return !aborted && !keyed_fault && faults.empty() && !write_failed; }
};

// Reads menus MENU0-MENU9 from the program definition open on channel 1,
// writes the set-up line and one procedure per menu through the line
// emitter, shows "Menu Screens" in the Phase field and the code size in the
// Code Size field, and writes the source file unless the abort key was
// pressed. Never throws for bad definitions: they are faults in the result.
MenuResult write_menu_procedures(framework::Program& p, const MenuGeneration& in);

// Reads menu m (0-9) from channel 1. False when its menu entry does not
// exist. `keyed_fault` is set when a request failed.
bool read_menu(framework::Program& p, int m, MenuDefinition& menu, bool& keyed_fault);

}  // namespace generator
