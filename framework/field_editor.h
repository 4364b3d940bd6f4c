// The field editor: edit, display and clear of the seven field types, with
// the key roles of the key table, help lines, numeric and date validation.
#pragma once

#include <string>

namespace framework {

struct Program;

// Switches and texts the callers set before a prompt, and what it returns.
struct FieldEditorState {
  std::string help1, help2;  // help lines shown on rows 24 and 25
  bool form_keys = false;    // items 40 and 41 leave the field
  bool exit_key = false;     // items 16 and 34 leave the field
  bool list_key = false;     // items 17 and 36 ask for a list
  bool escape_allowed = false;
  int decimals = 0;          // for numeric fields
  // Results of the last edit.
  bool escaped = false;
  bool form_exit = false;
  bool exited = false;
  bool list_asked = false;
  bool edited = false;
};

}  // namespace framework
