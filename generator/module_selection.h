// The manual module selection of a batch: a window over the modules of the
// batch mode file with their process flags, switched between "Y" (process)
// and "N" (skip), and the batch mode file rewritten in version 2.0 form when
// the user accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// A generated source the driver has made and the code writers have not yet
// finished carries the earliest stamp a file can have, 1 January 1980
// 00:00:00 local time; whatever finishes it gives it a later one. Such a
// source never counts as up to date: the date-stamp rule selects its module
// again whatever the stamps of the module's files, even files dated before
// 1980 (whose stamps clamp to the same earliest one).

// `file` written as a whole (never half of it) with the earliest stamp.
// False on failure, with the errno in `error`; an old file is then as it
// was.
bool write_unfinished_source(const std::string& file, std::string_view bytes, int* error = nullptr);
// True when the stamp `seconds` (clamped, as platform::file_stamp gives
// it) is that of an unfinished source.
bool unfinished_source(const std::optional<std::int64_t>& seconds);

}  // namespace generator
