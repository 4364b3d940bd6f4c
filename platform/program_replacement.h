// Replacing the running program by another program of the family: finding
// its executable (never through PATH or a shell) and starting it in place
// of this one with the chain area handed over in the chain file.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/chain_file.h"

namespace platform {

// The executable named exactly `name` (no folder part): in the current
// directory first, then in the folder of the running executable. Returns its
// absolute path, or nothing when neither holds an executable regular file of
// that name.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Writes the chain file for the program at `path` (its file name is the
// target program name and argv[0]), names it in QUORVA_CHAIN and execs the
// absolute path with no further arguments. Returns only when the program
// could not be started: the chain file is then removed, the variable unset,
// and the errno of the failure returned. Every numbered file and keyed
// channel should be closed before (descriptors are close-on-exec anyway).
int exec_program(const std::filesystem::path& path, const ChainArea& chain);

}  // namespace platform
