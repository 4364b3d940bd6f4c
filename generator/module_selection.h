// The manual module selection of a batch: a window over the modules of the
// batch mode file with their process flags, switched between "Y" (process)
// and "N" (skip), and the batch mode file rewritten in version 2.0 form when
// the user accepts.
#pragma once

#include <string>

namespace framework {
struct Program;
}

namespace generator {

// The window holds at most this many modules.
inline constexpr int kMaxSelectedModules = 50;

// Runs the window over {dir}{batch}.BMF and returns the process flag of the
// first module: as accepted when the file was rewritten, else as the file
// holds it ("Y" for a file without modules). The screen is saved in slot 1
// and restored on every return. The file is rewritten only when every one of
// its lines was read into the window.
std::string select_modules(framework::Program& p, const std::string& batch);

}  // namespace generator
