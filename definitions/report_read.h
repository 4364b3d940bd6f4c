// Reading a report: the report definition file ".RD" (record 2, the
// placement table, the field records) and the layout file ".RL", with every
// value range-checked. A bad value is "CORRUPTION of header record on file
// FIELD DEFINITIONS" and the fatal stop; a run-time error goes to the trap.
#pragma once

#include <string>

#include "definitions/report.h"
#include "framework/program.h"

namespace definitions {

constexpr int kReportDefinitionFile = 1;  // file number of the open ".RD"

// Opens the report's ".RD" on kReportDefinitionFile (random, record length
// 72). A file that is not there is created empty, as the file services do.
void open_report_definition_file(framework::Program& p, const std::string& report);
void close_report_definition(framework::Program& p);
// Record 2 and records 3-14 into `r` (name is not stored); a system name
// that is neither empty nor a valid name is the corruption stop. On a corruption stop `r`
// is left as it was.
void read_report_definition(framework::Program& p, Report& r);
// A field record in use, inside the file and below its highest record.
FieldRecord read_field_record(framework::Program& p, int record);

// The layout: reading lowers the last-line count to the lines present, cuts
// or pads each line to the width; every other line is blank. A missing
// file is run-time error 53, an unreadable one 75.
void read_layout(framework::Program& p, Report& r);
// The report `name` read whole for a look at it: its ".RD" opened, record 2
// and the placement table read and the file closed again, then its layout.
// Failures as those of the steps.
Report read_report(framework::Program& p, const std::string& name);
// The same from the report's files of extensions `definition_ext` (in place
// of ".RD") and `layout_ext` (in place of ".RL"): the backups of an edit.
Report read_report(framework::Program& p, const std::string& name, const std::string& definition_ext,
                   const std::string& layout_ext);

// Width 1-254 and last line 0-100.
bool layout_valid(const Report& r);

}  // namespace definitions
