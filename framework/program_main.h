// The common main of the three programs: the --help and --version options,
// the real machine with its terminal, the run of the program, and what
// follows it (the end, or the start of the next program in place of this
// one), with the terminal restored before either.
#pragma once

#include <functional>
#include <string>

namespace framework {

struct Program;

// Runs `identity` with `body` as its own flow and returns the process exit
// status. `summary` is the one line --help prints after the program name;
// `after_exit` is where the exit path continues (the main menu, or nothing to
// end to the operating system).
int program_main(int argc, char** argv, const std::string& identity, const std::string& summary,
                 const std::function<void(Program&)>& body,
                 const std::function<void(Program&)>& after_exit = {});

}  // namespace framework
