// What the generator's list windows (the error files, the batch modules)
// share on the screen: the two prompt rows under the window and the key read
// at the list cursor. Where a window stands and what its lines show is the
// caller's; the cursor's movement is list_cursor.h.
#pragma once

#include <string>

#include "framework/program.h"

namespace generator {

// `row24` and `row25` centred on rows 24 and 25, once any message there
// has stood its time; the message rows are free again afterwards.
void write_list_prompts(framework::Program& p, const std::string& row24, const std::string& row25);

// The list cursor at row/col: a blank with the text cursor on it in its
// block shape, one key read (no clock), then rows 24 and 25 cleared and the
// cursor hidden. Returns the key as the keyboard routine gives it.
std::string read_list_key(framework::Program& p, int row, int col);

}  // namespace generator
