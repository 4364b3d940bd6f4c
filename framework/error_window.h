// The run-time error window ERROR: a double-framed window over the screen
// naming the error in words, with the space bar flipping between it and the
// screen as the error found it. It closes every file; for the two
// out-of-memory errors it leaves the command file for the launcher and ends.
#pragma once

#include <functional>
#include <string>

#include "framework/kbread.h"
#include "framework/screen.h"
#include "platform/machine.h"

namespace framework {

// The text shown for a BASIC error number; "Unprintable error" for a number
// without one.
const char* error_description(int error_number);

// Shows the window for `error_number` at `location` (the failing statement's
// number) in `program`, calls `close_all` (every numbered file and keyed
// channel), empties the keyboard and reads whole keys: a space toggles to the
// screen of the time of the error until the next key, any other key returns.
// For errors 7 and 14 it writes "QUORVA1.BAT" holding the line "QUORVA3",
// puts the cursor at row 24, column 1 and raises ProgramEnd to the system
// instead of returning. Screen slots 1 and 2 are overwritten.
void ERROR(Screen& screen, KeyReader& reader, platform::Machine& machine, double location, int error_number,
           const std::string& program, const std::function<void()>& close_all);

}  // namespace framework
