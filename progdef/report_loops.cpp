// VOLTRA3's second screen: the loops of the report layout, each run of
// consecutive layout lines that begin with the loop marker, and for each
// the database it reads, its key path and its two statement blocks. The
// loop entry "J" is stored when the second block is left with Return; the
// statement blocks are the statement editor's.
#include <optional>
#include <string>
#include <vector>

#include "definitions/report_read.h"
#include "framework/basic_str.h"
#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/keyed_lists.h"
#include "framework/messages.h"
#include "progdef/stage.h"
#include "progdef/statement_editor.h"

namespace progdef {

namespace {

using framework::Program;

constexpr int kLabelColumn = 25, kValueColumn = 42;
constexpr int kProgramRow = 7, kReportRow = 8, kLoopRow = 9, kDatabaseRow = 10, kKeyRow = 11;
constexpr int kNameWidth = 10, kNumberWidth = 3;
constexpr int kLoopMarkerItem = 2;

constexpr const char* kDatabaseHelp = "Enter the name of a database defined to this program";
constexpr const char* kKeyHelp = "Enter the key path number, 1 to 14, or 0 for default primary key";

struct Label {
  int row;
  const char* text;
};
constexpr Label kLabels[] = {{kProgramRow, "Program name :"},
                             {kReportRow, "Report name  :"},
                             {kLoopRow, "Loop Number  :"},
                             {kDatabaseRow, "Database     :"},
                             {kKeyRow, "Key Number   :"}};

// The first line of every loop of the layout, in layout order: a loop is a
// run of consecutive lines whose first character is the marker.
std::vector<int> find_loops(const definitions::Report& r, char marker) {
  std::vector<int> loops;
  bool in_run = false;
  for (int line = 1; line <= definitions::kLayoutLines; ++line) {
    const std::string& text = r.lines[line];
    const bool marked = marker != '\0' && !text.empty() && text[0] == marker;
    if (marked && !in_run) loops.push_back(line);
    in_run = marked;
  }
  return loops;
}

// The layout of the report named by the report format; a report that is not
// named or not on the disk ends the stage.
definitions::Report read_report(Stage& s) {
  Program& p = s.p;
  if (s.format.report.empty()) s.format = load_report_format(p);
  const std::string& name = s.format.report;
  if (name.empty()) {
    framework::show_message(p, "No report layout defined", "", true);
    failure_exit(p);
  }
  std::optional<definitions::Report> r = read_saved_report(p, name);
  if (!r) {
    framework::show_message(p, "The report layout is not on the data disk", "", true);
    failure_exit(p);
  }
  return *r;
}

enum class LoopExit { Next, Previous, Formats, Back };

class LoopScreen {
 public:
  explicit LoopScreen(Stage& s) : s_(s), p_(s.p) {}
  void draw();
  LoopExit run_loop(int loop);

 private:
  enum class Step { Database, KeyPath, Block1, Block2 };
  std::optional<Step> database();
  std::optional<Step> key_path();
  void show_database() {
    framework::display_field(p_, kDatabaseRow, kValueColumn, framework::kFieldCapsDigits, kNameWidth,
                             e_.database);
  }
  void show_key_path() {
    framework::display_field(p_, kKeyRow, kValueColumn, framework::kFieldNumber, kNumberWidth,
                             framework::basic_str(e_.key_path));
  }
  // The program database of that name (1-30), or 0.
  int program_database(const std::string& name) const;

  Stage& s_;
  Program& p_;
  int loop_ = 0;
  LoopEntry e_;
  LoopExit exit_ = LoopExit::Next;
  bool refused_ = false;
};

void LoopScreen::draw() {
  framework::page_heading(p_, "PROGRAM DEFINITION - REPORT LOOP DETAILS");
  p_.screen.DRAWBOX(6, 23, 12, 57);
  for (const Label& l : kLabels) {
    p_.screen.locate(l.row, kLabelColumn);
    p_.screen.PRT(l.text);
  }
}

int LoopScreen::program_database(const std::string& name) const {
  for (int n = 1; n <= kMaxDatabases; ++n)
    if (!name.empty() && s_.databases[n] == name) return n;
  return 0;
}

LoopExit LoopScreen::run_loop(int loop) {
  loop_ = loop;
  framework::display_field(p_, kProgramRow, kValueColumn, framework::kFieldText, kNameWidth,
                           s_.values.program);
  framework::display_field(p_, kReportRow, kValueColumn, framework::kFieldText, kNameWidth, s_.format.report);
  framework::display_field(p_, kLoopRow, kValueColumn, framework::kFieldNumber, kNumberWidth,
                           framework::basic_str(loop));
  e_ = load_loop(p_, s_.format.report, loop);
  show_database();
  show_key_path();
  const bool has_system = !s_.values.system.empty();
  Step step = Step::Database;
  for (;;) {
    switch (step) {
      case Step::Database: {
        const std::optional<Step> next = database();
        if (!next) return exit_;
        step = *next;
        break;
      }
      case Step::KeyPath:
        step = key_path().value_or(Step::Database);
        break;
      case Step::Block1:
        step = edit_statement_block(p_, loop, 1, has_system) == BlockExit::Forward ? Step::Block2
                                                                                   : Step::Database;
        break;
      case Step::Block2:
        if (edit_statement_block(p_, loop, 2, has_system) == BlockExit::Back) {
          step = Step::Block1;
          break;
        }
        save_loop(p_, s_.format.report, loop, e_);
        return LoopExit::Next;
    }
  }
}

// The database prompt; nothing when the loop is left (exit_ says how).
std::optional<LoopScreen::Step> LoopScreen::database() {
  // After a refusal its message keeps the message lines until the question
  // takes them back.
  p_.screen.COLNORMAL();
  p_.screen.SCROLLWIN(13, 1, refused_ ? 23 : 25, 80, 0, 1);
  refused_ = false;
  const std::string previous = e_.database;
  p_.editor.help1 = kDatabaseHelp;
  p_.editor.help2.clear();
  p_.editor.list_key = true;
  const framework::FieldResult r = framework::edit_field(
      p_, kDatabaseRow, kValueColumn, framework::kFieldCapsDigits, kNameWidth, e_.database);
  p_.editor.list_key = false;
  if (r.escaped) {
    if (loop_ > 1) exit_ = LoopExit::Previous;
    else exit_ = s_.values.back_out != 0 ? LoopExit::Back : LoopExit::Formats;
    return std::nullopt;
  }
  std::string name = r.text;
  auto restore = [&] {
    e_.database = previous;
    show_database();
    return Step::Database;
  };
  auto refuse = [&](const char* message) {
    framework::show_message(p_, message, "");
    refused_ = true;
    return restore();
  };
  if (r.list || name.empty()) {
    std::string chosen;
    framework::LISTFF(p_, 9, 40, 23, 78, chosen, kSystemChannel);
    if (chosen.empty()) return restore();
    name = chosen;
  }
  const int number = program_database(name);
  if (number == 0) return refuse("Database not defined");
  if (s_.database_kinds[number] == kKindExtension) return refuse("Extension files cannot be used");
  e_.database = name;
  show_database();
  return Step::KeyPath;
}

// The key path prompt; nothing on Esc (back to the database).
std::optional<LoopScreen::Step> LoopScreen::key_path() {
  p_.editor.help1 = kKeyHelp;
  p_.editor.help2.clear();
  p_.editor.decimals = 0;
  const framework::FieldResult r = framework::edit_field(p_, kKeyRow, kValueColumn, framework::kFieldNumber,
                                                         kNumberWidth, framework::basic_str(e_.key_path));
  if (r.escaped) return std::nullopt;
  if (r.number < 0 || r.number > kKeyPaths) {
    framework::show_message(p_, "Range is 0 to 14", "");
    show_key_path();
    return Step::KeyPath;
  }
  e_.key_path = static_cast<int>(r.number);
  show_key_path();
  return Step::Block1;
}

}  // namespace

Leave report_loops(Stage& s) {
  Program& p = s.p;
  const definitions::Report report = read_report(s);
  const std::string& marker_item = p.key_definitions.item(kLoopMarkerItem);
  const std::vector<int> loops = find_loops(report, marker_item.empty() ? '\0' : marker_item[0]);
  LoopScreen screen(s);
  if (!loops.empty()) screen.draw();
  for (int k = 1; k <= static_cast<int>(loops.size());) {
    switch (screen.run_loop(k)) {
      case LoopExit::Next:
        ++k;
        break;
      case LoopExit::Previous:
        --k;
        break;
      case LoopExit::Formats:
        return Leave::Previous;
      case LoopExit::Back:
        return Leave::Back;
    }
  }
  p.editor.form_keys = false;
  return s.values.back_out != 0 ? Leave::Back : Leave::Forward;
}

}  // namespace progdef
