// The editor's save, save-and-exit and quit commands, and the report-file
// housekeeping around them: saving under another name leaves the report under
// its old name as it was before the edit, quitting brings the backups back,
// and a report is worked on only under its edit lock. Copies and renames are
// in-process; a failed delete or rename is passed over.
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>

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
#include "platform/file_errors.h"
#include "platform/file_lock.h"

namespace painter {

namespace flow {

void delete_report_file(framework::Program& p, const std::string& report, const std::string& ext) {
  platform::delete_file(definition_file(p, report, ext));
}

void delete_report(framework::Program& p, const std::string& report) {
  // A program reading the report meanwhile reads it whole or not at all.
  definitions::JournalChange change(p, report);
  for (const char* ext : {".rl", ".rd", ".rv"}) delete_report_file(p, report, ext);
}

namespace {

// The report locks each program holds, by lock file.
std::map<std::pair<const framework::Program*, std::string>, platform::FileLock>& held_locks() {
  static std::map<std::pair<const framework::Program*, std::string>, platform::FileLock> locks;
  return locks;
}

std::string lock_file(const framework::Program& p, const std::string& report) {
  return definitions::report_edit_lock_file(p, report);
}

}  // namespace

bool lock_report(framework::Program& p, const std::string& report) {
  const auto key = std::make_pair(&p, lock_file(p, report));
  auto& locks = held_locks();
  if (locks.count(key)) return true;
  platform::FileLock lock;
  const platform::LockResult result = lock.take(key.second);
  if (result == platform::LockResult::Locked) locks.emplace(key, std::move(lock));
  return result != platform::LockResult::Busy;  // Failed: on without a lock
}

void unlock_report(framework::Program& p, const std::string& report) {
  held_locks().erase(std::make_pair(&p, lock_file(p, report)));
}

void unlock_reports(framework::Program& p) {
  auto& locks = held_locks();
  for (auto it = locks.begin(); it != locks.end();)
    it = it->first.first == &p ? locks.erase(it) : std::next(it);
}

}  // namespace flow

namespace {

using framework::Program;

constexpr int kCommandRow = 23;
constexpr int kSaveNameColumn = 31;
constexpr int kNameWidth = 8;
constexpr int kQuitBlankColumns = 31;
constexpr double kCopyLocation = 2240;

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
    framework::FieldResult res =
        framework::edit_field(p, kCommandRow, kSaveNameColumn, framework::kFieldCapsDigits, kNameWidth, name);
    p.editor.list_key = false;
    if (res.escaped) return std::nullopt;
    std::string typed = framework::trim_blanks(res.text);
    if (typed.empty() || res.list) {
      std::string chosen;
      framework::LISTRP(p, 7, 31, 23, 71, p.config.definition_directory, "*.RL", chosen,
                        flow::kListFileNumber);
      if (chosen.empty()) continue;
      typed = chosen;
    }
    name = typed;
    if (const std::optional<std::string> linked = linked_report_file(p, name)) {
      framework::show_message(p, flow::linked_report_message(*linked, "saved over"), flow::kLinkedReportHelp,
                              true);
      continue;
    }
    if (platform::file_exists(definition_file(p, name, ".RL"))) {
      std::optional<char> reply = framework::ask_choice(
          p, "Report " + name + " already exists. Do you wish to overwrite", "YYN", true);
      if (reply != 'Y') continue;
    }
    if (!flow::lock_report(p, name)) {
      // Timed: the prompt clears the message rows when it is asked again.
      framework::show_message(p, flow::kReportLocked, "", true);
      continue;
    }
    return name;
  }
}

// The edited report goes to `target`; the report under its old name is put
// back as it stood before the edit. The target has a journal of its own for
// the copying, so that a crash leaves it as it was or as saved: its backups
// when it is a whole report, else the mark of a new one (a half report
// saved over comes back as no report). Its ".rv" follows the commit: a
// crash between them leaves its own older ".rv", dated before the saved
// files.
void save_under_other_name(Editor& e, const std::string& target) {
  Program& p = e.p;
  const std::string old_name = e.report.name;
  recover_edit(p, target);
  start_edit_journal(p, target,
                     platform::file_exists(definition_file(p, target, ".RL")) &&
                         platform::file_exists(definition_file(p, target, ".RD")));
  // A new report's files are named in upper case, as the painter opens them.
  for (const char* ext : {".rl", ".rd"}) {
    int error = 0;
    if (!platform::copy_file(definition_file(p, old_name, ext),
                             definition_file(p, target, framework::upper_case(ext)), &error)) {
      recover_edit(p, target);
      throw framework::RuntimeError{platform::basic_file_error(error), kCopyLocation};
    }
  }
  commit_edit(p, target);
  if (platform::file_exists(definition_file(p, old_name, ".rv")))
    platform::copy_file(definition_file(p, old_name, ".rv"), definition_file(p, target, ".RV"));
  else flow::delete_report_file(p, target, ".rv");  // the overwritten report's own, which no longer fits
  recover_edit(p, old_name);
  flow::unlock_report(p, old_name);
  e.report.name = target;
}

}  // namespace

// The save: the files are written, forced to the disk, and the journal's
// removal commits them; save-and-continue then opens a fresh journal of the
// saved report.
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
  else commit_edit(p, e.report.name);
  e.existed = true;
  if (exit) {
    e.done = true;
    return;
  }
  start_edit_journal(p, e.report.name, true);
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
  recover_edit(p, e.report.name);
  e.done = true;
}

}  // namespace painter
