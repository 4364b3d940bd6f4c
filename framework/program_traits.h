// What makes one program of the family itself: its identity, its own flow
// and the few ways it differs in the frame. Each program's main builds one
// and hands it to the common main; the frame and the run loop act on it and
// know no program by name.
#pragma once

#include <functional>
#include <string>

namespace platform {
struct ChainArea;
}

namespace framework {

struct Program;

struct ProgramTraits {
  // The program name: shown in the error window, compared by the main menu
  // with the program of an option, named by --help and --version.
  std::string identity;
  // The one line --help prints after the program name.
  std::string summary;
  // The arguments the program takes from the shell, as its usage line shows
  // them after its name ("PROGRAM [STAGE]"); empty: none, and any argument
  // is a usage error.
  std::string usage;
  // What --help says of those arguments, after the usage lines ("" nothing).
  std::string usage_help;
  // Checked with the chain area before the terminal is taken: what is wrong
  // with the command line ("" nothing). The start then prints it with the
  // usage line and ends with status 2, as a usage error. Unset: no check.
  std::function<std::string(const platform::ChainArea&)> command_line_error;
  // How many items of SCREEN.KYS the start-up reads (0: the file is not read).
  int key_definition_count = 0;
  // The program's own flow, run after the start-up; when it returns the exit
  // path follows.
  std::function<void(Program&)> body;
  // Where the exit path continues once every file is closed (the main menu,
  // the previous stage). Unset: the run ends to the operating system.
  std::function<void(Program&)> after_exit;
  // The program's own clean-up on the exit path, after every file is closed
  // and before after_exit (the generator deletes its work file).
  std::function<void()> clean_up;
  // The program takes keyed-file errors over: the error text goes to
  // Program::keyed_error_handler with " IN PROGRAM " and the identity
  // appended, in place of the message and the fatal stop.
  bool takes_keyed_errors_over = false;
};

// A program the running one could not start in its place: its name and the
// error number of the failure (ENOENT when it was no longer there). An error
// of 0 means none.
struct FailedStart {
  std::string program;
  int error = 0;
};

}  // namespace framework
