// VOLTRA3's run around its screens: the stage hand-over values in the chain
// area, the start (the program databases checked against the system
// definition), the order of the screens, the ways out to the other stage
// programs, and the start from the shell that stands in for the earlier
// stages.
#include "progdef/stage.h"

#include <system_error>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "definitions/report_journal.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/keyed_request.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "framework/run_error.h"
#include "framework/text_items.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "progdef/definition_lock.h"

namespace progdef {

namespace {

using definitions::bytes::get_text;
using framework::Program;

// The stage values in their order in the chain area.
enum Value : std::size_t {
  // parse_stage_values() and format_stage_values() both index by these positions. Inserting or
  // moving one shifts the later values for every stage program that reads the same chain area.
  kStageCode,
  kProgram,
  kProgramDescription,
  kTypeCode,
  kTypeText,
  kSystem,
  kSystemDescription,
  kEscape,
  kBackOut,
  // Sizes the vector that is handed over, so it must stay last.
  kValueCount
};

constexpr int kFamilyStarted = 1;  // the chain indicator of a program started by the family
// The first of three consecutive rows: program on 5, type on 6, system on 7.
constexpr int kProgramLinesRow = 5;
constexpr int kNameWidth = 36, kTypeWidth = 25;
constexpr std::size_t kSystemHeaderDescription = 1, kDescriptionWidth = 25;  // the ".SY" header "A"

// Accepts digits with an optional leading minus and gives the fallback for anything else: "-12" is
// -12, while "-", "+5" and "12A" fall back, as does a value that is empty or absent.
int number_or(const std::vector<std::string>& values, std::size_t i, int fallback) {
  if (i >= values.size() || values[i].empty()) return fallback;
  const std::string& text = values[i];
  std::size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size()) return fallback;
  for (std::size_t k = start; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return fallback;
  // At most six characters, the sign included, keep std::stoi well inside the range of int, so it
  // cannot throw here.
  if (text.size() > 6) return fallback;
  return std::stoi(text);
}

std::string text_or(const std::vector<std::string>& values, std::size_t i) {
  return i < values.size() ? values[i] : std::string();
}

// VOLTRA with stage code 0 and no channels; every file is closed already.
[[noreturn]] void hand_to_entry_stage(Program& p) {
  // Starts from the values in the chain area, not from the running stage, so changes made only in
  // Stage::values do not travel along this way out.
  StageValues values = parse_stage_values(p.chain.stage_values);
  values.stage_code = kLeaveFailure;
  p.chain.channels.clear();
  hand_over(p, values, kEntryStage);
}

// A refusal of the shell start: its message on rows 24 and 25, left standing.
bool refuse(Program& p, const std::string& line1, const std::string& line2 = {}) {
  // The false result lets a caller show the message and give up the start in one return statement.
  framework::show_message(p, line1, line2);
  return false;
}

}  // namespace

// ---- stage values ------------------------------------------------------------

StageValues parse_stage_values(const std::vector<std::string>& values) {
  StageValues v;
  // An empty chain area counts as a failure code, while a code that is present but unreadable
  // takes the default of StageValues.
  v.stage_code = number_or(values, kStageCode, values.empty() ? kLeaveFailure : v.stage_code);
  v.program = text_or(values, kProgram);
  v.program_description = text_or(values, kProgramDescription);
  v.type_code = number_or(values, kTypeCode, v.type_code);
  v.type_text = text_or(values, kTypeText);
  v.system = text_or(values, kSystem);
  v.system_description = text_or(values, kSystemDescription);
  v.escape = number_or(values, kEscape, v.escape);
  v.back_out = number_or(values, kBackOut, v.back_out);
  return v;
}

std::vector<std::string> format_stage_values(const StageValues& v) {
  std::vector<std::string> out(kValueCount);
  out[kStageCode] = std::to_string(v.stage_code);
  out[kProgram] = v.program;
  out[kProgramDescription] = v.program_description;
  out[kTypeCode] = std::to_string(v.type_code);
  out[kTypeText] = v.type_text;
  out[kSystem] = v.system;
  out[kSystemDescription] = v.system_description;
  out[kEscape] = std::to_string(v.escape);
  out[kBackOut] = std::to_string(v.back_out);
  return out;
}

// Needed for the start from the shell, where the header gives only the code; a start by another
// stage brings the text with it. Codes outside 1 to 6 give an empty text.
std::string type_text(int type_code) {
  switch (type_code) {
    case 1:
      return "File Maintenance";
    case 2:
      return "Inquiry";
    case 3:
      return "Posting";
    case 4:
      return "Report";
    case 5:
      return "Menu";
    case 6:
      return "Batch";
    default:
      return "";
  }
}

// ---- start and the order of the screens ----------------------------------

Stage::~Stage() { unlock_program_definition(p); }

void load_stage(Stage& s) {
  Program& p = s.p;
  s.values = parse_stage_values(p.chain.stage_values);
  // Carries the editor's escape state over from the previous program; leave_stage() writes it back
  // into the values for the next one.
  p.editor.escaped = s.values.escape != 0;
  // Taken before anything is read from the program definition. failure_exit() ends in a throw, so
  // the loading below does not run without the lock.
  if (!lock_program_definition(p, s.values.program)) {
    framework::show_message(p, kProgramLocked, "", true);
    failure_exit(p);
  }
  s.databases = load_program_databases(p);
  for (int n = 1; n <= kMaxDatabases; ++n) {
    // Slots count from 1 and may have gaps: an empty one is skipped and does not end the search.
    if (s.databases[n].empty()) continue;
    SystemDatabase found;
    if (!find_system_database(p, s.databases[n], found)) {
      framework::show_message(p, "Unable to find database " + s.databases[n] + " on system definition", "",
                              true);
      failure_exit(p);
    }
    s.database_kinds[n] = found.kind;
  }
  s.primary_kind = s.database_kinds[1];
  // Cleared first, so a program without a first database ends up with no key paths.
  s.key_paths = {};
  if (!s.databases[1].empty()) s.key_paths = load_key_paths(p, s.databases[1]);
}

void run_stage(Stage& s, const Screens& screens) {
  // The position in this array is the screen number used below; kLast must be the index of the
  // final entry.
  Leave (*const order[])(Stage&) = {screens.report_formats, screens.report_loops, screens.sub_totals,
                                    screens.ranges};
  constexpr int kLast = 3;
  // Any stage code other than the three tested here starts at the last screen.
  int screen = s.values.stage_code == kStartFormats     ? 0
               : s.values.stage_code == kStartLoops     ? 1
               : s.values.stage_code == kStartSubTotals ? 2
                                                        : kLast;
  // The loop has no exit of its own: it ends when leave_stage() throws. That also keeps the index
  // within the array, since leaving at either end happens before the step forward or back.
  for (;;) {
    switch (order[screen](s)) {
      case Leave::Forward:
        if (screen == kLast) leave_stage(s, s.values.back_out != 0 ? kLeaveBack : kLeaveComplete);
        ++screen;
        break;
      case Leave::Previous:
        if (screen == 0) leave_stage(s, kLeaveBack);
        --screen;
        break;
      case Leave::Back:
        leave_stage(s, kLeaveBack);
    }
  }
}

// ---- the ways out ---------------------------------------------------------------

void leave_stage(Stage& s, int code) {
  Program& p = s.p;
  if (code != kLeaveComplete && code != kLeaveBack) failure_exit(p);
  // Marks the run as backing out, which is also what makes run_stage() leave backwards after the
  // last screen.
  if (code == kLeaveBack) s.values.back_out = 1;
  s.values.stage_code = code;
  s.values.escape = p.editor.escaped ? 1 : 0;
  // The keyed channels stay open for the next stage; every other file closes.
  p.files.close_all();
  // The next stage learns from this list which channels it finds open, so it has to be filled
  // before hand_over() throws.
  p.chain.channels = p.machine.engine.open_channels();
  // Going back, the entry stage takes the definition's lock at its start.
  if (code == kLeaveBack) pass_program_definition_lock(p);
  hand_over(p, s.values, code == kLeaveComplete ? kFirstStage : kSecondStage);
}

// Ends the program by exception, so the chain area must be complete before the throw. Unwinding
// destroys a Stage on the stack, and its destructor calls unlock_program_definition().
void hand_over(Program& p, const StageValues& values, const char* next) {
  p.chain.chain_indicator = kFamilyStarted;
  p.chain.stage_values = format_stage_values(values);
  throw framework::ProgramEnd{framework::ProgramEnd::Kind::Replace, next};
}

// Unlike leave_stage(), this closes the keyed channels as well, which is why the entry stage is
// handed an empty channel list.
void failure_exit(Program& p) {
  p.close_all_files();
  hand_to_entry_stage(p);
}

void after_exit(Program& p) {
  // When the next program could not be started, another hand-over is not tried: the user is told
  // and the run ends to the system with a failure status.
  if (p.failed_start.error != 0) {
    const StageValues values = parse_stage_values(p.chain.stage_values);
    framework::show_message(
        p,
        p.failed_start.program +
            " cannot be started: " + std::generic_category().message(p.failed_start.error),
        "Stage code " + std::to_string(values.stage_code) + " could not be handed over", true);
    // Reset only now, because the message above is built from it.
    p.failed_start = {};
    throw framework::ProgramEnd{framework::ProgramEnd::Kind::ToSystem, "", framework::kFailureStatus};
  }
  hand_to_entry_stage(p);
}

// ---- screens ---------------------------------------------------------------------

void show_program_lines(Stage& s, int label_col, int value_col) {
  show_program_lines(s.p, s.values, label_col, value_col);
}

void show_program_lines(Program& p, const StageValues& v, int label_col, int value_col) {
  const char* labels[] = {"Program :", "Type    :", "System  :"};
  for (int i = 0; i < 3; ++i) {
    p.screen.locate(kProgramLinesRow + i, label_col);
    p.screen.PRT(labels[i]);
  }
  framework::display_field(p, kProgramLinesRow, value_col, framework::kFieldText, kNameWidth,
                           v.program + " " + v.program_description);
  framework::display_field(p, kProgramLinesRow + 1, value_col, framework::kFieldText, kTypeWidth,
                           v.type_text);
  // A name of 8 characters, a blank and a description of 25 take 34 of the 36 columns.
  framework::display_field(p, kProgramLinesRow + 2, value_col, framework::kFieldText, kNameWidth,
                           v.system + " " + v.system_description);
}

std::optional<definitions::Report> read_saved_report(Program& p, const std::string& report) {
  // Rejects a bad name before a file is looked for; callers see the same empty result as for a
  // report that cannot be read.
  if (!definitions::valid_name(report)) return std::nullopt;
  definitions::EditRecovery recovery = definitions::EditRecovery::None;
  std::optional<definitions::Report> r = definitions::read_saved_report(p, report, &recovery);
  if (recovery == definitions::EditRecovery::Restored)
    framework::show_message(p, definitions::kRestoredMessage, "", true);
  else if (recovery == definitions::EditRecovery::Removed)
    framework::show_message(p, definitions::kRemovedMessage, "", true);
  return r;
}

// ---- the start from the shell -------------------------------------------------

namespace {

// What is wrong with PROGRAM and STAGE ("" nothing).
std::string argument_error(const std::string& program, const std::string& stage) {
  // The name is checked in upper case, so lower case letters are accepted; start_from_shell()
  // converts it the same way.
  if (!definitions::valid_name(framework::upper_case(program)))
    return "The program name must be 1 to 8 characters, A to Z and 0 to 9";
  if (stage.empty()) return {};
  // The limit of three digits keeps the std::stoi below from overflowing: "999" is converted and
  // refused as above 255, "1000" is refused for its length alone.
  bool digits = stage.size() <= 3;
  for (char c : stage) digits = digits && c >= '0' && c <= '9';
  if (!digits || std::stoi(stage) > 255) return "The stage code must be a number 0 to 255";
  return {};
}

}  // namespace

std::string shell_start_usage_error(const std::vector<std::string>& arguments, bool handed_over) {
  // A program started by another stage takes its values from the chain area, so its arguments are
  // not judged.
  if (handed_over) return {};
  if (arguments.empty()) return "Name the program definition: VOLTRA3 PROGRAM [STAGE]";
  if (arguments.size() > 2) return "Too many arguments: VOLTRA3 PROGRAM [STAGE]";
  return argument_error(arguments[0], arguments.size() > 1 ? arguments[1] : std::string());
}

bool start_from_shell(Program& p, const std::string& program_argument, const std::string& stage_argument) {
  if (const std::string wrong = argument_error(program_argument, stage_argument); !wrong.empty())
    return refuse(p, wrong);
  const std::string program = framework::upper_case(program_argument);
  const int stage = stage_argument.empty() ? kStartFormats : std::stoi(stage_argument);

  const std::string definition = definitions::definition_file(p, program, ".PD");
  if (!platform::file_exists(definition)) return refuse(p, "Program definition " + definition + " not found");
  if (definitions::open_channel(p, kProgramChannel, definition) != framework::kKeyedOk)
    return refuse(p, framework::keyed_error_text(p.keyed.status()),
                  "Program definition " + definition + " cannot be read");
  // Checked before parse_program_header() takes the fields out of the key.
  if (p.keyed.key_length < kMinimumKeyLength)
    return refuse(p, "Program definition " + definition + " has keys shorter than 95 bytes");
  int result = definitions::keyed_request(p, "SG", kProgramChannel, "A", 1);
  if (definitions::engine_failure(p, result)) return false;
  // A good status is not enough: the key found must itself begin with the header's letter, and it
  // is tested for being empty before its first character is read.
  if (result != framework::kKeyedOk || p.keyed.key.empty() || p.keyed.key[0] != 'A')
    return refuse(p, "Program definition " + definition + " has no header entry");
  const ProgramHeader header = parse_program_header(p.keyed.key);
  StageValues v;
  v.stage_code = stage;
  v.program = program;
  v.type_code = header.type;
  v.type_text = type_text(v.type_code);
  v.program_description = header.description;
  v.system = header.system;
  // The system name comes from the file and becomes part of the next file name, so it is checked
  // before that name is built.
  if (!definitions::valid_name(v.system))
    return refuse(p, "Program definition " + definition + " names no valid system");

  const std::string system = definitions::definition_file(p, v.system, ".SY");
  if (!platform::file_exists(system)) return refuse(p, "System definition " + system + " not found");
  if (definitions::open_channel(p, kSystemChannel, system) != framework::kKeyedOk)
    return refuse(p, framework::keyed_error_text(p.keyed.status()),
                  "System definition " + system + " cannot be read");
  result = definitions::keyed_request(p, "SG", kSystemChannel, "A", 1);
  if (definitions::engine_failure(p, result)) return false;
  if (result != framework::kKeyedOk || p.keyed.key.empty() || p.keyed.key[0] != 'A')
    return refuse(p, "System definition " + system + " has no header entry");
  v.system_description = get_text(p.keyed.key, kSystemHeaderDescription, kDescriptionWidth);

  // Written only after both definitions have been opened and their headers read, so a refused
  // start leaves the chain area as it was. From here load_stage() reads the values as if an
  // earlier stage had left them.
  p.chain.stage_values = format_stage_values(v);
  return true;
}

bool take_stage_values(Program& p, const std::vector<std::string>& arguments) {
  // Values already in the chain area win over the command line.
  if (!p.chain.stage_values.empty()) return true;
  if (const std::string wrong = shell_start_usage_error(arguments, false); !wrong.empty())
    return refuse(p, wrong);
  // The usage check above has ensured one or two arguments, so the first one exists.
  return start_from_shell(p, arguments[0], arguments.size() > 1 ? arguments[1] : std::string());
}

}  // namespace progdef
