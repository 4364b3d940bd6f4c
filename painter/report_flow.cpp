// The painter's outer loop: the entry screen where a report is named, the
// choice between creating, amending, deleting and printing it, the
// association with a system, and the edit itself, which puts the report back
// as it was when it ends abnormally. Save and quit are in flow_save.cpp.
#include <optional>

#include "framework/dates.h"
#include "framework/field_editor.h"
#include "framework/frame.h"
#include "framework/listfile.h"
#include "framework/messages.h"
#include "framework/program.h"
#include "framework/questions.h"
#include "framework/run_error.h"
#include "painter/editor.h"
#include "painter/flow_files.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"

namespace painter {

namespace {

using framework::Program;

// Where the entry screen shows its values.
constexpr int kValueColumn = 36;
constexpr int kNameRow = 8, kDescriptionRow = 10, kSystemRow = 12, kSystemDescriptionRow = 14;
constexpr int kNameWidth = 8, kDescriptionWidth = 25;

constexpr const char* kNameHelp =
    "Enter at least 1 character up to a maximum of 8, A to Z and 0 to 9 allowed";
constexpr const char* kNewSystemHelp =
    "Enter a previously defined System Name to be associated with the report";
constexpr const char* kAmendSystemHelp = "Enter a previously defined System name";

struct Label {
  int row;
  const char* text;
};
constexpr Label kLabels[] = {{kNameRow, "Report Name  :"},
                             {kDescriptionRow, "Description  :"},
                             {kSystemRow, "System Name  :"},
                             {kSystemDescriptionRow, "Description  :"}};

// The entry screen; a message left waiting for it (an edit that could not
// start) is shown on its message lines once it is drawn.
void draw_entry_screen(Program& p) {
  framework::page_heading(p, "REPORT LAYOUTS");
  p.screen.DRAWBOX(7, 18, 15, 63);
  for (const Label& l : kLabels) {
    p.screen.locate(l.row, 20);
    p.screen.PRT(l.text);
  }
  if (!p.messages.line1.empty() || !p.messages.line2.empty()) framework::show_message(p);
}

// One prompt of the entry screen with its help line and, when asked for, the
// list key.
framework::FieldResult prompt(Program& p, int row, int type, int width, const std::string& value,
                              const std::string& help, bool list_key) {
  p.editor.help1 = help;
  p.editor.help2.clear();
  p.editor.list_key = list_key;
  framework::FieldResult r = framework::edit_field(p, row, kValueColumn, type, width, value);
  p.editor.list_key = false;
  return r;
}

void show_value(Program& p, int row, int type, int width, const std::string& value) {
  framework::display_field(p, row, kValueColumn, type, width, value);
}

void show_report_values(Program& p, const Report& r) {
  show_value(p, kDescriptionRow, framework::kFieldText, kDescriptionWidth, r.description);
  show_value(p, kSystemRow, framework::kFieldCapsDigits, kNameWidth, r.system);
  show_value(p, kSystemDescriptionRow, framework::kFieldText, kDescriptionWidth, r.system_description);
}

void clear_report_values(Program& p) {
  framework::clear_field(p, kDescriptionRow, kValueColumn, framework::kFieldText, kDescriptionWidth);
  framework::clear_field(p, kSystemRow, kValueColumn, framework::kFieldCapsDigits, kNameWidth);
  framework::clear_field(p, kSystemDescriptionRow, kValueColumn, framework::kFieldText, kDescriptionWidth);
}

bool report_file_exists(Program& p, const std::string& report, const std::string& ext) {
  return platform::file_exists(definition_file(p, report, ext));
}

// "Please confirm deletion request": Y deletes the report's files. True when
// they were deleted.
bool deletion_question(Program& p, const std::string& report) {
  std::optional<char> reply = framework::ask_choice(p, "Please confirm deletion request", "NNY", true);
  if (reply != 'Y') return false;
  flow::delete_report(p, report);
  return true;
}

// The reserved-word file, opened at the start and again after a print-out.
// Without it the painter leaves for where it goes after its end; the main
// menu draws a whole screen, so the message is left waiting for its message
// lines rather than shown on a screen about to go.
void open_reserved_words_or_leave(Program& p) {
  if (open_reserved_words(p)) return;
  const std::string message = "Unable to open the reserved word file";
  if (p.after_exit) {
    p.messages.line1 = message;
    p.messages.line2.clear();
  } else {
    framework::show_message(p, message, "");
  }
  framework::exit_path(p);
}

// What putting back an unfinished edit did, on the message lines.
void show_recovery(Program& p, EditRecovery recovery) {
  if (recovery == EditRecovery::Restored)
    framework::show_message(p, "Report restored from the copy made before an unfinished edit", "", true);
  else if (recovery == EditRecovery::Removed)
    framework::show_message(p, "Unfinished new report removed", "", true);
}

// A report with a file linked to another file is not edited (see
// linked_report_file): its message, and true.
bool refused_as_linked(Program& p, const std::string& report) {
  const std::optional<std::string> linked = linked_report_file(p, report);
  if (!linked) return false;
  framework::show_message(p, flow::linked_report_message(*linked, "edited"), flow::kLinkedReportHelp);
  return true;
}

enum class Step { Again, Back, Done };

// The system name prompt with its list, until an existing system is given;
// its description is then read and shown. A name that is not a valid name,
// or names no ".SY", is "System definition not found"; a ".SY" that cannot
// be read shows why, with the engine status. Back on Escape.
Step system_prompt(Program& p, Report& r, const std::string& help) {
  std::string system = r.system;
  for (;;) {
    framework::FieldResult res =
        prompt(p, kSystemRow, framework::kFieldCapsDigits, kNameWidth, system, help, true);
    if (res.escaped) return Step::Back;
    system = framework::trim_blanks(res.text);
    if (system.empty() || res.list) {
      std::string chosen;
      framework::LISTSY(p, 11, 35, 23, 73, p.config.definition_directory, "*.SY", chosen, flow::kListChannel);
      if (chosen.empty()) {
        system = r.system;
        continue;
      }
      system = chosen;
      show_value(p, kSystemRow, framework::kFieldCapsDigits, kNameWidth, system);
    }
    std::string description;
    if (!definitions::valid_name(system) || !report_file_exists(p, system, ".SY")) {
      framework::show_message(p, "System definition not found", "");
      continue;
    }
    if (!read_system_description(p, system, description)) continue;
    r.system = system;
    r.system_description = description;
    show_value(p, kSystemDescriptionRow, framework::kFieldText, kDescriptionWidth, description);
    return Step::Done;
  }
}

// Description, system and the closing question of a new report or of an
// amended one's changed entries. True when the editor is to start; false
// when the flow goes back to the report name (a new report only).
bool ask_entries(Program& p, Report& r, bool new_report) {
  enum { kDescription, kSystem, kQuestion } at = kDescription;
  for (;;) {
    if (at == kDescription) {
      framework::FieldResult res =
          prompt(p, kDescriptionRow, framework::kFieldText, kDescriptionWidth, r.description, "", false);
      if (res.escaped) return false;
      r.description = res.text;
      at = kSystem;
    } else if (at == kSystem) {
      at = system_prompt(p, r, new_report ? kNewSystemHelp : kAmendSystemHelp) == Step::Back ? kDescription
                                                                                             : kQuestion;
    } else if (new_report) {
      std::optional<char> reply =
          framework::ask_choice(p, "Proceed to create report, yes or no", "YYN", true);
      if (!reply) at = kSystem;
      else return *reply == 'Y';
    } else {
      std::optional<char> reply = framework::ask_choice(p, "Are your entries correct", "YYN", true);
      if (reply == 'Y') return true;
      at = kSystem;
    }
  }
}

// Closes every file the edit left open and puts the report back as it was
// when the edit began.
void undo_abnormal_edit(Program& p, const Editor& e) {
  p.close_all_files();
  recover_edit(p, e.report.name);
}

// The edit of one report: the editor, started again after every
// save-and-continue, until a save-and-exit or a quit ends it. An edit that
// ends abnormally (a run-time error, or the program ending through the
// interrupt key or a fatal stop) puts the report back as Quit does before
// the end goes on.
void edit_report(Program& p, Report& r, bool existed) {
  Editor e(p, r);
  e.existed = existed;
  // A fatal stop goes on to the main menu from inside the edit: the report
  // is put back before that.
  p.abnormal_end = [&e](Program& program) {
    if (e.done) return;
    undo_abnormal_edit(program, e);
    e.done = true;
  };
  struct ClearHook {
    Program& p;
    ~ClearHook() { p.abnormal_end = nullptr; }
  } clear_hook{p};
  try {
    do {
      e.done = false;
      e.restart = false;
      run_editor(e);
    } while (e.restart);
  } catch (const framework::RuntimeError&) {
    if (!e.done) undo_abnormal_edit(p, e);
    throw;
  } catch (const framework::ProgramEnd&) {
    if (!e.done) undo_abnormal_edit(p, e);
    throw;
  }
}

// A report with both files: Amend, Delete, Print or Re-enter. Returns whether
// the entry screen must be drawn afresh.
bool existing_report(Program& p, Report& r, std::string& name) {
  open_report_definition(p, r.name);
  read_report_definition(p, r);
  close_report_definition(p);
  show_report_values(p, r);
  std::optional<char> reply =
      framework::ask_choice(p, "Amend, Delete, Print report or Re-enter name", "AADPR", true);
  if (!reply || *reply == 'R') return false;
  if (*reply == 'D') {
    if (deletion_question(p, r.name)) name.clear();
    return false;
  }
  if (*reply == 'P') {
    if (!r.system.empty()) read_system_description(p, r.system, r.system_description);
    read_layout(p, r);
    open_report_definition(p, r.name);
    print_definition(p, r);
    p.close_all_files();
    open_reserved_words_or_leave(p);
    name.clear();
    return true;
  }
  if (refused_as_linked(p, r.name)) return false;
  start_edit_journal(p, r.name, true);
  for (;;) {
    std::optional<char> change =
        framework::ask_choice(p, "Do you wish to change the Description/System Name?", "NNY", true);
    if (!change) {
      delete_backups(p, r.name);
      return false;
    }
    if (*change == 'N') {
      // A system that cannot be read ends the amendment before it starts,
      // with its message, back at the report name.
      std::string description = r.system_description;
      if (!r.system.empty() && !read_system_description(p, r.system, description)) {
        delete_backups(p, r.name);
        return false;
      }
      r.system_description = description;
      show_value(p, kSystemDescriptionRow, framework::kFieldText, kDescriptionWidth, r.system_description);
      break;
    }
    if (ask_entries(p, r, false)) break;
  }
  read_layout(p, r);
  edit_report(p, r, true);
  name.clear();
  return true;
}

// A report with neither file: description, system, and the new edit.
bool new_report(Program& p, Report& r, std::string& name) {
  framework::show_message(p, "Report does not exist", "", false, true);
  r.system = p.config.default_system;
  if (!ask_entries(p, r, true)) return false;
  Report fresh;
  fresh.name = r.name;
  fresh.description = r.description;
  fresh.system = r.system;
  fresh.system_description = r.system_description;
  r = fresh;
  start_edit_journal(p, r.name, false);
  edit_report(p, r, false);
  name.clear();
  return true;
}

}  // namespace

void run_painter(Program& p) {
  open_reserved_words_or_leave(p);
  std::string name;
  bool redraw = true;
  for (;;) {
    if (redraw) {
      draw_entry_screen(p);
      redraw = false;
    }
    framework::FieldResult res =
        prompt(p, kNameRow, framework::kFieldCapsDigits, kNameWidth, name, kNameHelp, true);
    if (res.escaped) framework::exit_path(p);
    std::string typed = framework::trim_blanks(res.text);
    if (typed.empty() || res.list) {
      std::string chosen;
      framework::LISTRP(p, 7, 35, 23, 73, p.config.definition_directory, "*.RL", chosen,
                        flow::kListFileNumber);
      if (chosen.empty()) continue;  // the previous name comes back
      typed = chosen;
    }
    name = typed;
    show_value(p, kNameRow, framework::kFieldCapsDigits, kNameWidth, name);
    clear_report_values(p);

    // The report is this program's until the flow is back at its name:
    // refused while another program works on it, and put back first when
    // an edit of it never finished.
    struct Hold {
      Program& p;
      ~Hold() { flow::unlock_reports(p); }
    } hold{p};
    if (!flow::lock_report(p, name)) {
      framework::show_message(p, flow::kReportLocked, "");
      continue;
    }
    show_recovery(p, recover_edit(p, name));

    Report r;
    r.name = name;
    const bool has_layout = report_file_exists(p, name, ".RL");
    const bool has_definition = report_file_exists(p, name, ".RD");
    if (has_layout && !has_definition) {
      framework::show_message(p, "Report definition exists, but the associated field definition does not",
                              "");
      if (deletion_question(p, name)) name.clear();
    } else if (has_definition && !has_layout) {
      framework::show_message(p, "Field definitions exists, but the associated report definition does not",
                              "");
      if (deletion_question(p, name)) name.clear();
    } else if (!has_layout) {
      // A link naming no file yet is refused as well: the new report's
      // files would be made where it points.
      if (!refused_as_linked(p, name)) redraw = new_report(p, r, name);
    } else {
      redraw = existing_report(p, r, name);
    }
    if (!redraw) {
      clear_report_values(p);
      show_value(p, kNameRow, framework::kFieldCapsDigits, kNameWidth, name);
    }
  }
}

}  // namespace painter
