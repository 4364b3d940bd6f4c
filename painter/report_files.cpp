// The report definition file ".RD": its allocation header, the report record
// (record 2), the placement table (records 3-14) and the field records, with
// every value range-checked on reading. The layout file, the save and the
// backups are in report_layout.cpp, the system definition in report_system.cpp.
#include "painter/report_files.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

#include "framework/allocator.h"
#include "framework/messages.h"
#include "framework/questions.h"
#include "framework/run_error.h"
#include "painter/report_bytes.h"
#include "platform/dos_files.h"

namespace painter {

namespace {

using bytes::get16;
using bytes::get8;
using bytes::get_char;
using bytes::get_text;
using bytes::put16;
using bytes::put_text;

constexpr double kOpenLocation = 2110, kReadLocation = 2120, kWriteLocation = 2130,
                 kFieldReadLocation = 2140, kFieldWriteLocation = 2150;

constexpr int kHeaderRecord = 1, kReportRecord = 2;
constexpr int kReservedRecords = 13;  // records 2-14 count as in use from the start
constexpr int kEntriesPerRecord = 25;
constexpr int kPlacementBlocks = 4;

// Report record offsets.
constexpr std::size_t kDescription = 1, kSystemName = 26, kSystemDescription = 36, kLastLine = 61,
                      kWidth = 63, kSequence = 65, kFieldCount = 67;
constexpr std::size_t kDescriptionWidth = 25, kSystemNameWidth = 10;

// Field record offsets.
namespace field {
constexpr std::size_t kFlag = 0, kName = 1, kDescription = 11, kType = 36, kWidth = 38,
                      kDecimals = 39, kArray = 40, kElement = 41, kRightJustify = 42, kFill = 43,
                      kSuffix = 44, kFile = 45, kLayoutWidth = 55, kIndexName = 56, kSequence = 66,
                      kTotal = 68, kTotalElement = 69;
constexpr std::size_t kNameWidth = 10, kDescriptionWidth = 25, kFileWidth = 10, kIndexWidth = 10;
constexpr int kMaxTotalElement = 40, kMaxElement = 255;
}  // namespace field

constexpr std::string_view kTypeCodes[] = {"AN", "NA", "AO", "NU", "DA", "CA", "MO", "LG"};
constexpr std::string_view kSuffixes = "%!#$";

std::string blank_record() { return std::string(kRecordLength, '\0'); }

// The record of placement column c (1 line, 2 column, 3 record) and block b.
int placement_record(int column, int block) { return 4 * column + block - 2; }

std::string get_record(framework::Program& p, int record, double location) {
  std::string b;
  if (int error = p.files.get(kReportDefinitionFile, record, b)) throw framework::RuntimeError{error, location};
  b.resize(kRecordLength, '\0');
  return b;
}

void put_record(framework::Program& p, int record, const std::string& b, double location) {
  if (int error = p.files.put(kReportDefinitionFile, record, b)) throw framework::RuntimeError{error, location};
}

// A header a report definition file may have: records 2-14 always counted,
// the free head and the highest record inside the file's limits.
bool header_valid(const framework::AllocationHeader& h) {
  if (h.maximum > kMaxRecords || h.highest < kFirstFieldRecord - 1 || h.highest > h.maximum) return false;
  if (h.in_use < kReservedRecords || h.in_use > h.highest - 1) return false;
  return h.free_head == framework::kNoFreeRecord ||
         (h.free_head >= kFirstFieldRecord && h.free_head <= h.highest);
}

framework::AllocationHeader read_header(framework::Program& p, double location) {
  framework::AllocationHeader h = framework::decode_header(get_record(p, kHeaderRecord, location));
  if (!header_valid(h)) report_corruption(p);
  return h;
}

// A field record number that lies inside the file and below its highest.
bool field_record_inside(framework::Program& p, const framework::AllocationHeader& h, int record) {
  return record >= kFirstFieldRecord && record <= h.highest &&
         record <= p.files.record_count(kReportDefinitionFile);
}

bool is_type_code(std::string_view type) {
  for (std::string_view code : kTypeCodes)
    if (code == type) return true;
  return false;
}

bool yes_no(char c) { return c == 'Y' || c == 'N'; }

// The values of a field record that the painter relies on for painting and
// printing: a known type, widths that fit a line, decimals that fit the width.
bool field_valid(const FieldRecord& f) {
  if (!is_type_code(f.type)) return false;
  if (f.width < 1 || f.width > kMaxWidth || f.layout_width < 1 || f.layout_width > kMaxWidth) return false;
  if (f.type == "NU" && f.decimals > 0 && f.decimals > f.width - 2) return false;
  if (!yes_no(f.array) || !yes_no(f.right_justify) || !yes_no(f.total)) return false;
  if (kSuffixes.find(f.suffix) == std::string_view::npos) return false;
  return f.total_element >= 0 && f.total_element <= field::kMaxTotalElement && f.sequence >= 0;
}

FieldRecord decode_field(std::string_view b) {
  FieldRecord f;
  f.in_use = get8(b, field::kFlag) == framework::kInUse;
  f.name = get_text(b, field::kName, field::kNameWidth);
  f.description = get_text(b, field::kDescription, field::kDescriptionWidth);
  f.type = get_text(b, field::kType, 2);
  f.width = get8(b, field::kWidth);
  f.decimals = get8(b, field::kDecimals);
  f.array = get_char(b, field::kArray);
  f.element = get8(b, field::kElement);
  f.right_justify = get_char(b, field::kRightJustify);
  f.fill = get_char(b, field::kFill);
  if (f.fill == '\0') f.fill = ' ';  // files written with a NUL fill read the same
  f.suffix = get_char(b, field::kSuffix);
  f.file = get_text(b, field::kFile, field::kFileWidth);
  f.layout_width = get8(b, field::kLayoutWidth);
  f.index_name = get_text(b, field::kIndexName, field::kIndexWidth);
  f.sequence = get16(b, field::kSequence);
  f.total = get_char(b, field::kTotal);
  f.total_element = get16(b, field::kTotalElement);
  return f;
}

std::string encode_field(const FieldRecord& f) {
  std::string b = blank_record();
  b[field::kFlag] = static_cast<char>(framework::kInUse);
  put_text(b, field::kName, f.name, field::kNameWidth);
  put_text(b, field::kDescription, f.description, field::kDescriptionWidth);
  put_text(b, field::kType, f.type, 2);
  b[field::kWidth] = static_cast<char>(f.width);
  b[field::kDecimals] = static_cast<char>(f.decimals);
  b[field::kArray] = f.array;
  b[field::kElement] = static_cast<char>(std::clamp(f.element, 0, field::kMaxElement));
  b[field::kRightJustify] = f.right_justify;
  b[field::kFill] = f.right_justify == 'Y' ? f.fill : ' ';
  b[field::kSuffix] = f.suffix;
  put_text(b, field::kFile, f.file, field::kFileWidth);
  b[field::kLayoutWidth] = static_cast<char>(f.layout_width);
  put_text(b, field::kIndexName, f.index_name, field::kIndexWidth);
  put16(b, field::kSequence, f.sequence);
  b[field::kTotal] = f.total;
  put16(b, field::kTotalElement, f.total_element);
  return b;
}

void read_report_record(framework::Program& p, Report& r) {
  const std::string b = get_record(p, kReportRecord, kReadLocation);
  const int last_line = get16(b, kLastLine), width = get16(b, kWidth), sequence = get16(b, kSequence),
            count = get16(b, kFieldCount);
  if (width < 1 || width > kMaxWidth || last_line < 0 || last_line > kLayoutLines || sequence < 0 ||
      count < 0 || count > kMaxFields)
    report_corruption(p);
  r.description = get_text(b, kDescription, kDescriptionWidth);
  r.system = get_text(b, kSystemName, kSystemNameWidth);
  r.system_description = get_text(b, kSystemDescription, kDescriptionWidth);
  r.last_line = last_line;
  r.width = width;
  r.sequence = sequence;
  r.field_count = count;
}

// Records 3-14 into a table; every used entry must lie on the layout and
// name a distinct field record in use, and their number must be the count.
std::array<Placement, kMaxFields + 1> read_placements(framework::Program& p, const Report& r,
                                                     const framework::AllocationHeader& h) {
  std::array<Placement, kMaxFields + 1> table{};
  for (int column = 1; column <= 3; ++column) {
    for (int block = 1; block <= kPlacementBlocks; ++block) {
      const std::string b = get_record(p, placement_record(column, block), kReadLocation);
      for (int m = 1; m <= kEntriesPerRecord; ++m) {
        const int value = get16(b, 2 * m - 1);
        Placement& entry = table[kEntriesPerRecord * (block - 1) + m];
        (column == 1 ? entry.line : column == 2 ? entry.column : entry.record) = value;
      }
    }
  }
  std::set<int> records;
  for (int k = 1; k <= kMaxFields; ++k) {
    Placement& entry = table[k];
    if (entry.line == 0) {
      entry = Placement{};
      continue;
    }
    if (entry.line < 1 || entry.line > kLayoutLines || entry.column < 1 || entry.column > r.width ||
        !field_record_inside(p, h, entry.record) || !records.insert(entry.record).second)
      report_corruption(p);
    if (get8(get_record(p, entry.record, kReadLocation), field::kFlag) != framework::kInUse)
      report_corruption(p);
  }
  if (static_cast<int>(records.size()) != r.field_count) report_corruption(p);
  return table;
}

}  // namespace

void report_corruption(framework::Program& p) {
  framework::show_message(p, std::string("CORRUPTION of header record on file ") + kFieldFileName, "");
  framework::fatal_stop(p);
}

std::string definition_file(const framework::Program& p, const std::string& name, const std::string& ext) {
  return p.config.definition_directory + name + ext;
}

void open_report_definition(framework::Program& p, const std::string& report) {
  const std::string name = definition_file(p, report, ".RD");
  const bool existed = platform::file_exists(name);
  p.files.close(kReportDefinitionFile);
  if (int error = p.files.open(kReportDefinitionFile, name, platform::FileMode::Random, kRecordLength))
    throw framework::RuntimeError{error, kOpenLocation};
  if (existed) return;
  framework::AllocationHeader h;
  h.free_head = framework::kNoFreeRecord;
  h.highest = kFirstFieldRecord - 1;
  h.in_use = kReservedRecords;
  h.maximum = kMaxRecords;
  std::string b = blank_record();
  framework::encode_header(h, b);
  put_record(p, kHeaderRecord, b, kOpenLocation);
}

void close_report_definition(framework::Program& p) {
  if (int error = p.files.close(kReportDefinitionFile)) throw framework::RuntimeError{error, kOpenLocation};
}

void read_report_definition(framework::Program& p, Report& r) {
  const framework::AllocationHeader h = read_header(p, kReadLocation);
  // Read into a copy, so that a corruption stop leaves the report as it was.
  Report read = r;
  read_report_record(p, read);
  read.placements = read_placements(p, read, h);
  r = std::move(read);
}

void write_report_definition(framework::Program& p, const Report& r) {
  std::string b = blank_record();
  put_text(b, kDescription, r.description, kDescriptionWidth);
  put_text(b, kSystemName, r.system, kSystemNameWidth);
  put_text(b, kSystemDescription, r.system_description, kDescriptionWidth);
  put16(b, kLastLine, r.last_line);
  put16(b, kWidth, r.width);
  put16(b, kSequence, r.sequence);
  put16(b, kFieldCount, r.field_count);
  put_record(p, kReportRecord, b, kWriteLocation);

  for (int column = 1; column <= 3; ++column) {
    for (int block = 1; block <= kPlacementBlocks; ++block) {
      std::string rec = blank_record();
      for (int m = 1; m <= kEntriesPerRecord; ++m) {
        const Placement& entry = r.placements[kEntriesPerRecord * (block - 1) + m];
        const int value = !entry.used() ? 0 : column == 1 ? entry.line : column == 2 ? entry.column : entry.record;
        put16(rec, 2 * m - 1, value);
      }
      put_record(p, placement_record(column, block), rec, kWriteLocation);
    }
  }
}

FieldRecord read_field_record(framework::Program& p, int record) {
  const framework::AllocationHeader h = read_header(p, kFieldReadLocation);
  if (!field_record_inside(p, h, record)) report_corruption(p);
  const FieldRecord f = decode_field(get_record(p, record, kFieldReadLocation));
  if (!f.in_use || !field_valid(f)) report_corruption(p);
  return f;
}

void write_field_record(framework::Program& p, int record, const FieldRecord& f) {
  if (record < kFirstFieldRecord || record > kMaxRecords) report_corruption(p);
  put_record(p, record, encode_field(f), kFieldWriteLocation);
}

int allocate_field_record(framework::Program& p) {
  return framework::allocate(p, kReportDefinitionFile, kFieldFileName);
}

void free_field_record(framework::Program& p, int record) {
  framework::release(p, kReportDefinitionFile, kFieldFileName, record);
}

}  // namespace painter
