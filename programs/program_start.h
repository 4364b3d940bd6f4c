// The common start of the programs of the family: the --help and --version
// options, the chain area handed over, the real machine with its terminal,
// the run of the program, and what follows it (the end, or the start of the
// next program in place of this one), with the terminal restored before
// either.
#pragma once

#include "framework/program_traits.h"

namespace programs {

// Runs the program `traits` describes and returns the process exit status:
// 0, or the status of the run's end (framework::kFailureStatus when it ended
// from the fatal stop or the run-time error trap, or when the next program
// could not be started); 2 without taking the terminal when the traits'
// command_line_error finds the command line wrong, which is printed with the
// usage line on the error output.
//
// When the run hands over to another program, that program is looked for
// and started in place of this one with the chain area. Whether a file can
// be started is known only once the system has tried: when the start fails
// (not there any more, not an executable of this machine, no permission),
// this program takes its terminal and keyed channels back and goes on where
// its exit path goes, with the failure in Program::failed_start, so that the
// main menu says so and stays. A program whose exit path ends to the
// operating system ends with the failure on the error output instead.
int program_start(int argc, char** argv, const framework::ProgramTraits& traits);

}  // namespace programs
