// VOSTIL's work on a menu program: the numbered menu lines VANDOR wrote,
// put in order by their line numbers, the line-number column taken off, and
// the program completed around them: the main procedure before the set-up
// line, the call of the dispatcher after it, the support routines after the
// last menu line. Pure text in, text out.
#pragma once

#include <optional>
#include <string>

#include "backend/job.h"

namespace backend {

// What the program's main procedure sets up, from the disk's configuration.
struct MenuSettings {
  std::string title;  // std_text element 73, shown on row 0 of every menu
  int foreground = 7, background = 0;
  std::string date_format;  // "dd/mm/yy" or "mm/dd/yy"; empty: the language's own
};

// The date format of a key table's date order: "E" day first, any other
// month first.
std::string date_format_of(const std::string& date_order);

// The colour strings of the target language for a configuration's colours
// (0-15 each): the screen, its inverse, and the underlined (bright) text.
struct MenuColours {
  std::string screen, inverse, underline;
};
MenuColours menu_colours(int foreground, int background);

// A string literal of the target language holding `text`: in double quotes,
// else single quotes, else brackets, whichever `text` does not contain (a
// text holding all three loses its double quotes).
std::string prg_string(const std::string& text);

struct Completion {
  std::string source;  // the finished program, CR LF lines; empty on a fault
  std::string fault;   // why the menu lines cannot be completed
};

// Why `program` cannot name a procedure of the finished program (it does
// not begin with a letter, or it is the name of a support routine or of a
// routine of the language the menus call); empty when it can.
std::string program_name_fault(const std::string& program);

// The finished program of `job` from `numbered` (the .PRG as VANDOR wrote
// it: lines of a five-digit line number and the text) and `support` (the
// support routines of the job's dialect). A fault when a line has no line
// number, a number comes twice, the program's name cannot name a
// procedure, or the set-up line (64 in dialect C, 80 in
// F) or every menu line is missing.
Completion complete_menu_program(const Job& job, const std::string& numbered, const MenuSettings& settings,
                                 const std::string& support);

}  // namespace backend
