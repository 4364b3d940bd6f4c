// The layout editor's command table: every command with its two keys of the
// key-definition file and its line in the help list, the placeholder keys,
// the help list itself and the tab to the next field. Used by the key loop
// (layout_editor.cpp) only.
#pragma once

#include <string>
#include <vector>

#include "painter/editor.h"

namespace painter {

// Runs the command whose key (SCREEN.KYS item n or n + 49) has the code
// `code`, looking in the order of the table; the placeholder keys are not
// looked up here. False when `code` is the key of no command.
bool run_command_key(Editor& e, char code);

// When `code` is a placeholder key (page number, date, time) and its text
// fits before the end of the line over cells holding no field character:
// writes the text at the cursor, shows it, moves the cursor past it and
// returns true. Otherwise changes nothing and returns false.
bool put_placeholder(Editor& e, char code);

// The 20 lines of the help list, in their order.
std::vector<std::string> help_lines();
// Runs the command of help line `n` (1-20) as its key would.
void run_help_line(Editor& e, int n);
// The help list (Alt+H): saves the screen, offers the help lines, restores
// the screen and runs the chosen line's command; Escape runs nothing.
void help_list(Editor& e);

// Moves the cursor to the next field-start character after it: on the
// current line, then on the following lines up to and including the
// last-line count. Without one the cursor stays.
void tab_to_next_field(Editor& e);

}  // namespace painter
