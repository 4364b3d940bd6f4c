// Running a build tool as a child process with its output captured: an
// argument list only, never a shell; standard input from /dev/null, standard
// output and standard error together into one text, as a user would read
// them in a terminal.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct CapturedRun {
  int status = 0;      // exit status, 128 + the signal number when a signal ended it
  std::string output;  // standard output and standard error, interleaved as written
};

// Runs the executable at `path` with `arguments` (argv[0] is `path` itself:
// a build tool finds its own installation from it)
// in the current directory, without the chain variable in its environment,
// and waits for it. At most `output_limit` bytes of output are kept (the
// rest is read and dropped). Nothing, with the errno in `error`, when it
// could not be started.
std::optional<CapturedRun> run_captured(const std::filesystem::path& path,
                                        const std::vector<std::string>& arguments, int* error = nullptr,
                                        std::size_t output_limit = 1 << 20);

// The executable `name` in the folders of PATH, or nothing.
std::optional<std::filesystem::path> find_on_path(const std::string& name);

}  // namespace platform
