// VOLTRA3, the report program definition, stage 3 program of the family: it
// reads two key definitions, runs the report-program screens from the stage
// the chain area names (or, started from the shell, from the program
// definition the command line names), and ends by starting the stage
// program it hands back to.
#pragma once

#include <string>
#include <vector>

#include "framework/program_traits.h"
#include "platform/chain_file.h"
#include "progdef/stage.h"

namespace programs {

// `arguments`: the command line after the program name, PROGRAM [STAGE].
inline framework::ProgramTraits voltra3_traits(std::vector<std::string> arguments = {}) {
  framework::ProgramTraits t;
  t.identity = "VOLTRA3";
  t.summary = "report program definition, stage 3";
  t.usage = "PROGRAM [STAGE]";
  t.usage_help =
      "PROGRAM names an existing report program definition (PROGRAM.PD in the\n"
      "definition directory; 1 to 8 of A-Z and 0-9). STAGE is the screen it opens at:\n"
      "4 the report formats (without STAGE), 13 the report loops, 14 the sub-totals,\n"
      "any other code from 0 to 255 the ranges. Started by the entry stage (main menu\n"
      "option G), it takes the program and stage handed over instead.";
  // PROGRAM and STAGE are used only when no stage program handed values over.
  t.command_line_error = [arguments](const platform::ChainArea& chain) {
    return progdef::shell_start_usage_error(arguments, !chain.stage_values.empty());
  };
  t.key_definition_count = 2;
  // The body sets its own exit continuation (the failure exit): a start-up
  // that fails ends to the operating system, and a stage program that
  // cannot be started ends the run with the reason on the error output.
  t.body = [arguments = std::move(arguments)](framework::Program& p) { progdef::run_voltra3(p, arguments); };
  return t;
}

}  // namespace programs
