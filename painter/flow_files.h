// The report-file housekeeping of the painter's outer flow: the file names of
// a report by extension, deleting a whole report, the edit locks of reports,
// and the small prompt helpers the entry screen and the save command share.
// Used by report_flow.cpp and flow_save.cpp only. Putting a report back as it
// was before its edit is recover_edit (report_files.h).
#pragma once

#include <string>

#include "framework/program.h"
#include "painter/editor.h"

namespace painter::flow {

// The file number the report lists read descriptions through: never the open
// ".RD" (kReportDefinitionFile).
constexpr int kListFileNumber = 2;
// The keyed channel the system list reads descriptions through: neither the
// system (kSystemChannel) nor the reserved words (kReservedChannel).
constexpr int kListChannel = 3;

// Deletes definition directory + report + `ext`; a missing file is no error.
void delete_report_file(framework::Program& p, const std::string& report, const std::string& ext);
// Deletes the report's ".rl", ".rd" and ".rv".
void delete_report(framework::Program& p, const std::string& report);

// The edit lock of a report: a program works on a report (amends, prints,
// deletes it, or saves over it) only while it holds the report's lock, the
// lock file ".NAME.lock" in the definition directory. True when this
// program holds it or has taken it now; false when another program holds
// it. A lock that cannot be taken for any other reason (a folder this
// program may not write to) lets the program go on without one.
bool lock_report(framework::Program& p, const std::string& report);
void unlock_report(framework::Program& p, const std::string& report);
// Gives up every report lock of `p`.
void unlock_reports(framework::Program& p);
// What a report held by another program is refused with.
constexpr const char* kReportLocked = "Report is being edited in another program";
// What a report with a file linked to another file (linked_report_file
// names it) is refused with, when it is to be `action` ("edited", "saved
// over"), and the way out.
inline std::string linked_report_message(const std::string& file, const std::string& action) {
  return "Report file " + file + " is a link to another file and cannot be " + action;
}
constexpr const char* kLinkedReportHelp = "Replace the link with a copy of the file to change the report";

}  // namespace painter::flow
