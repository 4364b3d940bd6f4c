// Running another executable as a child process and waiting for it, as the
// launcher does with the programs of a session: argument lists only, never a
// shell, and no chain area handed on.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Runs the executable at `path` with `arguments` (argv[0] is its file name)
// and waits for it to end. The child gets the environment without
// QUORVA_CHAIN, so it starts with chain indicator 0; the launcher ignores
// SIGINT and SIGQUIT while it waits, as a command processor does. Returns the
// exit status (128 + the signal number when a signal ended it, which also
// goes to `signal`; 0 there otherwise), or nothing with the errno in `error`
// when it could not be started.
std::optional<int> run_child(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                             int* error = nullptr, int* signal = nullptr);

// The environment of this program without QUORVA_CHAIN, as an envp array
// (ending in a null pointer) over the strings of `environ`, for a child
// that must start without a chain area.
std::vector<char*> environment_without_chain();

// The absolute path of the running executable; empty when it cannot be told.
std::filesystem::path running_executable();

}  // namespace platform
