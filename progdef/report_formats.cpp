// VOLTRA3's first screen: the report layout the program prints and its
// print format (default printer, form length, print lines, paper width),
// stored as the report format entry "I" once the entries are confirmed.
// Values left at 0 are offered from the configuration; the printers come
// from the printer file FD01A.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "definitions/report_read.h"
#include "framework/basic_str.h"
#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/listfile.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "progdef/printer_file.h"
#include "progdef/stage.h"

namespace progdef {

namespace {

using framework::Program;

constexpr int kValueColumn = 35;
constexpr int kReportRow = 10, kDescriptionRow = 11, kPrinterRow = 14, kFormLengthRow = 15,
              kPrintLinesRow = 16, kWidthRow = 17;
constexpr int kReportWidth = 8, kDescriptionWidth = 25, kPrinterWidth = 10, kLinesWidth = 3, kWidthWidth = 5;
constexpr int kWidthDecimals = 1;
constexpr int kMaxLines = 255;  // form length and print lines are stored in one byte
// A width outside these bounds is still stored; they only decide when width() asks for the paper
// to be checked.
constexpr float kNarrowestPaper = 8.0f, kWidestPaper = 13.3f;
constexpr int kListFile = 3;  // file number the report list reads descriptions through

constexpr const char* kReportHelp = "Enter the name of a previously defined report";
constexpr const char* kPrinterHelp = "Enter the name of a printer to be used as a default";
constexpr const char* kFormLengthHelp = "Enter the length of the page expressed in no. of lines";
constexpr const char* kWidthHelp =
    "Enter the width of the paper that will be used (ie. 13.3 for 14.5 inch paper)";
constexpr const char* kNotOnDisk = "Report not on development data disk";
constexpr const char* kReEnter = "You must now re-enter the report name";

struct Label {
  int row, col;
  const char* text;
};
constexpr Label kLabels[] = {{kReportRow, 12, "Report Name"},
                             {kDescriptionRow, 12, "Description"},
                             {13, 12, "DEFAULT:"},
                             {kPrinterRow, 14, "Printer name"},
                             {kFormLengthRow, 14, "Form length"},
                             {kPrintLinesRow, 14, "Print lines"},
                             {kWidthRow, 14, "Print width"}};

// The prompts in the order Return walks them. Each prompt method returns the step to run next: the
// following one, the one before on Esc, or itself when the entry was refused and must be asked
// again.
enum class Step { Report, Printer, FormLength, PrintLines, Width, Confirm };

// What the report files say of a report: whether both are on the disk, and
// the description and system name of the report definition's record 2.
struct ReportFacts {
  bool on_disk = false;
  std::string description, system;
};

// A name that is not valid and a report that cannot be read give the same result, on_disk false
// with empty texts, so callers must test on_disk before they use the other two.
ReportFacts read_report_facts(Program& p, const std::string& report) {
  ReportFacts facts;
  const std::optional<definitions::Report> r = read_saved_report(p, report);
  if (!r) return facts;
  facts.on_disk = true;
  facts.description = r->description;
  facts.system = r->system;
  return facts;
}

// Works directly on the stage's report format, so an accepted entry is in s.format before the
// confirmation. Nothing reaches the program definition until save_report_format() is called, and
// the next run() reloads the format over entries that were not saved.
class FormatsScreen {
 public:
  explicit FormatsScreen(Stage& s) : s_(s), p_(s.p), f_(s.format) {}
  Leave run();

 private:
  void draw();
  void show_values();
  // Returns nothing when the stored report raises no objection. Either way run() begins at the
  // report name; the difference is whether the stored values are on the screen by then.
  std::optional<Step> check_stored_report();
  Step report();
  Step printer();
  Step form_length();
  Step print_lines();
  Step width();
  // Asks one field with the switches of this screen; the form keys while
  // the back-out indication is set.
  framework::FieldResult ask(int row, int type, int width, const std::string& value, const std::string& help,
                             bool list_key, int decimals = 0);
  void show_number(int row, int width, double value, int decimals = 0);
  void refuse(const std::string& line1, const std::string& line2 = "", bool timed = false) {
    framework::show_message(p_, line1, line2, timed);
  }

  Stage& s_;
  Program& p_;
  ReportFormat& f_;
  std::string description_;
  // Read once per run(); it serves both as the list offered at the printer prompt and as the set a
  // typed name must belong to.
  std::vector<std::string> printers_;
  // Set by report() when the screen is to be left. The step returned with it has no meaning, so
  // run() has to test this flag before it looks at the step.
  bool leave_back_ = false;
};

void FormatsScreen::draw() {
  framework::page_heading(p_, "PROGRAM DEFINITION - REPORT FORMATS");
  show_program_lines(s_, 2, 21);
  p_.screen.DRAWBOX(9, 10, 18, 70);
  p_.screen.DRAWBOX(12, 10, 12, 70);
  p_.screen.DRAWBOX(9, 31, 18, 31);
  for (const Label& l : kLabels) {
    p_.screen.locate(l.row, l.col);
    p_.screen.PRT(l.text);
  }
}

// The number of decimals is not a parameter of display_field but a setting of the shared editor,
// so it is set just before the call and put back to 0 for the number fields that follow.
void FormatsScreen::show_number(int row, int width, double value, int decimals) {
  p_.editor.decimals = decimals;
  framework::display_field(p_, row, kValueColumn, framework::kFieldNumber, width,
                           framework::basic_str(value));
  p_.editor.decimals = 0;
}

void FormatsScreen::show_values() {
  framework::display_field(p_, kReportRow, kValueColumn, framework::kFieldCapsDigits, kReportWidth,
                           f_.report);
  framework::display_field(p_, kDescriptionRow, kValueColumn, framework::kFieldText, kDescriptionWidth,
                           description_);
  framework::display_field(p_, kPrinterRow, kValueColumn, framework::kFieldCapsDigits, kPrinterWidth,
                           f_.printer);
  show_number(kFormLengthRow, kLinesWidth, f_.form_length);
  show_number(kPrintLinesRow, kLinesWidth, f_.print_lines);
  show_number(kWidthRow, kWidthWidth, f_.width, kWidthDecimals);
}

framework::FieldResult FormatsScreen::ask(int row, int type, int width, const std::string& value,
                                          const std::string& help, bool list_key, int decimals) {
  p_.editor.help1 = help;
  p_.editor.help2.clear();
  p_.editor.list_key = list_key;
  // Once back-out is set the form keys work in each prompt, and a form exit jumps straight to the
  // confirmation without walking the remaining fields.
  p_.editor.form_keys = s_.values.back_out != 0;
  p_.editor.decimals = decimals;
  framework::FieldResult r = framework::edit_field(p_, row, kValueColumn, type, width, value);
  // The editor is shared with the other screens, and some of their prompts do not set these
  // switches themselves. Left on, the list key or the form keys would leak into the next field
  // edited.
  p_.editor.list_key = false;
  p_.editor.form_keys = false;
  p_.editor.decimals = 0;
  return r;
}

// A stored report whose files are gone or that belongs to another system is
// asked for again; otherwise its description is shown with every value.
std::optional<Step> FormatsScreen::check_stored_report() {
  // Without a loaded key there is no stored entry to check, and the description stays empty as
  // run() left it.
  if (f_.loaded_key.empty()) return std::nullopt;
  const ReportFacts facts = read_report_facts(p_, f_.report);
  if (!facts.on_disk) {
    refuse(kReEnter, kNotOnDisk, true);
    return Step::Report;
  }
  // A report that names no system fits any program; only a name that is present and different is
  // refused.
  if (!facts.system.empty() && facts.system != s_.values.system) {
    refuse("Report " + f_.report + " has an inconsistent System name", kReEnter, true);
    return Step::Report;
  }
  // Must be set before show_values(), which draws the description from this member along with the
  // format's fields.
  description_ = facts.description;
  show_values();
  return std::nullopt;
}

Step FormatsScreen::report() {
  const std::string previous = f_.report;
  framework::FieldResult r =
      ask(kReportRow, framework::kFieldCapsDigits, kReportWidth, f_.report, kReportHelp, true);
  // Tested before the typed text is used, here and in the other prompts: a form exit drops what
  // was just typed and keeps the value the format already holds.
  if (r.form_exit) return Step::Confirm;
  if (r.escaped) {
    s_.values.back_out = 1;
    leave_back_ = true;
    return Step::Report;
  }
  std::string name = r.text;
  // Only a report program must have a report. An empty name opens the list for it, while for the
  // other types an empty name means that no report format is wanted.
  const bool report_program = s_.values.type_code == kTypeReport;
  if (r.list || (report_program && name.empty())) {
    std::string chosen;
    framework::LISTRP(p_, 9, 34, 23, 72, p_.config.definition_directory, "*.RL", chosen, kListFile);
    if (chosen.empty()) {
      f_.report = previous;
      framework::display_field(p_, kReportRow, kValueColumn, framework::kFieldCapsDigits, kReportWidth,
                               previous);
      return Step::Report;
    }
    name = chosen;
    framework::display_field(p_, kReportRow, kValueColumn, framework::kFieldCapsDigits, kReportWidth, name);
  }
  if (!report_program && name.empty()) {
    // A program of another type keeps no report format.
    f_.report.clear();
    // Stored at once with the name cleared, without the confirmation question. The back-out value
    // is not touched here; leave_stage() sets it when run_stage() acts on Leave::Back.
    save_report_format(p_, f_);
    leave_back_ = true;
    return Step::Report;
  }
  const ReportFacts facts = read_report_facts(p_, name);
  // Puts the earlier name back on the screen and returns the step that asks again, so that each
  // check below can refuse in a single return statement.
  auto refuse_name = [&](const std::string& line1, const std::string& line2) {
    refuse(line1, line2);
    f_.report = previous;
    framework::display_field(p_, kReportRow, kValueColumn, framework::kFieldCapsDigits, kReportWidth,
                             previous);
    return Step::Report;
  };
  if (!facts.on_disk) return refuse_name("", kNotOnDisk);
  if (!facts.system.empty() && facts.system != s_.values.system)
    return refuse_name("Report uses a different system", "");
  // Assigned only after both checks have passed, so the format never takes over a name that is
  // missing on the disk or belongs to another system.
  f_.report = name;
  description_ = facts.description;
  framework::display_field(p_, kDescriptionRow, kValueColumn, framework::kFieldText, kDescriptionWidth,
                           description_);
  return Step::Printer;
}

Step FormatsScreen::printer() {
  // The configured name is cut to the field, so one of 12 characters is offered as its first 10.
  // It goes into the format before the prompt and therefore counts as the previous value if the
  // entry is refused.
  if (f_.printer.empty()) f_.printer = p_.config.default_printer.substr(0, kPrinterWidth);
  const std::string previous = f_.printer;
  framework::FieldResult r =
      ask(kPrinterRow, framework::kFieldCapsDigits, kPrinterWidth, f_.printer, kPrinterHelp, true);
  if (r.form_exit) return Step::Confirm;
  if (r.escaped) return Step::Report;
  std::string name = r.text;
  auto restore = [&] {
    f_.printer = previous;
    framework::display_field(p_, kPrinterRow, kValueColumn, framework::kFieldCapsDigits, kPrinterWidth,
                             previous);
    return Step::Printer;
  };
  if (r.list || name.empty()) {
    std::string chosen;
    // The list works on a copy, so printers_ stays as it was read for the check below and for
    // later visits to this prompt.
    std::vector<std::string> entries = printers_;
    int count = static_cast<int>(entries.size());
    framework::LISTFILE(p_, 13, 34, 23, 49, chosen, entries, count, "", 0, framework::kListPlain);
    if (chosen.empty()) return restore();
    name = chosen;
  }
  // The comparison is exact and applies to typed names, the offered default and names picked from
  // the list alike.
  if (std::find(printers_.begin(), printers_.end(), name) == printers_.end()) {
    refuse("Printer not previously defined");
    return restore();
  }
  f_.printer = name;
  framework::display_field(p_, kPrinterRow, kValueColumn, framework::kFieldCapsDigits, kPrinterWidth, name);
  return Step::FormLength;
}

Step FormatsScreen::form_length() {
  // 0 stands for a value not yet set. The configured length is written to the format itself, not
  // just displayed, and becomes the value restored after a refusal.
  if (f_.form_length == 0) f_.form_length = p_.config.form_length;
  const int previous = f_.form_length;
  framework::FieldResult r = ask(kFormLengthRow, framework::kFieldNumber, kLinesWidth,
                                 framework::basic_str(previous), kFormLengthHelp, false);
  if (r.form_exit) return Step::Confirm;
  if (r.escaped) return Step::Printer;
  const double value = r.number;
  std::string refusal;
  if (value <= 0) refusal = "Length must be greater than zero";
  else if (value > kMaxLines) refusal = "Length must be 1 to" + framework::basic_str(kMaxLines);
  if (!refusal.empty()) {
    refuse(refusal);
    show_number(kFormLengthRow, kLinesWidth, previous);
    return Step::FormLength;
  }
  // The print lines are asked next and checked against this new length. If it drops from 66 to 50
  // while 60 print lines are stored, that prompt offers 60 but accepts only 1 to 50.
  f_.form_length = static_cast<int>(value);
  return Step::PrintLines;
}

Step FormatsScreen::print_lines() {
  if (f_.print_lines == 0) f_.print_lines = p_.config.print_lines;
  const int previous = f_.print_lines;
  // The upper limit is the form length just entered, not kMaxLines, which is why this prompt comes
  // after that one. The same text serves the help line and the refusal.
  const std::string range = "1 to" + framework::basic_str(f_.form_length);
  framework::FieldResult r =
      ask(kPrintLinesRow, framework::kFieldNumber, kLinesWidth, framework::basic_str(previous),
          "Enter the no. of lines to be printed per page (" + range, false);
  if (r.form_exit) return Step::Confirm;
  if (r.escaped) return Step::FormLength;
  const double value = r.number;
  // With a form length of 66, an entry of 66 is accepted, 67 is refused, and the previous value is
  // shown again.
  if (value <= 0 || value > f_.form_length) {
    refuse("No. of lines must be " + range);
    show_number(kPrintLinesRow, kLinesWidth, previous);
    return Step::PrintLines;
  }
  f_.print_lines = static_cast<int>(value);
  return Step::Width;
}

Step FormatsScreen::width() {
  if (f_.width == 0) f_.width = static_cast<float>(p_.config.print_width_inches);
  const float previous = f_.width;
  framework::FieldResult r = ask(kWidthRow, framework::kFieldNumber, kWidthWidth,
                                 framework::basic_str(previous), kWidthHelp, false, kWidthDecimals);
  if (r.form_exit) return Step::Confirm;
  if (r.escaped) return Step::PrintLines;
  // Compared as the single the entry stores, so that 13.3 is 13.3.
  const float value = static_cast<float>(r.number);
  if (value <= 0) {
    refuse("Width must be greater than zero");
    show_number(kWidthRow, kWidthWidth, previous, kWidthDecimals);
    return Step::Width;
  }
  f_.width = value;
  // The width is already stored and the confirmation follows regardless. 8 and 13.3 pass without a
  // word, while 14.5 is kept and only brings up the message.
  if (value < kNarrowestPaper || value > kWidestPaper) refuse("Please check paper width", "", true);
  return Step::Confirm;
}

Leave FormatsScreen::run() {
  draw();
  printers_ = read_printer_names(p_);
  f_ = load_report_format(p_);
  // check_stored_report() can return without setting the description, so it is emptied first.
  description_.clear();
  Step step = check_stored_report().value_or(Step::Report);
  for (;;) {
    switch (step) {
      case Step::Report:
        step = report();
        if (leave_back_) return Leave::Back;
        break;
      case Step::Printer:
        step = printer();
        break;
      case Step::FormLength:
        step = form_length();
        break;
      case Step::PrintLines:
        step = print_lines();
        break;
      case Step::Width:
        step = width();
        break;
      case Step::Confirm: {
        p_.editor.form_keys = false;
        // No reply goes back one prompt to the width, N starts again at the report name with the
        // entries kept, and otherwise the format is stored and the next screen follows.
        const std::optional<char> reply = framework::ask_choice(p_, "Are your entries correct", "YYN", true);
        if (!reply) step = Step::Width;
        else if (*reply == 'N') step = Step::Report;
        else {
          save_report_format(p_, f_);
          return Leave::Forward;
        }
        break;
      }
    }
  }
}

}  // namespace

// A new screen object for each visit means that the printer list, the description and the leave
// flag start fresh; only what is held in the stage carries over.
Leave report_formats(Stage& s) {
  FormatsScreen screen(s);
  return screen.run();
}

}  // namespace progdef
