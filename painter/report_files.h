// The painter's file operations: writing the report layout ".RL" and the
// report definition ".RD" (allocation header, report record, placement table,
// field records and their allocation), the save, adding system field
// entries, and the journal of an edit (the backups). The readers and the
// shared byte layouts are in definitions/; the names the painter uses from
// there are brought in here. Byte layouts are in docs/report-files.md.
#pragma once

#include <optional>
#include <string>

#include "definitions/definition_file.h"
#include "definitions/report_journal.h"
#include "definitions/report_read.h"
#include "definitions/system_entries.h"
#include "framework/program.h"
#include "painter/report.h"

namespace painter {

using definitions::close_report_definition;
using definitions::definition_file;
using definitions::kReportDefinitionFile;
using definitions::read_field_record;
using definitions::read_layout;
using definitions::read_report_definition;
using definitions::report_corruption;

using definitions::close_system;
using definitions::find_system_field;
using definitions::is_reserved_word;
using definitions::kSystemChannel;
using definitions::kSystemFieldEntryLength;
using definitions::next_system_field;
using definitions::open_reserved_words;
using definitions::open_system;
using definitions::read_system_description;
using definitions::system_field_key;
using definitions::SystemField;

// Opens the report's ".RD" on kReportDefinitionFile (record length 72); a
// report without one gets a new file with the allocation header of a new
// report (free head -1, highest 14, count 13, maximum 999). Run-time errors
// go to the trap.
void open_report_definition(framework::Program& p, const std::string& report);
// Record 2 and records 3-14 from `r`.
void write_report_definition(framework::Program& p, const Report& r);
// A field record at `record` (15-999, else the corruption stop).
void write_field_record(framework::Program& p, int record, const FieldRecord& f);
// Through the relative-file allocator, display name "FIELD DEFINITIONS".
int allocate_field_record(framework::Program& p);
void free_field_record(framework::Program& p, int record);

// The layout, written to a temporary name and renamed into place (a failure
// is a run-time error and leaves the old ".RL").
void write_layout(framework::Program& p, const Report& r);

// Sorts the used placement entries by line, then column; empty entries stay.
void sort_placements(Report& r);
// From line 100 down, the first line that is not all blank; 0 when none.
int count_last_line(const Report& r);
// The whole save: sort, recount the last line and the placed fields, the
// ".RL", then record 2 and records 3-14 (a layout that cannot be written
// leaves both files as they were). Run-time errors go to the trap.
void save_report_files(framework::Program& p, Report& r);

enum class FieldAdd { Added, DefinedMeanwhile, Failed };
// Adds the "C" entry and the "D" cross-reference entry of a field new to the
// system, in one engine group: a program killed between them leaves
// neither. Inside the group the name is looked up again; a field of that
// name that another program defined meanwhile is left as it is stored and
// nothing is added (DefinedMeanwhile). A "D" entry already on file (left by
// an older add cut short) is the cross-reference wanted. Failed, with
// nothing added, after the keyed-file error display (shown once the group
// is rolled back).
FieldAdd add_system_field(framework::Program& p, const SystemField& f);

// The journal of an edit. A report's files change in place while it is
// edited, so the edit keeps on the disk what puts it back: the backups
// ".brl" and ".brd" (copies of the ".rl" and ".rd" made when the edit began
// or at its last save-and-continue) for a report that existed, the empty
// mark ".bnr" for a new one. The edit is unfinished while ".brl" or ".bnr"
// is there; the two never stand together. Removing it, after the saved files
// are forced to the disk, is the commit of a save.

// Backups, copied in process: ".rd" -> ".brd", then ".rl" -> ".brl". True
// when both copies were made; else `error` holds the errno of the first
// failure and what was made is left.
bool make_backups(framework::Program& p, const std::string& report, int* error = nullptr);
// Opens the journal (backups for a report that `existed`, else the mark);
// one that cannot be made is removed again and raises the run-time error of
// the failed write. This and the two below change the journal within a
// definitions::JournalChange, so that a program reading the report
// meanwhile never sees half a change.
void start_edit_journal(framework::Program& p, const std::string& report, bool existed);
// Removes the journal: ".brl" or the mark first, on the disk before the
// next step, then ".brd".
void delete_backups(framework::Program& p, const std::string& report);
// The commit of a save: forces the report's ".RD" (written in place; the
// ".RL" is forced with its folder as it is put in place) to the disk, then
// removes the journal.
void commit_edit(framework::Program& p, const std::string& report);
// The first of the report's ".RL" and ".RD" that is linked to another file
// (platform::is_linked_file), named in upper case ("SALES.RD"); nothing when
// neither is. Such a report is never edited nor saved over: its ".RD" is
// written in place and an edit is put back by renaming the journal's copies
// over the report's names, so an edit through a link would change the file
// the link names and leave that file half-edited when the edit is undone.
std::optional<std::string> linked_report_file(const framework::Program& p, const std::string& report);
// Putting back an unfinished edit: shared with the programs that read a
// report while it may be edited (definitions/report_journal.h).
using definitions::EditRecovery;
using definitions::recover_edit;
using definitions::restore_backups;

}  // namespace painter
