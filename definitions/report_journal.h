// What keeps a report whole while one program edits it and others read it:
// the report's edit lock (the painter holds it from the report's name until
// it is back there), the journal an edit keeps beside the report (backups
// ".brl"/".brd" of a report that existed, the mark ".bnr" of a new one), and
// the journal lock, held exclusively for the moments the journal changes
// (begin, commit, restore, delete) and shared by programs reading the
// report meanwhile. The painter's own journal steps are in
// painter/report_layout.cpp; a report is read as last saved here.
#pragma once

#include <optional>
#include <string>

#include "definitions/report.h"
#include "framework/program.h"
#include "platform/file_lock.h"

namespace definitions {

// The journal's files, by extension: the backups of the ".rd" and ".rl" in
// the order they are copied and put back (".brl", which opens and closes
// the journal, last), and the mark of a new report's edit.
struct BackupPair {
  const char* original;
  const char* backup;
};
inline constexpr BackupPair kBackups[] = {{".rd", ".brd"}, {".rl", ".brl"}};
inline constexpr const char* kNewReportMark = ".bnr";

// The lock files of a report in the definition directory: the edit lock
// ".NAME.lock" and the journal lock ".NAME.jlock".
std::string report_edit_lock_file(const framework::Program& p, const std::string& report);
std::string report_journal_lock_file(const framework::Program& p, const std::string& report);

// How long a journal change waits for readers to finish, and a reader for a
// journal change: both last only a few file operations.
inline constexpr double kJournalLockWait = 10;

// The journal lock of `report`, held exclusively from construction to
// destruction. One that cannot be had in time (or made at all) is passed
// over: the change goes on without it.
class JournalChange {
 public:
  JournalChange(const framework::Program& p, const std::string& report);

 private:
  platform::FileLock lock_;
};

// A deletion that is on the disk before the next step.
void remove_durably(const std::string& name);

// Renames each backup over its original in one step, ".brd" first and
// ".brl" last (an original without a backup is kept; a missing one takes the
// upper-case name), then removes the mark. Within a JournalChange.
void restore_backups(framework::Program& p, const std::string& report);

enum class EditRecovery { None, Restored, Removed };
// Puts back a report whose edit did not finish, from its journal: with a
// ".brl", the backups are restored (Restored); with the mark, the report's
// ".rl", ".rd" and the mark are deleted (Removed); a ".brd" alone, left by a
// save that was committed, is deleted (None). Every step can be repeated, so
// a recovery cut short is finished by the next one. Takes the journal lock
// for itself: the caller holds the report's edit lock (no edit is running).
EditRecovery recover_edit(framework::Program& p, const std::string& report);
// What putting back an unfinished edit is reported with.
inline constexpr const char* kRestoredMessage =
    "Report restored from the copy made before an unfinished edit";
inline constexpr const char* kRemovedMessage = "Unfinished new report removed";

// The report `name` as it was last saved, for a program that only reads
// it, never half-edited: when no program edits it (its edit lock is free),
// an unfinished edit is put back first (`recovery` says how) and its files
// are read; while another program edits it, under the journal lock shared,
// the journal's backups when an edit of it is open, nothing when it is a
// new report not yet saved, else its files. Nothing when it has no ".RD"
// or no ".RL" as last saved. Corruption and run-time errors as read_report.
std::optional<Report> read_saved_report(framework::Program& p, const std::string& name,
                                        EditRecovery* recovery = nullptr);

}  // namespace definitions
