// A report as the family holds it in memory: the layout of 100 lines, the
// report record, the placement table and the field records of the report
// definition file. The painter edits one; the later stages read one. The
// byte layouts are in report_format.h and docs/report-files.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace definitions {

constexpr int kLayoutLines = 100;
constexpr int kMaxWidth = 254;
constexpr int kNewReportWidth = 132;
constexpr int kMaxFields = 100;
constexpr int kRecordLength = 72;  // ".RD" record length
constexpr int kFirstFieldRecord = 15;
constexpr int kMaxRecords = 999;

// `line` cut or filled with blanks to exactly `width` columns: a layout line
// as the ".RL" holds it.
inline std::string fitted_line(std::string_view line, int width) {
  std::string out(line.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// One entry of the placement table: where a field starts in the layout.
struct Placement {
  int line = 0;    // 1-100; 0 = empty entry
  int column = 0;  // 1-254
  int record = 0;  // field record number in the ".RD"
  bool used() const { return line != 0; }
};

// A field record of the ".RD" (record 15 on), text fields cut at their first NUL.
struct FieldRecord {
  bool in_use = true;
  std::string name;         // up to 10, upper case
  std::string description;  // up to 25
  std::string type;         // "AN" "NA" "AO" "NU" "DA" "CA" "MO" "LG"
  int width = 0;            // NU: total width with point and decimals; DA 8; LG 1
  int decimals = 0;         // NU decimals; MO depth
  char array = 'N';         // 'Y' / 'N'
  int element = 0;          // 0-255; 0 when an index field name is used or not an array
  char right_justify = 'N';
  char fill = ' ';         // a blank when not right-justified
  char suffix = '$';       // '%' '!' '#' '$'
  std::string file;        // database name; "TMPFLD"; empty for REPTOT
  int layout_width = 0;    // columns of the picture (8 for DA)
  std::string index_name;  // index field name used as element number
  int sequence = 0;        // field sequence number given at creation
  char total = 'N';
  int total_element = 0;  // 1-40, 0 when not totalled
};

// The report record (".RD" record 2) and the layout.
struct Report {
  std::string name;                                    // report name, 1-8 of A-Z 0-9
  std::string description;                             // up to 25
  std::string system;                                  // system name, up to 10 stored
  std::string system_description;                      // up to 25
  int last_line = 0;                                   // lines stored in the ".RL", 0-100
  int width = kNewReportWidth;                         // 1-254
  int sequence = 0;                                    // field sequence counter, never decreases
  int field_count = 0;                                 // fields placed, 0-100
  std::array<Placement, kMaxFields + 1> placements{};  // [1..100]
  std::array<std::string, kLayoutLines + 1> lines;     // [1..100], each exactly `width` long

  Report() { clear_layout(); }
  // 100 blank lines of the current width.
  void clear_layout() {
    for (auto& l : lines) l.assign(width, ' ');
  }
  // The 1-based cell of a line (column 1..width).
  char& cell(int line, int column) { return lines[line][column - 1]; }
  char cell(int line, int column) const { return lines[line][column - 1]; }
  bool line_blank(int line) const { return lines[line].find_first_not_of(' ') == std::string::npos; }
  // The placement entry whose field starts at line/column, or 0.
  int placement_at(int line, int column) const {
    for (int k = 1; k <= kMaxFields; ++k)
      if (placements[k].line == line && placements[k].column == column) return k;
    return 0;
  }
  int first_empty_placement() const {
    for (int k = 1; k <= kMaxFields; ++k)
      if (!placements[k].used()) return k;
    return 0;
  }
};

}  // namespace definitions
