// VOLTRA3's run: the stage hand-over values it receives and passes on in the
// chain area, what it loaded at start (the program's databases, the kind of
// the primary database, its key paths), the report format once known, and
// the four screens in their order with the ways each one is left.
#pragma once

#include <string>
#include <vector>

#include "framework/program.h"
#include "progdef/program_definition.h"

namespace progdef {

// The stage hand-over values, in their order in the chain area.
struct StageValues {
  int stage_code = 4;          // where the started stage begins
  std::string program, program_description;
  int type_code = 4;           // 4 = report program
  std::string type_text;       // shown as "Type"
  std::string system, system_description;
  int escape = 0;              // the last stage's escape indication
  int back_out = 0;            // 1: every screen passes straight back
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
  Forward,  // on to the next screen
  Back,     // back-out: VOLTRA2 is started with stage code 11
  Previous, // the previous screen of VOLTRA3 (loops back to the formats)
};

struct Stage {
  explicit Stage(framework::Program& program) : p(program) {}
  framework::Program& p;
  StageValues values;
  ProgramDatabases databases;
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

// Shows "Program :", "Type    :", "System  :" at rows 5-7 with the values
// at `value_col` (program and system name + blank + description, width 36;
// type text width 25), as every VOLTRA3 screen does.
void show_program_lines(Stage& s, int label_col, int value_col);

// VOLTRA3's body: loads the databases and checks each against the system
// definition, then runs the screens from the one the stage code selects;
// leaves by replacing itself with VOLTRA1 (6), VOLTRA2 (11) or, after a
// failure, VOLTRA (0).
void run_voltra3(framework::Program& p);

}  // namespace progdef
