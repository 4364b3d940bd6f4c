// What the generator's list windows (the error files, the batch modules)
// share on the screen: the two prompt rows under the window and the key read
// at the list cursor. Where a window stands and what its lines show is the
// caller's; the cursor's movement is list_cursor.h.
#pragma once

#include <string>

#include "framework/program.h"

namespace generator {

// The key symbols of the prompts in the screen's character set: the up and
// down arrows, the right arrow and the Return key.
inline const std::string kUpDownSymbols = std::string("\x18") + " " + "\x19";
inline const std::string kRightSymbol = "\x1a";
inline const std::string kReturnSymbol = std::string("\x1b") + "\xd9";
// The movement keys every list window offers, as its first prompt begins.
inline const std::string kMoveCursorPrompt =
    "Move cursor by using " + kUpDownSymbols + " Home End Pgup Pgdn.";

// `row24` and `row25` centred on rows 24 and 25, once any message there
// has stood its time; the message rows are free again afterwards.
void write_list_prompts(framework::Program& p, const std::string& row24, const std::string& row25);

// The list cursor at row/col: a blank with the text cursor on it in its
// block shape, one key read (no clock), then rows 24 and 25 cleared and the
// cursor hidden. Returns the key as the keyboard routine gives it.
std::string read_list_key(framework::Program& p, int row, int col);

}  // namespace generator
