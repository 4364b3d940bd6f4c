// The questions of the frame: the one-letter choice question and the
// numeric question on row 24, and the fatal stop that ends a run after a
// serious error by way of the program exit path.
#pragma once

#include <optional>
#include <string>

namespace framework {

struct Program;

// Asks `question` on row 24 until one of the valid replies is given.
// `choices`: first character the default reply, the others the valid replies
// (both upper-cased, a-z only). The prompt is question + " (R/E/P) :"
// right-justified in 75 columns; the reply is a one-character capitals field
// at column 75. Returns the reply, or nullopt when Esc was used and
// `escape_allowed`; Esc is otherwise ignored. An empty reply is never valid.
std::optional<char> ask_choice(Program& p, const std::string& question, const std::string& choices,
                               bool escape_allowed);

// Asks `question` + " :" (right-justified in 73 columns) for a number in a
// four-column numeric field at row 24, column 73, with p.editor.decimals.
// A negative number is refused with "Positive values only" on row 25.
// Returns the number (at least 0), or nullopt on Esc.
std::optional<double> ask_number(Program& p, const std::string& question);

// Clears the help texts and asks "Press E to end program" until E is given,
// then takes the program exit path (a run that ends there ends with
// kFailureStatus).
[[noreturn]] void fatal_stop(Program& p);

}  // namespace framework
