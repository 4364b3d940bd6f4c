// The painter's file operations: writing the report layout ".RL" and the
// report definition ".RD" (allocation header, report record, placement table,
// field records and their allocation), the save, adding system field
// entries, and the report backups. The readers and the shared byte layouts
// are in definitions/; the names the painter uses from there are brought in
// here. Byte layouts are in docs/report-files.md.
#pragma once

#include <string>

#include "definitions/definition_file.h"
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
using definitions::kReservedChannel;
using definitions::kSystemChannel;
using definitions::kSystemFieldEntryLength;
using definitions::next_system_field;
using definitions::open_reserved_words;
using definitions::open_system;
using definitions::parse_system_field;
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

// Adds the "C" entry and the "D" cross-reference entry; false (after the
// keyed-file error display) when the first add fails.
bool add_system_field(framework::Program& p, const SystemField& f);

// Backups, copied in-process: ".rl" -> ".brl", ".rd" -> ".brd". True when
// both copies were made.
bool make_backups(framework::Program& p, const std::string& report);
void delete_backups(framework::Program& p, const std::string& report);
// Renames the backups over the originals (an original without a backup is kept).
void restore_backups(framework::Program& p, const std::string& report);

}  // namespace painter
