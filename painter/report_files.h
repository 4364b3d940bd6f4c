// The painter's file operations: the report layout ".RL", the report
// definition ".RD" with its allocation header, report record, placement table
// and field records, the system definition ".SY" entries the painter reads
// and adds, the reserved-word file, and the report backups. Byte layouts are
// in docs/report-files.md.
#pragma once

#include <string>

#include "framework/program.h"
#include "painter/report.h"

namespace painter {

constexpr int kReportDefinitionFile = 1;  // file number of the open ".RD"
constexpr int kSystemChannel = 1;         // keyed channel of the ".SY"
constexpr int kReservedChannel = 2;       // keyed channel of "RESERVED."
constexpr int kSystemFieldEntryLength = 57;

// Definition directory + name + extension.
std::string definition_file(const framework::Program& p, const std::string& name, const std::string& ext);

// Opens the report's ".RD" on kReportDefinitionFile (record length 72); a
// report without one gets a new file with the allocation header of a new
// report (free head -1, highest 14, count 13, maximum 999). Run-time errors
// go to the trap.
void open_report_definition(framework::Program& p, const std::string& report);
void close_report_definition(framework::Program& p);
// Record 2 and records 3-14 into / from `r` (name is not stored). Reading
// range-checks everything: a bad value is "CORRUPTION of header record on
// file FIELD DEFINITIONS" and the fatal stop.
void read_report_definition(framework::Program& p, Report& r);
void write_report_definition(framework::Program& p, const Report& r);
// Field records: text cut at the first NUL. Reading a record that is free or
// outside the file is the corruption message and the fatal stop.
FieldRecord read_field_record(framework::Program& p, int record);
void write_field_record(framework::Program& p, int record, const FieldRecord& f);
// Through the relative-file allocator, display name "FIELD DEFINITIONS".
int allocate_field_record(framework::Program& p);
void free_field_record(framework::Program& p, int record);

// The layout: reading lowers the last-line count to the lines present, cuts
// or pads each line to the width; every other line is blank. Writing goes
// to a temporary name and is renamed into place (a failure is a run-time
// error and leaves the old ".RL").
void read_layout(framework::Program& p, Report& r);
void write_layout(framework::Program& p, const Report& r);

// Sorts the used placement entries by line, then column; empty entries stay.
void sort_placements(Report& r);
// From line 100 down, the first line that is not all blank; 0 when none.
int count_last_line(const Report& r);
// The whole save: sort, recount the last line and the placed fields, the
// ".RL", then record 2 and records 3-14 (a layout that cannot be written
// leaves both files as they were). Run-time errors go to the trap.
void save_report_files(framework::Program& p, Report& r);

// A system field entry ("C") of the ".SY".
struct SystemField {
  std::string name, file, description, type;
  int width = 0, decimals = 0;
  char right_justify = 'N';
  std::string fill;  // empty when none
  char array = 'N';
  int elements = 0;
  int layout_width = 0;
  char suffix = '$';
};
SystemField parse_system_field(const std::string& key);  // key of a "C" entry
std::string system_field_key(const SystemField& f);      // 57 bytes, NUL-padded to the key length by the engine

// Opens the system's ".SY" on kSystemChannel and reads its header entry:
// false when the file is missing (no message), or after the keyed-file error
// display when its first entry is not "A".
bool open_system(framework::Program& p, const std::string& system, std::string& description);
void close_system(framework::Program& p);
// Opens, reads the description, closes. False when it cannot.
bool read_system_description(framework::Program& p, const std::string& system, std::string& description);

// Finds field `name` (under `file` when not empty, retrying without it).
// Found: true with the entry in `out`. Not found: false; `ended_on_other`
// tells whether the search stopped on another field entry, which
// next_system_field then shows.
bool find_system_field(framework::Program& p, const std::string& name, const std::string& file,
                       SystemField& out, bool& ended_on_other);
// The entry after the current one (or the one the last search ended on when
// `ended_on_other`, even after other searches moved the channel); false at
// the end of the field entries, where the caller shows "End of file".
bool next_system_field(framework::Program& p, bool ended_on_other, SystemField& out);
// Adds the "C" entry and the "D" cross-reference entry; false (after the
// keyed-file error display) when the first add fails.
bool add_system_field(framework::Program& p, const SystemField& f);

// "RESERVED." in the current directory on kReservedChannel.
bool open_reserved_words(framework::Program& p);
bool is_reserved_word(framework::Program& p, const std::string& name);

// Backups, copied in-process: ".rl" -> ".brl", ".rd" -> ".brd". True when
// both copies were made.
bool make_backups(framework::Program& p, const std::string& report);
void delete_backups(framework::Program& p, const std::string& report);
// Renames the backups over the originals (an original without a backup is kept).
void restore_backups(framework::Program& p, const std::string& report);

}  // namespace painter
