// The field editor: every value typed in the programs is entered here. It
// edits, displays and clears one field of one of seven types with the key
// roles of the key table, shows the help lines, scrolls long values, and
// checks numbers and dates before it gives the value back.
//
// How a screen uses it:
//   p.editor.help1 = "Enter the report name";       // optional help lines
//   p.editor.list_key = true;                        // optional switches
//   FieldResult r = edit_field(p, 5, 20, kFieldCapsDigits, 8, name);
//   if (r.escaped) ...; else if (r.list) ...; else name = r.text;
//   display_field(p, 6, 20, kFieldNumber, 6, basic_str(width));
//
// The switches and texts in p.editor persist until the editor or the message
// routine changes them: help texts are emptied when an edit ends, an enabled
// list, form or exit key is switched off when it is used (its indication is
// set instead), and the form keys are also switched off by every message.
#pragma once

#include <string>

namespace framework {

struct Program;

enum FieldOperation : int { kFieldEdit = 1, kFieldDisplay = 2, kFieldClear = 3 };

enum FieldType : int {
  kFieldText = 1,        // any text: key table item 51
  kFieldDigits = 2,      // digits-only text: item 52
  kFieldLetters = 3,     // letters-only text: item 53
  kFieldNumber = 4,      // number: item 54, then the numeric check
  kFieldDate = 5,        // date: item 52, then the date check (edited as 8 digits, shown in 10)
  kFieldCapsDigits = 6,  // a-z typed become A-Z, then item 55
  kFieldCaps = 7,        // a-z typed become A-Z, then item 51
};

// Switches and texts the callers set before a prompt, and the indications of
// the last edit. One per program (Program::editor).
struct FieldEditorState {
  std::string help1, help2;     // help lines shown centred on rows 24 and 25
  bool form_keys = false;       // items 40 and 41 leave the field (form exit)
  bool exit_key = false;        // items 16 and 34 leave the field (exit)
  bool list_key = false;        // items 17 and 36 leave the field (list asked)
  bool escape_allowed = false;  // the choice question's switch
  int decimals = 0;             // numeric fields
  // "0": none; "1" + fill character: types 1, 2, 3 and 6 are right-justified
  // to the width with that character when accepted.
  std::string right_justify = "0";
  // Where the key reader keeps the clock while a key is awaited; row 0 = no
  // clock. The page heading sets row 2, column 72.
  int clock_row = 0, clock_col = 0;

  // Indications of the last edit, cleared when an edit starts.
  bool escaped = false;     // left with Esc or cursor up
  bool form_exit = false;   // left with a form key
  bool exited = false;      // left with the exit key
  bool list_asked = false;  // left with the list key
  bool edited = false;      // a movement or editing key was used
};

// One call of the field editor.
struct FieldRequest {
  int operation = kFieldEdit;  // any value other than 1-3 is a serious error
  int row = 1, col = 1;        // first character of the field
  int type = kFieldText;
  int width = 1;       // screen columns
  int max_length = 0;  // longest value; 0 = the width; longer values scroll
  std::string value;   // numbers in their text form, dates as day numbers
};

struct FieldResult {
  // The edited text: as typed for numbers (the buffer), the display form
  // dd/mm/yyyy for dates, right-justified when so set; after Esc, a form key
  // or the exit key, the entry value.
  std::string text;
  // Numeric fields: the value (single precision). Date fields: the day
  // number, 0 = no date. Otherwise 0.
  double number = 0;
  bool escaped = false, list = false, form_exit = false, exited = false;
};

// Edits, displays or clears one field. Display and clear never wait for keys
// and return the value shown. An operation code outside 1-3 shows "INVALID
// INPUT/OUTPUT REQUEST" / "SERIOUS ERROR" and ends in the fatal stop.
// Numeric and date refusals are timed messages; the edit then goes on.
FieldResult field_input(Program& p, const FieldRequest& request);

// Shorthands for the three operations.
FieldResult edit_field(Program& p, int row, int col, int type, int width, const std::string& value,
                       int max_length = 0);
void display_field(Program& p, int row, int col, int type, int width, const std::string& value);
void clear_field(Program& p, int row, int col, int type, int width);

}  // namespace framework
