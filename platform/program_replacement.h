// Replacing the running program by another program of the family: finding
// its executable (never through PATH or a shell) and starting it in place
// of this one with the chain area handed over in the chain file.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/chain_file.h"

namespace platform {

// The folder of the running executable: the installation of the family
// (or the folder set with set_installation_folder).
std::filesystem::path installation_folder();
// Takes `folder` as the installation from now on; an empty path goes back
// to the running executable's folder. For programs run inside another one,
// as the tests run them, whose own folder is no installation.
void set_installation_folder(const std::filesystem::path& folder);

// An installed system keeps the programs of the family in PREFIX/lib/quorva,
// where their all-capital names stay off the PATH, the commands `quorva`
// and `tkam` in PREFIX/bin and its shared files (the default files, the
// demo, the support routines) in PREFIX/share/quorva. A build tree holds
// every program and command in one folder.
//
// The folder of the programs for a command in `folder`: ../lib/quorva
// beside it when that folder exists, else `folder` itself.
std::filesystem::path programs_folder_beside(const std::filesystem::path& folder);
// The shared files of the installation whose programs are in `installation`:
// PREFIX/share/quorva for PREFIX/lib/quorva, else share/quorva beside
// `installation` (PREFIX/share/quorva for a command in PREFIX/bin).
std::filesystem::path shared_files_folder(const std::filesystem::path& installation);

// True when `path` is a regular file this program may execute.
bool is_executable_file(const std::filesystem::path& path);

// The executable named exactly `name` (no folder part). The installation
// comes first: when it holds an entry of that name, that is the program (or
// nothing, when it is not an executable regular file), so a folder of someone
// else's can never stand in for one of the family's own programs. Only a
// name the installation does not hold (a sibling program outside this
// system) is looked for in the current directory. Never through PATH.
// Returns the absolute path, or nothing.
std::optional<std::filesystem::path> find_program(std::string_view name,
                                                  const std::filesystem::path& installation);
// The same with installation_folder() as the installation.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Writes the chain file for the program at `path` (its file name is the
// target program name and argv[0]), names it in QUORVA_CHAIN and execs the
// absolute path with no further arguments. Returns only when the program
// could not be started: the chain file is then removed, the variable unset,
// and the errno of the failure returned. Every numbered file and keyed
// channel should be closed before (descriptors are close-on-exec anyway).
int exec_program(const std::filesystem::path& path, const ChainArea& chain);

}  // namespace platform
