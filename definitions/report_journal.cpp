// The report's locks and the parts of an edit's journal that every program
// touching a report needs: putting back an unfinished edit, and reading a
// report as last saved while another program may be editing it.
#include "definitions/report_journal.h"

#include "definitions/definition_file.h"
#include "definitions/report_read.h"
#include "framework/frame.h"
#include "platform/dos_files.h"
#include "platform/file_sync.h"

namespace definitions {

namespace {

bool exists(const framework::Program& p, const std::string& report, const char* ext) {
  return platform::file_exists(definition_file(p, report, ext));
}

// The report's files as the journal says they were last saved. Nothing for
// a new report whose edit is open (its mark), or when a file is missing.
std::optional<Report> read_as_journalled(framework::Program& p, const std::string& name) {
  if (exists(p, name, ".brl")) {
    // An edit is open: its backups are the report as last saved. A ".brd"
    // already put back by a restore that was cut short is the ".rd" again.
    const char* definition = exists(p, name, ".brd") ? ".brd" : ".RD";
    if (!exists(p, name, definition)) return std::nullopt;
    return read_report(p, name, definition, ".brl");
  }
  if (exists(p, name, kNewReportMark)) return std::nullopt;
  if (!exists(p, name, ".RD") || !exists(p, name, ".RL")) return std::nullopt;
  return read_report(p, name);
}

}  // namespace

std::string report_edit_lock_file(const framework::Program& p, const std::string& report) {
  return p.config.definition_directory + "." + report + ".lock";
}

std::string report_journal_lock_file(const framework::Program& p, const std::string& report) {
  return p.config.definition_directory + "." + report + ".jlock";
}

JournalChange::JournalChange(const framework::Program& p, const std::string& report) {
  lock_.take(report_journal_lock_file(p, report), platform::LockMode::Exclusive, kJournalLockWait);
}

void remove_durably(const std::string& name) {
  if (platform::delete_file(name)) platform::sync_folder_of(name);
}

void restore_backups(framework::Program& p, const std::string& report) {
  // ".brl" last: until it is gone the edit counts as unfinished, and putting
  // back again what is already back changes nothing.
  for (const BackupPair& pair : kBackups) {
    const std::string backup_name = definition_file(p, report, pair.backup);
    if (!platform::file_exists(backup_name)) continue;  // the original is all there is
    // The original keeps the name it has on the disk (as the painter opens
    // it, in upper case, when it is gone).
    platform::rename_over(backup_name, definition_file(p, report, framework::upper_case(pair.original)));
  }
  remove_durably(definition_file(p, report, kNewReportMark));
}

EditRecovery recover_edit(framework::Program& p, const std::string& report) {
  JournalChange change(p, report);
  if (exists(p, report, ".brl")) {
    restore_backups(p, report);
    return EditRecovery::Restored;
  }
  if (exists(p, report, kNewReportMark)) {
    // The mark last, for the same reason.
    for (const char* ext : {".rl", ".rd", ".brd", kNewReportMark})
      remove_durably(definition_file(p, report, ext));
    return EditRecovery::Removed;
  }
  remove_durably(definition_file(p, report, ".brd"));  // left by a finished edit
  return EditRecovery::None;
}

std::optional<Report> read_saved_report(framework::Program& p, const std::string& name,
                                        EditRecovery* recovery) {
  if (recovery) *recovery = EditRecovery::None;
  platform::FileLock edit;
  if (edit.take(report_edit_lock_file(p, name)) == platform::LockResult::Locked) {
    // No program edits the report: an edit that never finished is put back
    // as the painter does, and the files are the report as saved.
    const EditRecovery recovered = recover_edit(p, name);
    if (recovery) *recovery = recovered;
    if (!exists(p, name, ".RD") || !exists(p, name, ".RL")) return std::nullopt;
    return read_report(p, name);
  }
  // Another program edits it (or no lock can be made here, and nothing is
  // changed): the journal says which files hold it as saved, and its lock,
  // shared, keeps the editor from changing the journal while they are read.
  platform::FileLock reading;
  reading.take(report_journal_lock_file(p, name), platform::LockMode::Shared, kJournalLockWait);
  return read_as_journalled(p, name);
}

}  // namespace definitions
