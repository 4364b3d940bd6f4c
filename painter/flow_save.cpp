// The editor's save, save-and-exit and quit commands, and the report-file
// housekeeping around them: saving under another name leaves the report under
// its old name as it was before the edit, quitting brings the backups back.
// Copies and renames are in-process; a failed delete or rename is passed over.
#include <optional>
#include <string>

#include "framework/field_editor.h"
#include "framework/listfile.h"
#include "framework/program.h"
#include "framework/questions.h"
#include "painter/editor.h"
#include "painter/flow_files.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"

namespace painter {

namespace flow {

void delete_report_file(framework::Program& p, const std::string& report, const std::string& ext) {
  platform::delete_file(definition_file(p, report, ext));
}

void delete_report(framework::Program& p, const std::string& report) {
  for (const char* ext : {".rl", ".rd", ".rv"}) delete_report_file(p, report, ext);
}

void undo_edit(framework::Program& p, const std::string& report, bool existed) {
  if (existed) {
    restore_backups(p, report);
  } else {
    delete_report_file(p, report, ".rl");
    delete_report_file(p, report, ".rd");
  }
}

std::string trimmed(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string::npos) return "";
  std::size_t begin = text.find_first_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

}  // namespace flow

namespace {

using framework::Program;

constexpr int kCommandRow = 23;
constexpr int kSaveNameColumn = 31;
constexpr int kNameWidth = 8;
constexpr int kQuitBlankColumns = 31;

void clear_rows(Program& p, int first, int last) {
  p.screen.COLNORMAL();
  p.screen.SCROLLWIN(first, 1, last, 80, 0, 1);
}

// The save prompt on row 23: the report name to save under, with the list of
// reports and the overwrite question. Nothing on Escape.
std::optional<std::string> ask_save_name(Editor& e, bool exit) {
  Program& p = e.p;
  std::string name = e.report.name;
  for (;;) {
    clear_rows(p, kCommandRow, 25);
    p.screen.locate(kCommandRow, 1);
    p.screen.PRT(std::string("COMMAND: Save to report name:           ") + (exit ? " , then exit" : ""));
    p.editor.help1.clear();
    p.editor.help2.clear();
    p.editor.list_key = true;
    framework::FieldResult res = framework::edit_field(p, kCommandRow, kSaveNameColumn,
                                                       framework::kFieldCapsDigits, kNameWidth, name);
    p.editor.list_key = false;
    if (res.escaped) return std::nullopt;
    std::string typed = flow::trimmed(res.text);
    if (typed.empty() || res.list) {
      std::string chosen;
      framework::LISTRP(p, 7, 31, 23, 71, p.config.definition_directory, "*.RL", chosen, flow::kListFileNumber);
      if (chosen.empty()) continue;
      typed = chosen;
    }
    name = typed;
    if (platform::file_exists(definition_file(p, name, ".RL"))) {
      std::optional<char> reply = framework::ask_choice(
          p, "Report " + name + " already exists. Do you wish to overwrite", "YYN", true);
      if (reply != 'Y') continue;
    }
    return name;
  }
}

// The edited report goes to `target`; the report under its old name is put
// back as it stood before the edit.
void save_under_other_name(Editor& e, const std::string& target) {
  Program& p = e.p;
  const std::string old_name = e.report.name;
  // A new report's files are named in upper case, as the painter opens them.
  platform::copy_file(definition_file(p, old_name, ".rl"), definition_file(p, target, ".RL"));
  platform::copy_file(definition_file(p, old_name, ".rd"), definition_file(p, target, ".RD"));
  if (platform::file_exists(definition_file(p, old_name, ".rv")))
    platform::copy_file(definition_file(p, old_name, ".rv"), definition_file(p, target, ".RV"));
  else
    flow::delete_report_file(p, target, ".rv");  // the overwritten report's own, which no longer fits
  flow::undo_edit(p, old_name, e.existed);
  e.report.name = target;
}

}  // namespace

void save_command(Editor& e, bool exit) {
  Program& p = e.p;
  std::optional<std::string> target = ask_save_name(e, exit);
  if (!target) {
    clear_rows(p, kCommandRow, 25);
    e.repaint_rows(kCommandRow, kCommandRow);
    e.show_status();
    return;
  }
  close_system(p);
  save_report_files(p, e.report);
  close_report_definition(p);
  if (*target != e.report.name) save_under_other_name(e, *target);
  if (exit) {
    delete_backups(p, e.report.name);
    e.done = true;
    return;
  }
  make_backups(p, e.report.name);
  e.existed = true;
  read_layout(p, e.report);
  e.done = true;  // the editor starts again on the saved report
  e.restart = true;
}

void quit_command(Editor& e) {
  Program& p = e.p;
  clear_rows(p, 24, 25);
  std::optional<char> reply = framework::ask_choice(p, "Please confirm 'Quit' request", "NYN", true);
  if (reply != 'Y') {
    clear_rows(p, 24, 25);
    e.show_status();
    return;
  }
  p.screen.COLNORMAL();
  p.screen.locate(25, 1);
  p.screen.PRT(std::string(kQuitBlankColumns, ' '));
  p.screen.COLREVERSE();
  p.screen.PRT(" Quit in progress ");
  p.screen.COLNORMAL();
  close_system(p);
  close_report_definition(p);
  flow::undo_edit(p, e.report.name, e.existed);
  e.done = true;
}

}  // namespace painter
