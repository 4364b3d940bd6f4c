// The readers of a report: the report definition file ".RD" (allocation
// header, report record, placement table, field records) and the layout file
// ".RL", every value range-checked, and the codec of the ".RD" records.
#include "definitions/report_read.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/definition_file.h"
#include "definitions/field_types.h"
#include "definitions/report_format.h"
#include "framework/allocator.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"

namespace definitions {

namespace {

using bytes::get16;
using bytes::get8;
using bytes::get_char;
using bytes::get_text;
using bytes::put16;
using bytes::put_text;
namespace rr = report_record;

// Turns the 72-byte records of a definition file and the text lines of a layout file into a
// Report, and builds records back from memory. The record readers share one channel, which must be
// open before they run. The header is checked first because its highest record bounds the field
// records; the report record comes next, since the placements are checked against its width and
// field count. A failed record read throws a RuntimeError carrying one of these locations, while a
// value out of range ends in report_corruption.
constexpr double kOpenLocation = 2110, kReadLocation = 2120, kFieldReadLocation = 2140;
constexpr double kReadLayoutLocation = 2210;

// A record that comes back short is filled with NULs to 72 bytes, so its absent fields decode as
// zero or empty text.
std::string get_record(framework::Program& p, int record, double location) {
  std::string b;
  if (int error = p.files.get(kReportDefinitionFile, record, b))
    throw framework::RuntimeError{error, location};
  b.resize(kRecordLength, '\0');
  return b;
}

// A header a report definition file may have: records 2-14 always counted,
// the free head and the highest record inside the file's limits.
bool header_valid(const framework::AllocationHeader& h) {
  // Record 14 is the last fixed record, so highest is 14 even in a file that has no field records
  // yet.
  if (h.maximum > kMaxRecords || h.highest < kFirstFieldRecord - 1 || h.highest > h.maximum) return false;
  // The header itself is not counted, so records 2 to highest allow at most highest - 1 in use:
  // with highest 14 only 13 passes, with highest 20 anything from 13 to 19.
  if (h.in_use < kReservedRecords || h.in_use > h.highest - 1) return false;
  // A free head of 2-14 would offer the report record or the placement table for reuse.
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
  // Both upper limits are needed: highest is only what the header claims, and the file may hold
  // fewer records.
  return record >= kFirstFieldRecord && record <= h.highest &&
         record <= p.files.record_count(kReportDefinitionFile);
}

void read_report_record(framework::Program& p, Report& r) {
  const std::string b = get_record(p, kReportRecord, kReadLocation);
  // get16 sign-extends, so stored bytes FF FF arrive as -1; hence the tests below zero.
  const int last_line = get16(b, rr::kLastLine), width = get16(b, rr::kWidth),
            sequence = get16(b, rr::kSequence), count = get16(b, rr::kFieldCount);
  if (width < 1 || width > kMaxWidth || last_line < 0 || last_line > kLayoutLines || sequence < 0 ||
      count < 0 || count > kMaxFields)
    report_corruption(p);
  r.description = get_text(b, rr::kDescription, rr::kDescriptionWidth);
  // The system name becomes the name of the ".SY" the painter opens and adds
  // to; a report without a system names none.
  r.system = get_text(b, rr::kSystemName, rr::kSystemNameWidth);
  // The stored field has ten bytes but valid_name allows eight characters, so a name of nine or
  // ten stops here.
  if (!r.system.empty() && !valid_name(r.system)) report_corruption(p);
  r.system_description = get_text(b, rr::kSystemDescription, rr::kDescriptionWidth);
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
      // Column 1 comes from records 3-6, column 2 from 7-10 and column 3 from 11-14.
      const std::string b = get_record(p, placement_record(column, block), kReadLocation);
      for (int m = 1; m <= kEntriesPerRecord; ++m) {
        // Entries take two bytes each from byte 1 on: entry 1 is at bytes 1-2, entry 25 at 49-50.
        // Block 2 with m = 3 goes to table[28], and the three column passes each fill one member
        // of it.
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
    // The insert comes last so that only record numbers already in range enter the set; it yields
    // false when an earlier entry names the same record.
    if (entry.line < 1 || entry.line > kLayoutLines || entry.column < 1 || entry.column > r.width ||
        !field_record_inside(p, h, entry.record) || !records.insert(entry.record).second)
      report_corruption(p);
    if (get8(get_record(p, entry.record, kReadLocation), field::kFlag) != framework::kInUse)
      report_corruption(p);
  }
  // The records are distinct by now, so the size of the set is the number of used entries.
  if (static_cast<int>(records.size()) != r.field_count) report_corruption(p);
  return table;
}

}  // namespace

// The ".RD" (or a backup of it) at `file` and a layout file by its whole name.
static void open_definition_file(framework::Program& p, const std::string& file);
static void read_layout_file(framework::Program& p, Report& r, const std::string& name);

// Decodes without judging: out-of-range values pass through, and read_field_record runs
// field_valid on the result before handing it out.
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

// Text is cut or padded to its slot, so the record stays 72 bytes. The flag is written as in use
// whatever f.in_use holds.
std::string encode_field(const FieldRecord& f) {
  std::string b = blank_record();
  b[field::kFlag] = static_cast<char>(framework::kInUse);
  put_text(b, field::kName, f.name, field::kNameWidth);
  put_text(b, field::kDescription, f.description, field::kDescriptionWidth);
  put_text(b, field::kType, f.type, 2);
  b[field::kWidth] = static_cast<char>(f.width);
  b[field::kDecimals] = static_cast<char>(f.decimals);
  b[field::kArray] = f.array;
  // The element has a single byte: 300 is stored as 255, where a bare cast would wrap it to 44.
  b[field::kElement] = static_cast<char>(std::clamp(f.element, 0, field::kMaxElement));
  b[field::kRightJustify] = f.right_justify;
  // A fill character left over on a field that is not right-justified is stored as a blank.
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

bool field_valid(const FieldRecord& f) {
  if (!field_shape_valid(f.type, f.width, f.layout_width, f.decimals)) return false;
  if (!yes_no(f.array) || !yes_no(f.right_justify) || !yes_no(f.total)) return false;
  if (!known_suffix(f.suffix)) return false;
  // Both numbers are read as signed 16-bit values and can be negative. The element needs no test,
  // since get8 yields only 0-255.
  return f.total_element >= 0 && f.total_element <= field::kMaxTotalElement && f.sequence >= 0;
}

// Uses the offsets read_report_record reads. put16 keeps 16 bits, so the sequence must stay within
// 32767: 32768 would read back as -32768 and be refused as corruption.
std::string encode_report_record(const Report& r) {
  std::string b = blank_record();
  put_text(b, rr::kDescription, r.description, rr::kDescriptionWidth);
  put_text(b, rr::kSystemName, r.system, rr::kSystemNameWidth);
  put_text(b, rr::kSystemDescription, r.system_description, rr::kDescriptionWidth);
  put16(b, rr::kLastLine, r.last_line);
  put16(b, rr::kWidth, r.width);
  put16(b, rr::kSequence, r.sequence);
  put16(b, rr::kFieldCount, r.field_count);
  return b;
}

std::string encode_placement_record(const Report& r, int column, int block) {
  std::string rec = blank_record();
  for (int m = 1; m <= kEntriesPerRecord; ++m) {
    const Placement& entry = r.placements[kEntriesPerRecord * (block - 1) + m];
    // An unused entry becomes 0 in all three columns, so old column and record numbers do not
    // reach the file.
    const int value = !entry.used() ? 0
                      : column == 1 ? entry.line
                      : column == 2 ? entry.column
                                    : entry.record;
    put16(rec, 2 * m - 1, value);
  }
  return rec;
}

// Closing first releases a definition file still open on the channel; the result of that close is
// ignored and only the open can fail here.
void open_definition_file(framework::Program& p, const std::string& file) {
  p.files.close(kReportDefinitionFile);
  if (int error = p.files.open(kReportDefinitionFile, file, platform::FileMode::Random, kRecordLength))
    throw framework::RuntimeError{error, kOpenLocation};
}

void open_report_definition_file(framework::Program& p, const std::string& report) {
  open_definition_file(p, definition_file(p, report, ".RD"));
}

void close_report_definition(framework::Program& p) {
  if (int error = p.files.close(kReportDefinitionFile)) throw framework::RuntimeError{error, kOpenLocation};
}

// Needs the channel open on the definition file. The name and layout lines of r are kept, so after
// a change of width the lines have their old length until read_layout runs.
void read_report_definition(framework::Program& p, Report& r) {
  const framework::AllocationHeader h = read_header(p, kReadLocation);
  // Read into a copy, so that a corruption stop leaves the report as it was.
  Report read = r;
  read_report_record(p, read);
  read.placements = read_placements(p, read, h);
  r = std::move(read);
}

// The header is read again on each call, so the range check follows records added since the report
// was read.
FieldRecord read_field_record(framework::Program& p, int record) {
  const framework::AllocationHeader h = read_header(p, kFieldReadLocation);
  if (!field_record_inside(p, h, record)) report_corruption(p);
  const FieldRecord f = decode_field(get_record(p, record, kFieldReadLocation));
  if (!f.in_use || !field_valid(f)) report_corruption(p);
  return f;
}

bool layout_valid(const Report& r) {
  return r.width >= 1 && r.width <= kMaxWidth && r.last_line >= 0 && r.last_line <= kLayoutLines;
}

void read_layout(framework::Program& p, Report& r) {
  read_layout_file(p, r, definition_file(p, r.name, ".RL"));
}

void read_layout_file(framework::Program& p, Report& r, const std::string& name) {
  // The counts are cast to size_t below, where a negative one would turn into a huge limit.
  if (!layout_valid(r)) report_corruption(p);
  int error = 0;
  // Only the lines the report record counts, each only as wide as the
  // report: nothing past them is read, however large the file.
  const std::optional<std::vector<std::string>> head = platform::read_text_head(
      name, static_cast<std::size_t>(r.last_line), static_cast<std::size_t>(r.width), &error);
  // This call must not return, because head is dereferenced right after it.
  if (!head) framework::raise_file_error(error, name, kReadLayoutLocation);
  const std::vector<std::string>& lines = *head;
  if (static_cast<int>(lines.size()) < r.last_line) r.last_line = static_cast<int>(lines.size());
  for (int n = 1; n <= kLayoutLines; ++n)
    r.lines[n] = n <= r.last_line ? fitted_line(lines[n - 1], r.width) : std::string(r.width, ' ');
}

Report read_report(framework::Program& p, const std::string& name) {
  return read_report(p, name, ".RD", ".RL");
}

// The extensions are independent so that read_saved_report can pair an ".RD" already put back with
// a ".brl" still waiting. The layout is read last because it needs the width and line count from
// the definition.
Report read_report(framework::Program& p, const std::string& name, const std::string& definition_ext,
                   const std::string& layout_ext) {
  Report r;
  r.name = name;
  open_definition_file(p, definition_file(p, name, definition_ext));
  read_report_definition(p, r);
  close_report_definition(p);
  read_layout_file(p, r, definition_file(p, name, layout_ext));
  return r;
}

}  // namespace definitions
