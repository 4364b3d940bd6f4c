// VANDOR's generation driver: the PROGRAM GENERATION screen, the program or
// batch prompt, loading a program definition, the nine options and their
// questions, the work before a module, module selection by date stamps, the
// dispatch to the menu writer and the sibling programs, and generation
// faults. The error-file review, the manual module selection, the batch link
// and the menu writer are steps the driver calls through GenerationSteps.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/program.h"
#include "generator/batch_file.h"
#include "generator/menu_program.h"
#include "generator/options.h"
#include "platform/dos_files.h"

namespace generator {

// A batch in progress as the driver runs it.
struct BatchRun {
  std::string name;          // the batch mode file's name
  std::string last_started;  // empty for the first module of a request
  int index = 1;             // batch index of the module worked on
  BatchFile file;            // as read at batch start
};

// The module or program one run of the driver works on.
struct Generation {
  std::string definition_directory;
  std::string program;
  std::string description;
  int type = 0;
  std::string system;
  std::string system_description;
  Dialect dialect = Dialect::C;
  Options options;
  bool batch = false;
  BatchRun run;
  std::string process_flag = "Y";
  std::string prefix;        // procedure-name prefix
  bool root_module = false;  // root module of a dialect "C" batch
  // Reports a generation fault of the module: on the screen and into its
  // {dir}{program}.GEN, every fault of the generation into the one file.
  // Set by the driver; unset, each fault writes that file anew.
  std::function<void(const std::string& text)> report_fault;
};

// The steps the driver calls. An unset step is not available in this build.
struct GenerationSteps {
  std::function<void(framework::Program&)> review_error_files;
  // Runs the manual module selection; returns the first module's flag.
  std::function<std::string(framework::Program&, const std::string& batch)> select_modules;
  // The batch link step; it ends the run (ProgramEnd) and does not return.
  std::function<void(framework::Program&, const Generation&)> link_batch;
  // Writes the menu procedures into {dir}{program}.PRG.
  std::function<MenuResult(framework::Program&, const Generation&)> write_menu;
};

// The steps of this build.
GenerationSteps default_steps();

// VANDOR's own flow, run after the start-up. It ends by the exit path (to
// the main menu), by starting VOSTIL or VIMBRA, or by restarting itself for
// the next module of a batch (ProgramEnd).
void run_vandor(framework::Program& p);
void run_vandor(framework::Program& p, const GenerationSteps& steps);

// The header entry "A" of a program definition.
struct ProgramHeader {
  int type = 0;
  std::string description;
  std::string system;  // empty when the program names no system
};

// Opens the program definition `file` on channel 1 (left open) and reads its
// header entry: nothing when the header is not there. A keyed-file fault on
// the way is shown once, as the engine's error.
std::optional<ProgramHeader> read_program_header(framework::Program& p, const std::string& file);

// The chain indicator a restart of VANDOR carries: the error-file review
// before the prompt, or none.
inline constexpr int kReviewFlagSet = 2;
inline constexpr int kReviewFlagClear = 1;

// Closes every file and starts VANDOR again with `chain_indicator`: raises
// ProgramEnd and does not return.
[[noreturn]] void restart_vandor(framework::Program& p, int chain_indicator);

// The date-stamp module selection of one module of a batch (All Modules
// "N"): true when the module is to be generated because one of its
// candidate files is a later whole second than {dir}{program}.PRG; else
// `compile_only` is set, when the Compile option is "Y", to whether its
// object file is missing or older than the source. {dir} is the program's
// definition directory. The program definition is read on channel 1 and
// left open; a keyed-file fault is shown as the engine's error. The folders
// of the candidate files are read through `listing` when one is given.
bool date_rule_selects(framework::Program& p, const Generation& g, bool& compile_only,
                       platform::FolderListing* listing = nullptr);

// The date-stamp rule: true when `candidate` has a stamp and it is a later
// whole second than `source`'s (a missing source counts as older than any
// file that exists).
bool newer_than(const std::optional<std::int64_t>& candidate, const std::optional<std::int64_t>& source);
// The whole-second stamp of a file, or nothing when it does not exist.
std::optional<std::int64_t> stamp_seconds(const std::string& file);

// The candidate files of the date-stamp rule for a program, in the order
// they are examined: .PD, .P1-.P19, the system's .SY, .SD/.FD/.VP of each
// database file, .RD/.RL/.RV of the report, the system's .SLB.
std::vector<std::string> candidate_files(const std::string& dir, const std::string& program,
                                         const std::string& system, const std::vector<std::string>& databases,
                                         const std::string& report);

// The lines a generation fault text is written in: at most 79 characters,
// every continuation line beginning with two blanks.
std::vector<std::string> fault_lines(const std::string& text);

// A generation fault: a beep, rows 21-24 cleared, "FATAL ERROR IN
// GENERATION CYCLE " in reverse at row 22 column 1 followed by `text`, and
// {dir}{program}.GEN written anew with the text, or with `add` written with
// the text after the faults it holds (no file when no program is named or it
// cannot be written).
void report_generation_fault(framework::Program& p, const std::string& dir, const std::string& program,
                             const std::string& text, bool add = false);

}  // namespace generator
