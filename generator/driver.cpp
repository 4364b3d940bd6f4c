// The generation driver: screen, prompt, definition, options, questions,
// the work before a module, date-stamp selection and dispatch.
#include "generator/driver.h"

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/listfile.h"
#include "framework/main_menu.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "framework/run_error.h"
#include "generator/batch_link.h"
#include "generator/error_review.h"
#include "generator/handoff.h"
#include "generator/module_selection.h"
#include "platform/dos_files.h"

namespace generator {

namespace {

namespace bytes = definitions::bytes;
using framework::Program;

// The program definition and the system definition have a channel each because load_definition has
// both open at once. The program channel also serves the picking list, the date-stamp rule and the
// menu writer, so whatever uses it next must not rely on an earlier file still being there.
constexpr int kProgramChannel = 1;
constexpr int kSystemChannel = 2;
constexpr int kRecord = 1;

// Program-definition header "A": type byte 2, description 13-37, system 39-48.
constexpr std::size_t kHeaderType = 1, kHeaderDescription = 12, kHeaderSystem = 38;
// The offsets above count from zero, while the columns named in the comment count from one: offset
// 12 with width 25 covers 13-37, and offset 38 with width 10 covers 39-48.
constexpr std::size_t kDescriptionWidth = 25, kNameWidth = 10;
// "C" record: ten 10-byte database names from byte 2; "I" record: report at 2-11.
constexpr std::size_t kDatabaseNames = 1, kDatabaseCount = 10;
// candidate_files looks at the parts .P1 to .P19.
constexpr int kMaxSourceParts = 19;

constexpr const char* kTitle = "PROGRAM GENERATION";
constexpr const char* kNoSystem = "No system specified";
// The trailing blank separates the heading from the fault text. The heading takes 32 columns,
// which leaves 48 of the 80 on the row for the text.
constexpr const char* kFatalGeneration = "FATAL ERROR IN GENERATION CYCLE ";
constexpr const char* kAcceptHelp = "To accept displayed entries use ALT + J";

constexpr std::array<const char*, 7> kTypeNames = {
    "", "File Maintenance", "Inquiry", "Posting", "Report", "Menu", "Batch"};
constexpr int kMenuType = 5;
constexpr int kLastType = 6;

struct Label {
  int row, col;
  const char* text;
};
constexpr std::array<Label, 14> kLabels = {{{6, 11, "Program"},
                                            {7, 11, "Type"},
                                            {8, 11, "System"},
                                            {10, 11, "Generate"},
                                            {10, 41, "Networked"},
                                            {11, 11, "Compile"},
                                            {11, 41, "All Modules"},
                                            {12, 11, "Link"},
                                            {12, 41, "Linker"},
                                            {14, 11, "Switches"},
                                            {15, 11, "Objects"},
                                            {16, 11, "Libraries"},
                                            {18, 11, "Phase"},
                                            {19, 11, "Code Size"}}};

// One option on the screen and its question.
struct Question {
  // A pointer to member lets one table drive display, editing and storing for whichever Options
  // object is current.
  std::string Options::*field;
  int row, col, width, type;
  const char* prompt1;
  const char* prompt2;  // empty: the accept help
  const char* answers;  // one-letter answers; nullptr: the check below
};

// The values index kQuestions and also give the order in which the questions are asked, so the two
// lists must be changed together. applies() and ask_one() pick out special cases by these names.
enum QuestionId {
  kGenerate,
  kNetworked,
  kCompile,
  kAllModules,
  kLinkQ,
  kLinker,
  kSwitches,
  kObjects,
  kLibraries
};
const std::array<Question, 9> kQuestions = {{
    {&Options::generate, 10, 24, 1, framework::kFieldCapsDigits,
     "Enter N if code generation not required , otherwise enter Y", nullptr, "YN"},
    {&Options::networked, 10, 58, 1, framework::kFieldCapsDigits,
     "Enter N if networked code not required, otherwise enter Y", nullptr, "YN"},
    {&Options::compile, 11, 24, 1, framework::kFieldCapsDigits,
     "Enter N if compilation not required, otherwise enter Y", nullptr, "YN"},
    {&Options::all_modules, 11, 58, 1, framework::kFieldCapsDigits,
     "Enter Y to generate/compile all modules, S to manually select modules or",
     "N for automatic selection based on date stamps", "YSN"},
    {&Options::link, 12, 24, 1, framework::kFieldCapsDigits,
     "Enter N if a .EXE program is not to be produced, otherwise enter Y", nullptr, "YN"},
    {&Options::linker, 12, 58, 8, framework::kFieldCapsDigits, "Enter linker name, PLINK86, LINK or TLINK",
     nullptr, nullptr},
    {&Options::switches, 14, 24, 40, framework::kFieldText, "Enter any compilation switches required",
     nullptr, nullptr},
    {&Options::objects, 15, 24, 40, framework::kFieldCaps,
     "Enter any external object files to be linked with this program", nullptr, nullptr},
    {&Options::libraries, 16, 24, 40, framework::kFieldCaps, "Enter libraries to be used in link phase",
     nullptr, nullptr},
}};

// For a text of blanks only, the search yields npos; adding 1 wraps to 0 and the whole text is
// erased, giving an empty string.
std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The refusal of a header whose type byte names no program type.
std::string unknown_type_message(int type) {
  return "Unknown program type " + std::to_string(type) + " on program definition (types are 1-6)";
}

// Sets the modification time of `file` to 1 January 1980, 00:00 local time,
// older than any file the date-stamp rule compares it with. A failure leaves
// the file as it was.
void date_back_to_1980(const std::string& file) {
  // tm_year counts from 1900, so 80 is 1980, and tm_mon counts from 0. A tm_isdst of -1 leaves it
  // to mktime to decide whether summer time applies.
  std::tm t{};
  t.tm_year = 80;
  t.tm_mon = 0;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
  // Passing an error code selects the overload that reports a failure instead of throwing; the
  // code is deliberately not looked at.
  std::error_code ec;
  std::filesystem::last_write_time(platform::resolve_name(file), std::chrono::file_clock::from_sys(when), ec);
}

// Opens `file` on `channel` and finds its first entry from `from`: true when
// that is a header entry "A". A keyed-file fault is shown once.
bool found_header(Program& p, int channel, const std::string& file, const std::string& from) {
  // The short-circuit order matters: no request is made on a channel that failed to open, and the
  // key is looked at only after a request that succeeded.
  return !definitions::request_failed(p, definitions::open_channel(p, channel, file)) &&
         !definitions::request_failed(p, definitions::keyed_request(p, "SG", channel, from, kRecord)) &&
         p.keyed.key.starts_with('A');
}

class Driver {
 public:
  Driver(Program& p, const GenerationSteps& steps) : p_(p), steps_(steps) {}
  void run();

 private:
  void draw_screen();
  void show_options();
  void message(const std::string& row25, const std::string& row24 = {}) {
    framework::show_message(p_, row24, row25);
  }
  std::optional<std::string> program_prompt();
  bool new_request(const std::string& entry);
  void fault(const std::string& text);
  bool start_batch(const std::string& name, const std::string& last_started);
  bool load_definition();
  bool settle_options();
  bool ask_questions(int from);
  bool ask_one(int id, bool& back, bool& accepted);
  bool applies(int id) const;
  void work_on_module();
  [[noreturn]] void hand_on(const char* program, bool compile_only, float code_size, bool collected,
                            const RootTables& tables);
  void generation_incomplete();
  std::string dir() const { return p_.config.definition_directory; }
  std::string file(const std::string& name, const std::string& ext) const { return dir() + name + ext; }
  void close_definitions() { p_.close_all_files(); }

  Program& p_;
  const GenerationSteps& steps_;
  Generation g_;
  std::string entry_;   // the last program prompt entry
  bool fault_ = false;  // a keyed-file fault was reported in this run
  // A resumed batch stopped at the prompt in this run; "bmf.$$$" stays.
  bool batch_stopped_ = false;
  // The generation error file the current request has made: later faults
  // are added to it.
  std::string fault_file_;
};

void Driver::draw_screen() {
  framework::page_heading(p_, kTitle);
  p_.screen.DRAWBOX(5, 9, 20, 68);
  // Boxes whose two rows or two columns coincide serve as dividers. Rows 9, 13 and 17 part the
  // label groups 6-8, 10-12, 14-16 and 18-19.
  for (int row : {9, 13, 17}) p_.screen.DRAWBOX(row, 9, row, 68);
  p_.screen.DRAWBOX(5, 21, 20, 21);
  p_.screen.DRAWBOX(9, 39, 13, 39);
  p_.screen.DRAWBOX(9, 54, 13, 54);
  for (const Label& l : kLabels) {
    p_.screen.locate(l.row, l.col);
    p_.screen.PRT(l.text);
  }
}

void Driver::show_options() {
  for (const Question& q : kQuestions)
    framework::display_field(p_, q.row, q.col, q.type, q.width, g_.options.*q.field);
}

void Driver::run() {
  p_.keyed_error_handler = [this](Program&, const std::string& text) {
    fault_ = true;
    fault(text);
  };
  auto dialect = dialect_of(p_.config.code_family);
  if (!dialect) {
    // Shown once the main menu is drawn.
    p_.messages.line1 = "Alter your system information";
    p_.messages.line2 = "Invalid code generation type flag";
    return;
  }
  g_.dialect = *dialect;
  g_.definition_directory = dir();
  if (p_.chain.chain_indicator == 0) p_.chain.chain_indicator = kReviewFlagSet;
  // A program of the build back end that hands a single program back says
  // what came of it in the one hand-off value: shown at the first prompt.
  std::string handed_back;
  if (p_.chain.handoff_values.size() == 1) handed_back = p_.chain.handoff_values.front();
  p_.chain.handoff_values.clear();

  // From the top the screen is drawn afresh and a batch in progress resumed;
  // a refusal, the back key and "Proceed" N go back to the program prompt
  // with the screen as it stands, so that what refused the entry stays in
  // view while the prompt waits.
  bool from_top = true;
  for (;;) {
    bool working = false;
    bool resumed = false;
    bool unreadable_progress = false;
    if (from_top) {
      draw_screen();
      // A batch stopped in this run is not resumed again: its progress file
      // waits for the next request or the way out.
      const ProgressRead progress = batch_stopped_ ? ProgressRead{} : read_batch_progress();
      if (progress.state == ProgressState::Empty) delete_batch_progress();
      if (progress.state == ProgressState::Damaged) {
        delete_batch_progress();
        unreadable_progress = true;
      }
      if (progress.state == ProgressState::Read) {
        resumed = true;
        p_.chain.chain_indicator = kReviewFlagClear;
        working = start_batch(progress.progress.batch, progress.progress.last_module);
        // A module that cannot be loaded stops the batch at the prompt.
        if (!working) batch_stopped_ = true;
      }
    }
    if (!resumed) {
      if (p_.chain.chain_indicator == kReviewFlagSet) {
        if (steps_.review_error_files) steps_.review_error_files(p_);
        p_.chain.chain_indicator = kReviewFlagClear;
        draw_screen();
      }
      if (unreadable_progress)
        message("Batch progress file " + std::string(framework::kBatchProgressFile) + " cannot be read");
      if (!handed_back.empty()) {
        message(handed_back);
        handed_back.clear();
      }
      auto entry = program_prompt();
      if (!entry) {  // the review ran: draw again
        from_top = true;
        continue;
      }
      working = new_request(*entry);
    }
    from_top = false;
    if (working && settle_options()) work_on_module();
  }
}

// A name entered at the prompt: a batch when its batch mode file exists,
// else a program. It ends a batch stopped earlier in this run.
bool Driver::new_request(const std::string& entry) {
  if (batch_stopped_) {
    delete_batch_progress();
    batch_stopped_ = false;
  }
  Generation fresh;  // only the folder and the dialect carry over
  fresh.definition_directory = dir();
  fresh.dialect = g_.dialect;
  g_ = fresh;
  fault_file_.clear();
  // The definition shown belongs to the entry before.
  framework::display_field(p_, 6, 35, framework::kFieldText, 25, "");
  framework::display_field(p_, 7, 24, framework::kFieldText, 20, "");
  framework::display_field(p_, 8, 24, framework::kFieldCapsDigits, 8, "");
  framework::display_field(p_, 8, 35, framework::kFieldText, 25, "");
  if (platform::file_exists(batch_file_name(dir(), entry))) return start_batch(entry, "");
  g_.program = entry;
  return load_definition();
}

// A generation fault of the module worked on: on the screen and into its
// generation error file, which the request's first fault makes anew and
// every later one is added to, in the order found.
void Driver::fault(const std::string& text) {
  const std::string gen = g_.program.empty() ? std::string() : file(g_.program, ".GEN");
  report_generation_fault(p_, dir(), g_.program, text, !gen.empty() && gen == fault_file_);
  fault_file_ = gen;
}

// The program prompt; nothing when the review was asked for. The back key
// takes the exit path.
std::optional<std::string> Driver::program_prompt() {
  for (;;) {
    p_.editor.help1 = "Enter a defined program name or Batch Mode File(.BMF) name";
    p_.editor.help2 = "Error Log Files may be examined by pressing ALT + J";
    // Both key switches are on only for the length of this edit and are put back before any result
    // is looked at, so no path leaves them on for another field.
    p_.editor.form_keys = true;
    p_.editor.list_key = true;
    framework::FieldResult r = framework::edit_field(p_, 6, 24, framework::kFieldCapsDigits, 8, entry_);
    p_.editor.form_keys = false;
    p_.editor.list_key = false;
    if (r.escaped) framework::exit_path(p_);
    if (r.form_exit) {
      if (steps_.review_error_files) steps_.review_error_files(p_);
      return std::nullopt;
    }
    std::string name = trimmed(r.text);
    if (r.list || name.empty()) {
      std::string pick;
      framework::LISTPD(p_, 5, 23, 23, 63, dir(), "*.PD", pick, kProgramChannel);
      if (pick.empty()) {
        // Nothing was picked: the previous entry is put back on the screen and the prompt starts
        // over.
        framework::display_field(p_, 6, 24, framework::kFieldCapsDigits, 8, entry_);
        continue;
      }
      // Only the first eight characters of the picked line are used, the width of the program
      // field, and trailing blanks are dropped.
      name = trimmed(pick.substr(0, 8));
      framework::display_field(p_, 6, 24, framework::kFieldCapsDigits, 8, name);
    }
    // Remembered before the check, so a refused name is offered again for correction.
    entry_ = name;
    if (!definitions::valid_name(name)) {
      message("Program definition not found on development data disk");
      continue;
    }
    return name;
  }
}

// Reads the batch mode file again at each start and finds the module that is due. `last_started`
// is empty for a batch just entered at the prompt and holds the name from the progress file for a
// resumed one.
bool Driver::start_batch(const std::string& name, const std::string& last_started) {
  g_.batch = true;
  g_.run = BatchRun{name, last_started, 1, read_batch_file(batch_file_name(dir(), name), g_.dialect)};
  const BatchFile& f = g_.run.file;
  if (f.fault == BatchFault::NoModule) {
    // The progress file goes before the refusal is shown. If it stayed, the next pass would resume
    // the same unusable batch.
    delete_batch_progress();
    if (steps_.link_batch) steps_.link_batch(p_, g_);  // refuses it with the message
    else message(batch_fault_message(f));
    return false;
  }
  if (!f.complete()) {
    delete_batch_progress();
    message(batch_fault_message(f));
    return false;
  }
  // Finds the position after the last-started module. With modules A, B, C and B last started, the
  // search stops at 1, the step makes it 2, and C is taken with index 3. With C last started the
  // position becomes 3, past the end, and the batch is ready to be linked.
  std::size_t at = 0;
  if (!last_started.empty()) {
    while (at < f.modules.size() && f.modules[at].name != last_started) ++at;
    ++at;  // the line after the last-started module
  }
  if (at >= f.modules.size()) {
    // Removed before the link step, which may end the program without returning; the next start
    // must not find the finished batch still in progress. The exit below is reached when the link
    // step refuses the batch or is not set.
    delete_batch_progress();
    if (steps_.link_batch) steps_.link_batch(p_, g_);
    framework::exit_path(p_);
  }
  // Counted from one. work_on_module derives the module prefix and the root module from it.
  g_.run.index = static_cast<int>(at) + 1;
  g_.program = f.modules[at].name;
  g_.process_flag = f.modules[at].process;
  framework::display_field(p_, 6, 24, framework::kFieldCapsDigits, 8, g_.program);
  return load_definition();
}

bool Driver::load_definition() {
  const std::string pd = file(g_.program, ".PD");
  if (!platform::file_exists(pd)) {
    message("Program definition not found on development data disk");
    return false;
  }
  const std::optional<ProgramHeader> header = read_program_header(p_, pd);
  if (!header) {
    close_definitions();
    message("Header record on program definition not found");
    return false;
  }
  if (header->type < 1 || header->type > kLastType) {
    close_definitions();
    message(unknown_type_message(header->type));
    return false;
  }
  g_.type = header->type;
  g_.description = header->description;
  g_.system = header->system;
  const char* type_name = kTypeNames[g_.type];
  framework::display_field(p_, 6, 35, framework::kFieldText, 25, g_.description);
  framework::display_field(p_, 7, 24, framework::kFieldText, 20, type_name);
  framework::display_field(p_, 8, 24, framework::kFieldCapsDigits, 8, g_.system);
  if (g_.system.empty()) {
    g_.system_description = kNoSystem;
  } else {
    const std::string sy = file(g_.system, ".SY");
    if (!definitions::valid_name(g_.system) || !platform::file_exists(sy)) {
      close_definitions();
      message("System definition not found on development data disk");
      return false;
    }
    if (!found_header(p_, kSystemChannel, sy, "")) {
      close_definitions();
      message("Header record on system definition not found");
      return false;
    }
    g_.system_description = bytes::get_text(p_.keyed.key, 1, p_.keyed.key.size());
  }
  framework::display_field(p_, 8, 35, framework::kFieldText, 25, g_.system_description.substr(0, 25));
  return true;
}

// Judged by the answers as they stand, so an earlier answer decides which later questions come up.
// In a batch in dialect C with Generate N, Compile Y and Link N, the questions are Generate,
// Compile, All Modules, Link and Switches. A question passed over keeps the value it was loaded
// with.
bool Driver::applies(int id) const {
  const Options& o = g_.options;
  const bool c = g_.dialect == Dialect::C;
  switch (id) {
    case kNetworked:
      return o.generate == "Y";
    case kAllModules:
      return g_.batch && (o.generate == "Y" || o.compile == "Y");
    case kLinkQ:
      return c;
    case kLinker:
    case kObjects:
    case kLibraries:
      return c && o.link == "Y";
    case kSwitches:
      return o.compile == "Y";
    default:
      return true;
  }
}

// One question until its answer is valid; false when it ended the
// questions (back past the first, or accept).
bool Driver::ask_one(int id, bool& back, bool& accepted) {
  // The outcome is told through `back` and `accepted`; with neither set, a valid answer was
  // stored. ask_questions goes by these two and does not use the return value.
  const Question& q = kQuestions[id];
  for (;;) {
    p_.editor.help1 = q.prompt1;
    p_.editor.help2 = q.prompt2 ? q.prompt2 : kAcceptHelp;
    p_.editor.form_keys = true;
    framework::FieldResult r = framework::edit_field(p_, q.row, q.col, q.type, q.width, g_.options.*q.field);
    p_.editor.form_keys = false;
    if (r.escaped) {
      back = true;
      return true;
    }
    // Accepting drops what was typed in this field: the stored value is shown again and stays in
    // force.
    if (r.form_exit) {
      accepted = true;
      framework::display_field(p_, q.row, q.col, q.type, q.width, g_.options.*q.field);
      return true;
    }
    // One-letter answers are taken as typed. A blank is then not among the allowed letters and is
    // refused, whereas the longer fields may be left empty except for the linker.
    std::string value = q.answers ? r.text : trimmed(r.text);
    bool valid;
    if (q.answers)
      valid = value.size() == 1 && std::string_view(q.answers).find(value[0]) != std::string::npos;
    else if (id == kLinker) valid = value == kPlink86 || value == kLink || value == kTlink;
    else valid = quotable(value);
    if (!valid) {
      // Only the free texts get a message. For a wrong letter or linker name the help lines
      // already list the choices, so the old value simply reappears.
      if (!q.answers && id != kLinker) message("A double quote cannot be used here");
      framework::display_field(p_, q.row, q.col, q.type, q.width, g_.options.*q.field);
      continue;
    }
    g_.options.*q.field = value;
    framework::display_field(p_, q.row, q.col, q.type, q.width, value);
    // Manual selection runs as soon as S is answered. Its result replaces the process flag of the
    // current module, and work_on_module skips the module when that flag is N.
    if (id == kAllModules && value == "S" && steps_.select_modules) {
      g_.process_flag = steps_.select_modules(p_, g_.run.name);
    }
    return true;
  }
}

// The questions from `from`; false when the back key left the first one.
bool Driver::ask_questions(int from) {
  // Walks the table by index and tests each question only when it is reached, since the answers
  // just given can switch later ones on or off.
  int id = from;
  while (id < static_cast<int>(kQuestions.size())) {
    if (!applies(id)) {
      ++id;
      continue;
    }
    bool back = false, accepted = false;
    ask_one(id, back, accepted);
    if (accepted) return true;
    if (back) {
      // Going back passes over questions that do not apply. With Generate and Compile both N, back
      // from Link (4) skips All Modules (3) and lands on Compile (2).
      int prev = id - 1;
      while (prev >= 0 && !applies(prev)) --prev;
      if (prev < 0) return false;
      id = prev;
      continue;
    }
    ++id;
  }
  return true;
}

bool Driver::settle_options() {
  g_.options = load_options(options_file_name(dir(), g_.system));
  if (!g_.batch) g_.options.all_modules = "Y";
  settle_for_dialect(g_.options, g_.dialect);
  show_options();
  const bool first = !g_.batch || g_.run.last_started.empty();
  if (!first) {
    if (g_.dialect == Dialect::C && g_.options.link == "Y") apply_list_separator(g_.options);
    // No question was asked: the program definition stays open for the
    // module selection, which reads it next.
    definitions::keyed_request(p_, "CL", kSystemChannel);
    return true;
  }
  int from = kGenerate;
  for (;;) {
    if (!ask_questions(from)) {
      close_definitions();
      return false;
    }
    if (g_.dialect == Dialect::C && g_.options.link == "Y") apply_list_separator(g_.options);
    show_options();
    close_definitions();
    p_.screen.SCROLLWIN(24, 1, 25, 80, 0, 1);
    auto answer = framework::ask_choice(p_, "Proceed", "YYN", true);
    if (!answer) {
      // Back to the Generate question: the definitions are needed again.
      if (!load_definition()) return false;
      from = kGenerate;
      continue;
    }
    return *answer == 'Y';
  }
}

void Driver::work_on_module() {
  Options& o = g_.options;
  int error = 0;
  const std::string grf = options_file_name(dir(), g_.system);
  if (!save_options(grf, o, &error)) framework::raise_file_error(error, grf, 4100);
  if (!g_.batch) delete_batch_progress();
  // In a batch the progress file names this module as the one started only
  // once nothing a kill can leave would pass it as done: before it is handed
  // on or passed over, and for a generation once its source is dated
  // unfinished. A session that resumes the batch then never moves past a
  // module whose old source stands in for a generation cut short.
  auto mark_started = [&] {
    if (g_.batch && !write_batch_progress({g_.run.name, g_.program}, &error))
      framework::raise_file_error(error, framework::kBatchProgressFile, 4110);
  };
  fault_file_.clear();
  // The error files of an earlier run and the scratch files of the
  // generation cycle, each folder read at most once for the absent ones.
  std::vector<std::string> stale = {
      file(g_.program, ".GEN"), file(g_.program, ".ERR"), "FD03", "FD04", "FD05", "FD06"};
  if (g_.batch && g_.run.last_started.empty()) stale.insert(stale.begin(), file(g_.run.name, ".ERR"));
  // One listing of the folders for the deletes and the date-stamp rule.
  platform::FolderListing listing;
  platform::delete_files(stale, &listing);
  p_.screen.SCROLLWIN(24, 1, 25, 80, 0, 1);

  const bool first_of_batch = g_.batch && g_.run.index == 1;
  g_.prefix = (g_.dialect == Dialect::F || !g_.batch || first_of_batch)
                  ? std::string()
                  : std::string(1, static_cast<char>(64 + g_.run.index));
  g_.root_module = first_of_batch && g_.dialect == Dialect::C;

  if (o.generate == "N" && o.compile == "N" && o.link == "N") framework::exit_path(p_);
  if (g_.batch && o.generate == "N" && o.compile == "N" && o.link == "Y") {
    if (steps_.link_batch) steps_.link_batch(p_, g_);
    framework::exit_path(p_);
  }

  // Module selection.
  bool compile_only = false;
  if (g_.batch && o.all_modules == "N" && o.generate == "Y" &&
      platform::file_exists(file(g_.program, ".PRG"))) {
    if (!generator::date_rule_selects(p_, g_, compile_only, &listing)) {
      mark_started();
      if (compile_only) hand_on(kCompileProgram, true, 0, false, {});
      restart_vandor(p_, kReviewFlagClear);
    }
  } else if (o.all_modules == "S" && g_.process_flag == "N") {
    mark_started();
    restart_vandor(p_, kReviewFlagClear);
  }

  // Dispatch.
  if (o.generate == "N") {
    mark_started();
    hand_on(kCompileProgram, false, 0, false, {});
  }
  framework::show_message(
      p_, "", "Generation in progress. If required, press " + p_.keys.control_key_name + " & I to abort.",
      false, true);
  // Dated as unfinished until the code writers have completed it, so that a
  // generation cut short anywhere leaves a source that selects the module.
  const std::string prg = file(g_.program, ".PRG");
  if (!write_unfinished_source(prg, "", &error)) framework::raise_file_error(error, prg, 4120);
  mark_started();
  fault_ = false;

  RootTables tables;
  if (g_.root_module) {
    framework::display_field(p_, 18, 24, framework::kFieldText, 20, "Root Module");
    if (definitions::open_channel(p_, kSystemChannel, file(g_.system, ".SY")) != framework::kKeyedOk)
      definitions::engine_failure(p_, framework::kKeyedFailure);
    std::vector<std::string> names;
    for (const BatchModule& m : g_.run.file.modules) names.push_back(m.name);
    tables = collect_root_tables(p_, names);
    definitions::keyed_request(p_, "CL", kSystemChannel);
    if (tables.too_many) {
      fault("More than " + std::to_string(kRootModuleFileLimit) +
            " database files are used by the modules of batch " + g_.run.name);
      fault_ = true;
    }
  }
  float code_size = 0;
  if (!fault_ && g_.type == kMenuType) {
    g_.report_fault = [this](const std::string& text) { fault(text); };
    MenuResult r;
    if (const int opened = definitions::open_channel(p_, kProgramChannel, file(g_.program, ".PD"));
        opened != framework::kKeyedOk) {
      // No menu can be read.
      if (!definitions::engine_failure(p_, opened))
        fault("Program definition not found on development data disk");
      r.keyed_fault = true;
    } else if (steps_.write_menu) {
      r = steps_.write_menu(p_, g_);
    } else {
      fault("Menu programs cannot be generated by this installation");
      r.faults.push_back("no menu writer");
    }
    if (r.aborted) {
      generation_incomplete();
      framework::exit_path(p_);
    }
    if (!r.complete()) fault_ = true;
    code_size = static_cast<float>(r.code_size);
  }
  if (fault_) {
    generation_incomplete();
    restart_vandor(p_, g_.batch ? kReviewFlagClear : kReviewFlagSet);
  }
  hand_on(kCodeGenerator, false, code_size, g_.root_module, tables);
}

// An incomplete generation leaves no source that could pass as finished, and
// keeps its batch from being linked.
void Driver::generation_incomplete() {
  // The files are closed first so that the source is not still open when it is deleted.
  p_.close_all_files();
  platform::delete_file(file(g_.program, ".PRG"));
  if (g_.batch)
    platform::write_whole_file(file(g_.run.name, ".ERR"), "Generation of " + g_.program + " failed\r\n");
}

void Driver::hand_on(const char* program, bool compile_only, float code_size, bool collected,
                     const RootTables& tables) {
  Handoff h;
  h.system = g_.system;
  h.program_type = g_.type;
  h.code_size = code_size;
  h.definition_directory = dir();
  h.program = g_.program;
  h.batch = g_.batch;
  h.root_module = g_.root_module;
  h.prefix = g_.prefix;
  h.batch_name = g_.batch ? g_.run.name : std::string();
  h.options = g_.options;
  h.compile_only = compile_only;
  h.dialect = g_.dialect;
  h.collected = collected;
  h.tables = tables;
  p_.close_all_files();
  start_generator(p_, program, h);  // does not return when the program is there

  // The program is absent: the fault is left where the review and the batch
  // link look. Menu procedures written here stay, dated so that the module
  // is selected again; any other source is only the empty file created.
  const std::string text = not_found_text(program);
  fault(text);
  if (g_.batch) platform::write_whole_file(file(g_.run.name, ".ERR"), text + "\r\n");
  const std::string prg = file(g_.program, ".PRG");
  if (program == std::string(kCodeGenerator)) {
    if (g_.type == kMenuType) date_back_to_1980(prg);
    else platform::delete_file(prg);
  }
  restart_vandor(p_, g_.batch ? kReviewFlagClear : kReviewFlagSet);
}

}  // namespace

std::optional<ProgramHeader> read_program_header(Program& p, const std::string& file) {
  // The file stays open on the program channel, also when no header is found; closing it is up to
  // the caller.
  if (!found_header(p, kProgramChannel, file, "A")) return std::nullopt;
  const std::string& key = p.keyed.key;
  return ProgramHeader{bytes::get8(key, kHeaderType),
                       bytes::get_text(key, kHeaderDescription, kDescriptionWidth),
                       bytes::get_text(key, kHeaderSystem, kNameWidth)};
}

// Ends the run by throwing, so code after a call is not reached. The indicator is set before that
// because the restarted driver reads it to decide on the review.
void restart_vandor(Program& p, int chain_indicator) {
  p.close_all_files();
  p.chain.chain_indicator = chain_indicator;
  throw framework::ProgramEnd{framework::ProgramEnd::Kind::Restart, {}};
}

bool date_rule_selects(Program& p, const Generation& g, bool& compile_only,
                       platform::FolderListing* listing) {
  const std::string dir = p.config.definition_directory;
  std::vector<std::string> databases;
  std::string report;
  const std::string pd = dir + g.program + ".PD";
  bool open = false;  // left open on it since the definition was loaded
  for (const platform::OpenChannel& c : p.machine.engine.open_channels())
    open = open || (c.channel == kProgramChannel && c.filename == pd);
  if (open || definitions::open_channel(p, kProgramChannel, pd) == framework::kKeyedOk) {
    if (!definitions::request_failed(p, definitions::keyed_request(p, "SG", kProgramChannel, "C", kRecord)) &&
        p.keyed.key.starts_with('C')) {
      for (std::size_t i = 0; i < kDatabaseCount; ++i) {
        std::string name = bytes::get_text(p.keyed.key, kDatabaseNames + i * kNameWidth, kNameWidth);
        if (name.empty()) break;
        if (definitions::valid_name(name)) databases.push_back(name);
      }
    }
    if (!definitions::request_failed(p, definitions::keyed_request(p, "SG", kProgramChannel, "I", kRecord)) &&
        p.keyed.key.starts_with('I')) {
      report = bytes::get_text(p.keyed.key, 1, kNameWidth);
      if (!definitions::valid_name(report)) report.clear();
    }
  }
  const auto source = stamp_seconds(dir + g.program + ".PRG");
  if (unfinished_source(source)) return true;
  for (const auto& stamp :
       platform::file_stamps(candidate_files(dir, g.program, g.system, databases, report), listing))
    if (newer_than(stamp ? std::optional<std::int64_t>(stamp->seconds) : std::nullopt, source)) return true;
  if (g.options.compile == "Y") {
    const auto object = stamp_seconds(dir + g.program + (g.dialect == Dialect::C ? ".OBJ" : ".FOX"));
    compile_only = !object || newer_than(source, object);
  }
  return false;
}

bool newer_than(const std::optional<std::int64_t>& candidate, const std::optional<std::int64_t>& source) {
  // A missing candidate does not select anything, a missing source is older than any existing
  // candidate, and equal times do not count as newer.
  if (!candidate) return false;
  if (!source) return true;
  return *candidate > *source;
}

std::optional<std::int64_t> stamp_seconds(const std::string& file) {
  auto s = platform::file_stamp(file);
  if (!s) return std::nullopt;
  return s->seconds;
}

std::vector<std::string> candidate_files(const std::string& dir, const std::string& program,
                                         const std::string& system, const std::vector<std::string>& databases,
                                         const std::string& report) {
  // Names are listed whether or not the files exist; absent ones drop out in newer_than. Without
  // databases and report there are 22 names (.PD, 19 parts, .SY, .SLB); two databases add 6 and a
  // report adds 3, which makes 31.
  std::vector<std::string> files = {dir + program + ".PD"};
  for (int i = 1; i <= kMaxSourceParts; ++i) files.push_back(dir + program + ".P" + std::to_string(i));
  files.push_back(dir + system + ".SY");
  for (std::size_t i = 0; i < databases.size() && i < kDatabaseCount; ++i)
    for (const char* ext : {".SD", ".FD", ".VP"}) files.push_back(dir + databases[i] + ext);
  if (!report.empty())
    for (const char* ext : {".RD", ".RL", ".RV"}) files.push_back(dir + report + ext);
  files.push_back(dir + system + ".SLB");
  return files;
}

std::vector<std::string> fault_lines(const std::string& text) {
  constexpr std::size_t kLineWidth = 79;
  std::vector<std::string> lines;
  lines.push_back(text.substr(0, kLineWidth));
  // Later lines are indented by two blanks and so carry 77 characters, keeping the width at 79. A
  // text of 200 characters is split into 79, 77 and 44. An empty text still gives one empty line.
  for (std::size_t at = kLineWidth; at < text.size(); at += kLineWidth - 2)
    lines.push_back("  " + text.substr(at, kLineWidth - 2));
  return lines;
}

void report_generation_fault(Program& p, const std::string& dir, const std::string& program,
                             const std::string& text, bool add) {
  p.machine.sound.beep();
  p.screen.SCROLLWIN(21, 1, 24, 80, 0, 1);
  p.screen.locate(22, 1);
  p.screen.COLREVERSE();
  p.screen.PRT(kFatalGeneration);
  p.screen.COLNORMAL();
  p.screen.PRT(text.substr(0, 80 - std::string_view(kFatalGeneration).size()));
  if (program.empty()) return;
  std::string bytes;
  for (const std::string& line : fault_lines(text)) bytes += line + "\r\n";
  const std::string gen = dir + program + ".GEN";
  if (add) {
    if (auto held = platform::read_whole_file(gen)) bytes.insert(0, *held);
  }
  platform::write_whole_file(gen, bytes);
}

GenerationSteps default_steps() {
  GenerationSteps s;
  s.review_error_files = review_error_files;
  s.select_modules = select_modules;
  s.link_batch = link_batch;
  s.write_menu = [](Program& p, const Generation& g) {
    MenuGeneration in;
    in.dialect = g.dialect;
    in.prefix = g.prefix;
    in.system_description = g.system_description;
    in.report_fault = g.report_fault ? g.report_fault : [&p, &g](const std::string& text) {
      report_generation_fault(p, g.definition_directory, g.program, text);
    };
    // The procedures go into the source as a whole, still dated unfinished:
    // VOSTIL completes the program.
    MenuResult r = write_menu_procedures(p, in);
    if (!r.aborted &&
        !write_unfinished_source(g.definition_directory + g.program + ".PRG", r.text, &r.write_error))
      r.write_failed = true;
    return r;
  };
  return s;
}

// The temporary steps live until this call has ended, which is long enough for the driver that
// refers to them.
void run_vandor(Program& p) { run_vandor(p, default_steps()); }

void run_vandor(Program& p, const GenerationSteps& steps) {
  // The driver keeps only a reference to `steps`, so they have to outlast the run.
  Driver d(p, steps);
  d.run();
}

}  // namespace generator
