// The program frame: the start-up sequence, the program exit path, the
// run-time error trap with the run loop around a program's own flow, the
// keyed-file error display and the upper-case conversion shared by every
// program of the family.
#pragma once

#include <string>
#include <string_view>

#include "framework/program_traits.h"
#include "framework/run_error.h"
#include "platform/chain_file.h"
#include "platform/machine.h"

namespace framework {

struct Program;

// The start-up sequence of the program `traits` describes: its identity,
// clean-up and keyed-error switch into `p`; key table; cursor shape for the
// display (monochrome scan lines 11-12, colour 6-7), hidden; normal colours
// (7 on 0 until FD01 is read); the traits.key_definition_count items of
// SCREEN.KYS; the configuration; the normal colours of the configuration. A
// missing or short file raises RuntimeError.
void start_up(Program& p, const ProgramTraits& traits);

// Closes all keyed files and all other files, runs the program's own
// clean-up (Program::clean_up), then continues where the running program
// goes after its end (Program::after_exit), or ends the run to the operating
// system with Program::exit_status. Never returns: it raises ProgramEnd.
[[noreturn]] void exit_path(Program& p);

// The run-time error trap: three beeps, the error window with the error's
// location and number and the program identity, then the exit path (a run
// that ends there ends with kFailureStatus).
[[noreturn]] void run_time_error_trap(Program& p, const RuntimeError& error);

// The keyed-file error display for the raw engine status of a failed request:
// "ISAM ERROR - " + status text on row 24, "SEEK ADVICE BEFORE PROCEEDING" on
// row 25, then the fatal stop. In a program that takes keyed-file errors over
// the text + " IN PROGRAM " + identity goes to Program::keyed_error_handler
// instead, and this returns when it does.
void keyed_error_display(Program& p, int status);

// Sends the request in p.keyed and returns its result code (0, 51, 71). An
// operation code that is none of the twelve goes to the keyed-file error
// display; where that returns (keyed-file errors taken over) the request
// counts as not found (51).
int keyed_call(Program& p);

// a-z replaced by A-Z, every other character unchanged.
std::string upper_case(std::string_view text);
char upper_case(char c);

// A control character: codes 0-31 and 127.
constexpr bool is_control_char(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

// `text` without its leading and trailing blanks.
std::string trim_blanks(std::string_view text);

// Runs one program: builds its Program on `machine`, runs the start-up and
// traits.body inside the run-time error trap, and takes the exit path when
// the body returns. A restart runs the start-up and the body again on a
// fresh Program. Returns how the run ended: to the operating system, or
// replaced by ProgramEnd::next.
ProgramEnd run_program(platform::Machine& machine, const ProgramTraits& traits);
// The same, starting from the chain area `chain` handed over by the previous
// program (on return `chain` holds what the run leaves for the next one).
// traits.after_exit is where the exit path continues, also after a start-up
// that failed. With `failed` set (error not 0), the first run follows its
// start-up with the exit path in place of the body, with `failed` in
// Program::failed_start, so that the program goes on where it goes after its
// end (the main menu) and can say what could not be started.
ProgramEnd run_program(platform::Machine& machine, const ProgramTraits& traits, platform::ChainArea& chain,
                       const FailedStart& failed = {});

}  // namespace framework
