// VOLTRA3's run: the stage hand-over values it receives and passes on in the
// chain area, what it loaded at start (the program's databases, the kind of
// the primary database, its key paths), the report format once known, and
// the four screens in their order with the ways each one is left.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "definitions/report.h"
#include "framework/program.h"
#include "progdef/program_definition.h"

namespace progdef {

// The stage hand-over values, in their order in the chain area.
struct StageValues {
  int stage_code = 4;  // where the started stage begins
  std::string program, program_description;
  int type_code = kTypeReport;
  std::string type_text;  // shown as "Type"
  std::string system, system_description;
  int escape = 0;    // the last stage's escape indication
  int back_out = 0;  // 1: every screen passes straight back
};
// To and from the chain area's stage values; values that are missing or
// not numbers read as their defaults (stage code 0 when the list is empty).
StageValues parse_stage_values(const std::vector<std::string>& values);
std::vector<std::string> format_stage_values(const StageValues& v);

// Stage codes read at start and set when leaving.
constexpr int kStartFormats = 4, kStartLoops = 13, kStartSubTotals = 14;
constexpr int kLeaveComplete = 6, kLeaveBack = 11, kLeaveFailure = 0;
// The stage programs VOLTRA3 hands over to.
constexpr const char* kEntryStage = "VOLTRA";
constexpr const char* kFirstStage = "VOLTRA1";
constexpr const char* kSecondStage = "VOLTRA2";

// How a screen was left.
enum class Leave {
  Forward,   // on to the next screen
  Back,      // back-out: VOLTRA2 is started with stage code 11
  Previous,  // the previous screen of VOLTRA3 (loops back to the formats)
};

// A stage holds the edit lock of its program definition from load_stage on
// and gives it up when it goes.
struct Stage {
  explicit Stage(framework::Program& program) : p(program) {}
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;
  framework::Program& p;
  StageValues values;
  ProgramDatabases databases;
  // The kind of each program database in the system definition, by number.
  std::array<int, kMaxDatabases + 1> database_kinds{};
  int primary_kind = 0;  // kind of database 1 in the system definition (1, 2, 3, 5 ...)
  KeyPaths key_paths;    // of the primary database
  ReportFormat format;   // loaded by the report formats screen (or at a later start)
};

// The screens. Each returns how it was left; a failure ends in the stage's
// failure exit (framework::fatal_stop and the program's exit hook).
Leave report_formats(Stage& s);
Leave report_loops(Stage& s);
Leave sub_totals(Stage& s);
Leave ranges(Stage& s);

// The four screens in their order, as run_stage calls them.
struct Screens {
  Leave (*report_formats)(Stage&);
  Leave (*report_loops)(Stage&);
  Leave (*sub_totals)(Stage&);
  Leave (*ranges)(Stage&);
};

// The start of VOLTRA3's body: the stage values from the chain area, the
// escape indication they hand over, the edit lock of the program definition
// (held by another program: kProgramLocked, timed, then the failure exit),
// the program databases looked up in the
// system definition ("Unable to find database " + name + " on system
// definition", timed, then the failure exit), the primary kind and key paths.
void load_stage(Stage& s);
// Runs the screens from the one the stage code selects (4 the report
// formats, 13 the report loops, 14 the sub-totals, any other the ranges):
// Forward goes to the next screen and after the ranges leaves with 6 (11
// while the back-out indication is set), Previous to the screen before, Back
// leaves with 11. Never returns.
[[noreturn]] void run_stage(Stage& s, const Screens& screens);

// Leaves VOLTRA3 for the stage program of `code`: 6 VOLTRA1, 11 VOLTRA2
// (the back-out indication set first), both with channels 1 and 2 still
// open for it; any other code is the failure exit. The stage values (with
// the code and the field editor's escape indication) go into the chain
// area. Never returns.
[[noreturn]] void leave_stage(Stage& s, int code);
// Hands the run over to the stage program `next` as the family starts it,
// with `values` in the chain area (the channels to hand on are the
// caller's). Never returns.
[[noreturn]] void hand_over(framework::Program& p, const StageValues& values, const char* next);
// The failure exit: every keyed file and every file closed, then VOLTRA is
// started with stage code 0 and no channels. Never returns.
[[noreturn]] void failure_exit(framework::Program& p);
// Where VOLTRA3's exit path goes once its body has begun (run_voltra3 sets
// it as Program::after_exit): the fatal stop, the keyed-file error display
// and the run-time error trap end here, in VOLTRA with stage code 0. When
// the stage program could not be started (Program::failed_start), it says
// which and with which stage code, and the run ends to the operating system.
void after_exit(framework::Program& p);

// The report `report` as it was last saved (never the half-edited files of
// an edit in another program; an edit that never finished is put back
// first, with the painter's timed message). Nothing when the name is not
// one of the family or the report has no ".RD" or no ".RL" as saved.
std::optional<definitions::Report> read_saved_report(framework::Program& p, const std::string& report);

// The start from the shell, `VOLTRA3 PROGRAM [STAGE]`, standing in for the
// earlier stages: {dir}PROGRAM.PD opened on channel 1 (it must exist, with a
// key length of at least 95), its header "A" read (type byte at 2,
// description 13-37, system 39-48), {dir}SYSTEM.SY opened on channel 2, and
// the stage values filled (type text of the type code, escape and back-out
// 0, the stage code STAGE or 4). Names must be 1-8 of A-Z and 0-9. A
// refusal shows its message and is false (the caller ends the run).
bool start_from_shell(framework::Program& p, const std::string& program, const std::string& stage);
// Where the stage values come from: the chain area when it holds any (a
// stage program handed them over), else the command line's PROGRAM and
// STAGE through start_from_shell. False after a refusal, whose message is
// shown: the shell_start_usage_error of the arguments, or start_from_shell's.
bool take_stage_values(framework::Program& p, const std::vector<std::string>& arguments);
// What is wrong with the command line of a start from the shell, `arguments`
// being those after the program name: "" when a stage program handed stage
// values over (`handed_over`: the command line is not used) or when it is
// PROGRAM [STAGE] with a name of 1-8 of A-Z and 0-9 (small letters count as
// capitals) and a stage code of 0-255. Otherwise the reason: "Name the
// program definition: VOLTRA3 PROGRAM [STAGE]" for none, "Too many
// arguments: VOLTRA3 PROGRAM [STAGE]" for more than two, or the refusal of
// the name or the stage code.
std::string shell_start_usage_error(const std::vector<std::string>& arguments, bool handed_over);
// The program type text of a type code ("" for an unknown code).
std::string type_text(int type_code);

// Shows "Program :", "Type    :", "System  :" at rows 5-7 with the values
// at `value_col` (program and system name + blank + description, width 36;
// type text width 25), as every VOLTRA3 screen does.
void show_program_lines(Stage& s, int label_col, int value_col);
// The same lines with the values of `v`.
void show_program_lines(framework::Program& p, const StageValues& v, int label_col, int value_col);

// VOLTRA3's body: after_exit as the exit continuation, the stage values
// (take_stage_values; a refusal is the fatal stop, which then ends to the
// operating system), load_stage, then run_stage with the four screens; leaves
// by replacing itself with VOLTRA1 (6), VOLTRA2 (11) or, after a failure,
// VOLTRA (0). `arguments` are those of the command line after the program
// name: PROGRAM and STAGE are used (start_from_shell) only when the chain
// area holds no stage values. Defined apart from the rest of the stage, in
// voltra3.cpp, so that a screen and its tests link without the others.
void run_voltra3(framework::Program& p, const std::vector<std::string>& arguments = {});

}  // namespace progdef
