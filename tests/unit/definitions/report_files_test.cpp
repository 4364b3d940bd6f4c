// The painter's report files byte for byte: a new ".RD" header, the report
// record, the placement table and its save order, field records, the ".RL"
// with its last-line count, the free chain, the ".SY" field entries and
// their search, the reserved words, the range checks that end in the
// corruption stop, a failed layout write and the backups.
#include "painter/report_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "definitions/definition_file.h"
#include "framework/allocator.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "platform/dos_files.h"
#include "platform/file_faults.h"
#include "programs/veskar.h"
#include "tests/support/child_check.h"
#include "tests/support/field_record_bytes.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"
#include "tools/key_dump.h"

namespace {

namespace fs = std::filesystem;
using framework::ProgramEnd;
using framework::RuntimeError;
using painter::FieldRecord;
using painter::Placement;
using painter::Report;
using painter::SystemField;
using testing_support::FieldRecordBytes;

// Matched as a part of a noted row, so the program may show more text around it.
const std::string kCorruption = "CORRUPTION of header record on file FIELD DEFINITIONS";
// The length in bytes of one ".RD" record. Records are numbered from 1, so record n starts at byte
// (n - 1) * 72.
constexpr int kRecord = 72;

// Takes ints so that bytes above 127, such as 0xFF, can be written without a cast at the call; the
// loop narrows each one to a char.
std::string bytes_of(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}
std::string nul(std::size_t n) { return std::string(n, '\0'); }
// Pads with NULs to the fixed width of a file field. The text must not be longer than the width,
// since the unsigned subtraction would wrap to a huge count.
std::string text(const std::string& t, std::size_t width) { return t + nul(width - t.size()); }
// Two bytes, low byte first: 300 is 0x012C and gives 2C 01, and -1 gives FF FF.
std::string int16(int v) { return bytes_of({v & 0xff, (v >> 8) & 0xff}); }

// A row of blanks gives an empty string, which note() takes as nothing shown. The early return is
// needed because the substr below would otherwise start at npos and throw.
std::string trimmed(const std::string& row) {
  auto first = row.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// Notes what rows 24 and 25 show whenever the program waits or reads a key,
// so that a message can be checked after the next prompt replaced it.
struct Rows {
  const platform::Video& video;
  std::vector<std::string> seen;
  // Compares with the last noted text only. While both rows hold a message, each differs from the
  // other and both are noted again at the next call; this does no harm, as showed() looks for a
  // text anywhere in the list.
  void note() {
    for (int r : {24, 25}) {
      std::string t = trimmed(video.row_text(r));
      if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
    }
  }
  bool showed(const std::string& t) const {
    return std::any_of(seen.begin(), seen.end(),
                       [&](const std::string& s) { return s.find(t) != std::string::npos; });
  }
};

// Forwards to the test machine's clock and takes note of the rows on the way into a wait. A
// message that the program shows, waits on and then overwrites would otherwise be gone by the time
// the test looks at the screen.
class NotingClock : public platform::Clock {
 public:
  NotingClock(platform::Clock& inner, Rows& rows) : inner_(inner), rows_(rows) {}
  double time_of_day() override { return inner_.time_of_day(); }
  double monotonic() override { return inner_.monotonic(); }
  int year() override { return inner_.year(); }
  int month() override { return inner_.month(); }
  int day() override { return inner_.day(); }
  void wait(double s) override {
    // Noted before the wait, while the message that the program is pausing on is still in place.
    rows_.note();
    inner_.wait(s);
  }

 private:
  platform::Clock& inner_;
  Rows& rows_;
};

using NotingKeyboard = testing_support::NotingKeyboard<Rows>;

// VESKAR started in a temporary folder with the installation files; the
// definition directory is the folder DEF.
class ReportFilesTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the temporary folder and the machine already
  // exist here. The file names are relative and depend on that folder being the current one. The
  // installation files are copied in before start_up is called.
  ReportFilesTest() {
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01"})
      fs::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
    fs::create_directory("DEF");
    framework::start_up(p, programs::veskar_traits());
    // Set after start_up, so that this value is the one in force during the test. The painter then
    // reaches its files as DEF\REP.RD, while the helpers below open the same files as DEF/REP.RD.
    p.config.definition_directory = "DEF\\";
  }

  // Returns the raw bytes, with CR LF untouched. A file that cannot be opened gives an empty
  // string rather than a failure, so a comparison with an empty text does not prove that the file
  // exists.
  static std::string file(const std::string& name) {
    std::ifstream in("DEF/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Replaces the whole file. The stream is a temporary, so the file is flushed and closed before
  // the next statement opens it.
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream("DEF/" + name, std::ios::binary) << bytes;
  }
  // Takes the record number as the file format counts it, from 1. A start beyond the end of the
  // string makes substr throw; a file that ends inside the record gives a shorter string.
  static std::string record(const std::string& rd, int n) { return rd.substr((n - 1) * kRecord, kRecord); }

  // A ".RD" of `records` records: header, then the given records.
  static void write_rd(const std::string& name, framework::AllocationHeader h, int records,
                       const std::vector<std::pair<int, std::string>>& set) {
    // One element more than needed, so that the index is the record number; element 0 is not
    // written. The header values and the length of the file are set separately, which lets a test
    // write a header that claims 20 records over a file of 15.
    std::vector<std::string> recs(records + 1, nul(kRecord));
    framework::encode_header(h, recs[1]);
    // Lays the bytes over the start of the record and leaves the NULs after them, so callers may
    // give just the part they need. The number must not be above `records`, the last element there
    // is.
    for (auto& [n, b] : set) recs[n].replace(0, b.size(), b);
    std::string all;
    for (int n = 1; n <= records; ++n) all += recs[n];
    write(name, all);
  }

  // A keyed file in DEF from dump lines.
  void make_keyed(const std::string& name, int key_length, const std::string& dump) {
    // A failed ASSERT in a helper returns from the helper and not from the test that called it;
    // the test then goes on without its file, and the message in `err` is the one to read first.
    std::ostringstream err;
    ASSERT_EQ(tools::create_keyed_file(tm.engine, "DEF/" + name, key_length, 'U', err), 0) << err.str();
    ASSERT_EQ(tools::load_dump(tm.engine, "DEF/" + name, dump, err), 0) << err.str();
  }

  // Expects `call` to show the corruption text and end in the fatal stop.
  void expect_corruption(const std::function<void()>& call) {
    rows.seen.clear();
    tm.keyboard.type("{Wait 1}E{Enter}");
    EXPECT_THROW(call(), ProgramEnd);
    EXPECT_TRUE(rows.showed(kCorruption));
    EXPECT_TRUE(rows.showed("Press E to end program"));
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  // The order of these members matters: rows refers to the video of tm, clock and keyboard refer
  // to rows, machine refers to both, and p refers to machine. Members are initialised in the order
  // they are declared, so moving one up would use another that is not built yet.
  Rows rows{tm.video, {}};
  NotingClock clock{tm.clock, rows};
  NotingKeyboard keyboard{tm.keyboard, rows};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

// A field record with the values the range checks look at; the rest empty.
std::string short_field(const std::string& type, int width, int decimals, char suffix, int layout_width,
                        char total = 'N', int total_element = 0) {
  return FieldRecordBytes{.name = "A",
                          .type = type,
                          .width = width,
                          .decimals = decimals,
                          .suffix = suffix,
                          .file = "F",
                          .layout_width = layout_width,
                          .sequence = 1,
                          .total = total,
                          .total_element = total_element}
      .record();
}

// --- The report definition file ---------------------------------------------

TEST_F(ReportFilesTest, ANewReportDefinitionGetsTheHeaderOfANewFile) {
  // Opening a name that has no file creates it, and closing leaves a file of one record, the
  // header; the report record and the table are not there yet.
  painter::open_report_definition(p, "NEWREP");
  painter::close_report_definition(p);
  const std::string rd = file("NEWREP.RD");
  ASSERT_EQ(rd.size(), 72u);
  // Four 16-bit numbers, low byte first: -1 for an empty free chain, 14 as the highest record, 13
  // as the count in use, and 999. The count is one below the highest because the header record is
  // not counted.
  EXPECT_EQ(rd.substr(0, 8), bytes_of({0xFF, 0xFF, 0x0E, 0x00, 0x0D, 0x00, 0xE7, 0x03}));
  EXPECT_EQ(rd.substr(8), nul(64));

  // An existing file is opened as it is.
  write_rd("OLD.RD", {-1, 16, 15, 999}, 16, {});
  const std::string before = file("OLD.RD");
  painter::open_report_definition(p, "OLD");
  painter::close_report_definition(p);
  EXPECT_EQ(file("OLD.RD"), before);
}

TEST_F(ReportFilesTest, ReportRecordAndPlacementTableBytes) {
  painter::open_report_definition(p, "REP");
  FieldRecord f;
  f.name = "A";
  f.type = "AN";
  f.width = f.layout_width = 1;
  for (int n = 15; n <= 17; ++n) {
    // Records 1 to 14 are taken by the header, the report record and the twelve records of the
    // placement table (three columns of 100 entries, 25 to a record). The first field record is
    // therefore 15.
    ASSERT_EQ(painter::allocate_field_record(p), n);
    painter::write_field_record(p, n, f);
  }
  Report r;
  r.description = "Customer list";
  r.system = "DEMO";
  r.system_description = "Demo Sales and Stock";
  r.last_line = 6;
  r.width = 254;
  r.sequence = 300;
  r.field_count = 3;
  // The entries are chosen at the borders of the table's records: 1 is the first of the first
  // block of 25, 26 the first of the second, and 100 the last of the fourth. A slip of one in the
  // block or the offset would move at least one of them.
  r.placements[1] = {4, 2, 15};
  r.placements[26] = {7, 254, 16};
  r.placements[100] = {100, 1, 17};
  painter::write_report_definition(p, r);
  painter::close_report_definition(p);

  const std::string rd = file("REP.RD");
  // The parts add up to a full record: 1 + 25 + 10 + 25 + 4 * 2 + 3 = 72. The sequence 300 needs
  // its high byte, so an exchange of the two bytes would show.
  EXPECT_EQ(record(rd, 2), nul(1) + text("Customer list", 25) + text("DEMO", 10) +
                               text("Demo Sales and Stock", 25) + int16(6) + int16(254) + int16(300) +
                               int16(3) + nul(3));
  // Entry k = 25(b-1)+m of column c is in record 4c+b-2 at offset 2m-1.
  struct Cell {
    int record, offset, value;
  };
  // Column 1 holds the lines, 2 the columns and 3 the record numbers. Entry 100 has b = 4 and m =
  // 25, so its three values are in records 6, 10 and 14 at offset 49. Entry 26 has b = 2 and m =
  // 1, which gives records 4, 8 and 12 at offset 1.
  const std::vector<Cell> cells = {{3, 1, 4},    {7, 1, 2},   {11, 1, 15},    // entry 1
                                   {4, 1, 7},    {8, 1, 254}, {12, 1, 16},    // entry 26
                                   {6, 49, 100}, {10, 49, 1}, {14, 49, 17}};  // entry 100
  // Goes through the twelve table records whole, so that a value written outside the nine cells
  // fails the test as well.
  for (int n = 3; n <= 14; ++n) {
    std::string expected = nul(kRecord);
    for (const Cell& c : cells)
      if (c.record == n) expected.replace(c.offset, 2, int16(c.value));
    EXPECT_EQ(record(rd, n), expected) << "record " << n;
  }

  // Read back into a report that held other values.
  painter::open_report_definition(p, "REP");
  Report back;
  // Entry 2 is unused in the file. The loop below expects zeros there, so the reading must
  // overwrite unused entries too and not just fill in the used ones.
  back.placements[2] = {9, 9, 99};
  painter::read_report_definition(p, back);
  EXPECT_EQ(back.description, "Customer list");
  EXPECT_EQ(back.system, "DEMO");
  EXPECT_EQ(back.system_description, "Demo Sales and Stock");
  EXPECT_EQ(back.last_line, 6);
  EXPECT_EQ(back.width, 254);
  EXPECT_EQ(back.sequence, 300);
  EXPECT_EQ(back.field_count, 3);
  for (int k = 1; k <= painter::kMaxFields; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(back.placements[k].line, r.placements[k].line);
    EXPECT_EQ(back.placements[k].column, r.placements[k].column);
    EXPECT_EQ(back.placements[k].record, r.placements[k].record);
  }
}

TEST_F(ReportFilesTest, ReadsTheDemoReport) {
  fs::copy_file(std::string(QUORVA_SOURCE_DIR) + "/demo/CUSTLIST.RD", "DEF/CUSTLIST.RD");
  fs::copy_file(std::string(QUORVA_SOURCE_DIR) + "/demo/CUSTLIST.RL", "DEF/CUSTLIST.RL");
  Report r;
  // The definition file holds no layout; read_layout finds the ".RL" by this name.
  r.name = "CUSTLIST";
  painter::open_report_definition(p, "CUSTLIST");
  painter::read_report_definition(p, r);
  // Must come after the report record is read, since the layout is fitted to the width and the
  // line count that record holds.
  painter::read_layout(p, r);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(r.last_line, 6);
  EXPECT_EQ(r.system, "DEMO");
  // Four fields on the loop line, the report total in the total section.
  std::vector<std::pair<int, std::string>> fields;
  // The entries are visited in table order, so the list below also shows that the demo's table is
  // stored by line and then by column.
  for (int k = 1; k <= painter::kMaxFields; ++k) {
    if (!r.placements[k].used()) continue;
    fields.emplace_back(r.placements[k].line, painter::read_field_record(p, r.placements[k].record).name);
  }
  EXPECT_EQ(fields, (std::vector<std::pair<int, std::string>>{
                        {4, "CUSTNO"}, {4, "NAME"}, {4, "OPENED"}, {4, "BALANCE"}, {6, "REPTOT"}}));
  EXPECT_EQ(r.lines[1].substr(1, 6), "HEADER");
  EXPECT_EQ(r.lines[7], std::string(80, ' '));
}

TEST_F(ReportFilesTest, FieldRecordBytes) {
  painter::open_report_definition(p, "REP");
  struct Case {
    const char* what;
    FieldRecord f;
    std::string expected;
  };
  // The plain case: a totalled number with two decimals, a blank fill and no index name.
  const FieldRecord balance{.name = "BALANCE",
                            .description = "Account balance",
                            .type = "NU",
                            .width = 10,
                            .decimals = 2,
                            .fill = ' ',
                            .suffix = '#',
                            .file = "CUSTOMER",
                            .layout_width = 10,
                            .index_name = "",
                            .sequence = 4,
                            .total = 'Y',
                            .total_element = 3};
  // The element is 0 because the array is reached by its index name; the sequence 1000 needs both
  // bytes of its number.
  const FieldRecord binloc{.name = "BINLOC",
                           .description = "Bin location",
                           .type = "CA",
                           .width = 4,
                           .array = 'Y',
                           .element = 0,
                           .right_justify = 'Y',
                           .fill = '*',
                           .file = "PRODUCT",
                           .layout_width = 4,
                           .index_name = "BINNO",
                           .sequence = 1000};
  // The same field reached by a fixed element in place of an index name.
  FieldRecord big = binloc;
  big.index_name.clear();
  big.element = 999;  // the prompt allows it; the byte holds 255 at most
  const std::vector<Case> cases = {
      {"NU totalled", balance,
       FieldRecordBytes{.name = "BALANCE",
                        .description = "Account balance",
                        .type = "NU",
                        .width = 10,
                        .decimals = 2,
                        .suffix = '#',
                        .file = "CUSTOMER",
                        .layout_width = 10,
                        .sequence = 4,
                        .total = 'Y',
                        .total_element = 3}
           .record()},
      {"array by index name, right-justified", binloc,
       FieldRecordBytes{.name = "BINLOC",
                        .description = "Bin location",
                        .type = "CA",
                        .width = 4,
                        .array = 'Y',
                        .right_justify = 'Y',
                        .fill = '*',
                        .file = "PRODUCT",
                        .layout_width = 4,
                        .index_name = "BINNO",
                        .sequence = 1000}
           .record()},
      {"element above 255", big,
       FieldRecordBytes{.name = "BINLOC",
                        .description = "Bin location",
                        .type = "CA",
                        .width = 4,
                        .array = 'Y',
                        .element = 255,
                        .right_justify = 'Y',
                        .fill = '*',
                        .file = "PRODUCT",
                        .layout_width = 4,
                        .sequence = 1000}
           .record()},
  };
  // The cases share one file, so their records are 15, 16 and 17, and the later ones also show
  // that a neighbouring record does not disturb them. The expected bytes are built by a separate
  // helper, so an error made alike in writing and reading does not cancel out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int n = painter::allocate_field_record(p);
    painter::write_field_record(p, n, c.f);
    // Closed before the bytes are compared, so that the file on disk is complete, then opened
    // again for the read through the painter.
    painter::close_report_definition(p);
    EXPECT_EQ(record(file("REP.RD"), n), c.expected);
    painter::open_report_definition(p, "REP");
    FieldRecord back = painter::read_field_record(p, n);
    EXPECT_EQ(back.name, c.f.name);
    EXPECT_EQ(back.description, c.f.description);
    EXPECT_EQ(back.file, c.f.file);
    EXPECT_EQ(back.index_name, c.f.index_name);
    EXPECT_EQ(back.width, c.f.width);
    EXPECT_EQ(back.decimals, c.f.decimals);
    EXPECT_EQ(back.fill, c.f.fill);
    EXPECT_EQ(back.sequence, c.f.sequence);
    // The element is not compared on the way back: 999 was stored as 255 and cannot return as it
    // was typed.
    EXPECT_EQ(back.total_element, c.f.total_element);
  }
}

TEST_F(ReportFilesTest, AFieldRecordWithANulFillReadsAsABlank) {
  // The record is written directly, since the test needs a NUL in the fill's place whatever
  // write_field_record would put there.
  write_rd("REP.RD", {-1, 15, 14, 999}, 15,
           {{15, FieldRecordBytes{.name = "CODE",
                                  .description = "Code",
                                  .type = "AN",
                                  .width = 3,
                                  .fill = '\0',
                                  .file = "TMPFLD",
                                  .layout_width = 3,
                                  .sequence = 1}
                     .record()}});
  painter::open_report_definition(p, "REP");
  EXPECT_EQ(painter::read_field_record(p, 15).fill, ' ');
}

TEST_F(ReportFilesTest, TheRecordFreedLastIsReusedFirst) {
  painter::open_report_definition(p, "REP");
  FieldRecord f;
  f.name = "A";
  f.type = "AN";
  f.width = f.layout_width = 1;
  EXPECT_EQ(painter::allocate_field_record(p), 15);
  painter::write_field_record(p, 15, f);
  EXPECT_EQ(painter::allocate_field_record(p), 16);
  painter::write_field_record(p, 16, f);
  painter::free_field_record(p, 16);
  painter::close_report_definition(p);
  const std::string rd = file("REP.RD");
  // The header now has 16 as the head of the free chain, 16 still as the highest record, and 14 in
  // use: 16 less the header record and the one freed. Freeing does not shorten the file.
  EXPECT_EQ(rd.substr(0, 8), bytes_of({0x10, 0x00, 0x10, 0x00, 0x0E, 0x00, 0xE7, 0x03}));
  EXPECT_EQ(record(rd, 16)[0], '\0');                              // free
  EXPECT_EQ(record(rd, 16).substr(2, 2), bytes_of({0xFF, 0xFF}));  // end of the chain
  // The chain must survive a close, so the file is opened again before the allocation. Without the
  // chain the next record would be 17.
  painter::open_report_definition(p, "REP");
  EXPECT_EQ(painter::allocate_field_record(p), 16);
}

// --- Save order, last-line count and the layout file -----------------------

TEST_F(ReportFilesTest, SortMovesUsedEntriesOnlyAndCarriesAllThreeColumns) {
  Report r;
  r.placements[1] = {6, 1, 15};
  r.placements[3] = {4, 10, 16};
  r.placements[4] = {4, 1, 17};
  r.placements[7] = {2, 50, 18};
  r.placements[9] = {2, 5, 19};
  painter::sort_placements(r);
  struct Want {
    int k, line, column, record;
  };
  for (const Want& w :
       {Want{1, 2, 5, 19}, Want{2, 0, 0, 0}, Want{3, 2, 50, 18}, Want{4, 4, 1, 17}, Want{5, 0, 0, 0},
        Want{6, 0, 0, 0}, Want{7, 4, 10, 16}, Want{8, 0, 0, 0}, Want{9, 6, 1, 15}, Want{10, 0, 0, 0}}) {
    SCOPED_TRACE(w.k);
    EXPECT_EQ(r.placements[w.k].line, w.line);
    EXPECT_EQ(r.placements[w.k].column, w.column);
    EXPECT_EQ(r.placements[w.k].record, w.record);
  }
}

TEST_F(ReportFilesTest, SaveStoresTheLayoutUpToTheLastNonBlankLine) {
  struct Case {
    const char* what;
    int count_before;
    std::vector<std::pair<int, std::string>> text;
    int count;
  };
  const std::vector<Case> cases = {
      {"text only on line 1", 1, {{1, "@HEADER"}}, 1},
      {"all blank", 3, {}, 0},
      {"a line beyond the count", 2, {{1, "@HEADER"}, {100, "END"}}, 100},
      {"blank lines after the text", 40, {{1, "A"}, {3, "B"}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painter::open_report_definition(p, "REP");
    Report r;
    r.name = "REP";
    r.width = 10;
    // Called after the width is set, because the blank lines are made to that width: ten
    // characters here, which is why "@HEADER" is stored with three blanks after it.
    r.clear_layout();
    r.last_line = c.count_before;
    for (auto& [n, t] : c.text) r.lines[n].replace(0, t.size(), t);
    painter::save_report_files(p, r);
    painter::close_report_definition(p);
    EXPECT_EQ(r.last_line, c.count);
    // The last line is at offset 61 of the report record and the width at 63, so four bytes cover
    // both.
    EXPECT_EQ(record(file("REP.RD"), 2).substr(61, 4), int16(c.count) + int16(10));
    std::string expected;
    for (int n = 1; n <= c.count; ++n) expected += r.lines[n] + "\r\n";
    EXPECT_EQ(file("REP.RL"), expected);
    // Written out by hand for one case, since the expected text above is built from the report's
    // own lines and would follow a wrong width.
    if (c.count == 1) {
      EXPECT_EQ(file("REP.RL"), "@HEADER   \r\n");
    }
    // Removes the definition so that the next case starts again from a new file.
    fs::remove("DEF/REP.RD");
  }
}

TEST_F(ReportFilesTest, SaveWritesTheSortedTableAndTheFieldsPlaced) {
  painter::open_report_definition(p, "REP");
  FieldRecord f;
  f.name = "A";
  f.type = "AN";
  f.width = f.layout_width = 1;
  for (int n = 15; n <= 16; ++n) {
    // The numbers returned are not checked here; n relies on a new file handing out 15 and then
    // 16.
    painter::allocate_field_record(p);
    painter::write_field_record(p, n, f);
  }
  Report r;
  r.name = "REP";
  r.placements[1] = {6, 1, 15};
  r.placements[3] = {4, 10, 16};
  r.field_count = 2;
  painter::save_report_files(p, r);
  painter::close_report_definition(p);
  const std::string rd = file("REP.RD");
  // After the sort entry 1 is (4, 10, 16) and entry 3 is (6, 1, 15). Records 3, 7 and 11 hold the
  // first 25 lines, columns and record numbers, so the six bytes from offset 1 are entries 1, 2
  // and 3, with 0 for the empty one between them.
  EXPECT_EQ(record(rd, 3).substr(1, 6), int16(4) + int16(0) + int16(6));
  EXPECT_EQ(record(rd, 7).substr(1, 6), int16(10) + int16(0) + int16(1));
  EXPECT_EQ(record(rd, 11).substr(1, 6), int16(16) + int16(0) + int16(15));
  // The number of fields is at offset 67, after the last line, the width and the sequence.
  EXPECT_EQ(record(rd, 2).substr(67, 2), int16(2));
}

TEST_F(ReportFilesTest, ReadingTheLayoutFitsItToTheRecordedCountAndWidth) {
  const std::string long_line(90, 'L');
  write("REP.RL", "@HEADER\r\n" + long_line + "\r\nABC\r\nlast\r\n");
  Report r;
  r.name = "REP";
  r.width = 80;
  // The count is lowered to the lines found, and lines are cut or padded to the width: the one of
  // 90 characters keeps 80.
  r.last_line = 6;  // the file holds only 4
  painter::read_layout(p, r);
  EXPECT_EQ(r.last_line, 4);
  EXPECT_EQ(r.lines[1], "@HEADER" + std::string(73, ' '));
  EXPECT_EQ(r.lines[2], std::string(80, 'L'));
  EXPECT_EQ(r.lines[3], "ABC" + std::string(77, ' '));
  EXPECT_EQ(r.lines[4], "last" + std::string(76, ' '));
  // The lines after the end of the file must be blanks of full width up to the last layout line,
  // not empty strings.
  for (int n = 5; n <= painter::kLayoutLines; ++n) EXPECT_EQ(r.lines[n], std::string(80, ' ')) << n;

  r.last_line = 2;  // lines past the count are not taken
  painter::read_layout(p, r);
  EXPECT_EQ(r.last_line, 2);
  EXPECT_EQ(r.lines[3], std::string(80, ' '));
}

// A layout file of 3 GB (100 lines of a report, then a sparse tail with no
// line end) is read no further than the report's lines, within a memory
// limit a whole read would break.
TEST_F(ReportFilesTest, AHugeLayoutFileIsReadOnlyAsFarAsTheReport) {
  std::string text;
  // 150 lines against a count of 100, so the reading must stop inside the written part. The lines
  // are longer than 254 characters, so the cut to the width is covered too.
  for (int n = 1; n <= 150; ++n) text += "LINE" + std::to_string(n) + std::string(300, 'x') + "\r\n";
  write("REP.RL", text);
  // Extends the file to 3 GB without writing the bytes; what is added reads as NULs and holds no
  // line end.
  fs::resize_file("DEF/REP.RL", 3ull << 30);
  // The limit is 256 MB, far below the 3 GB of the file. The callback reports by the text it
  // returns, where an empty one means success; no value at all means that the limit could not be
  // set, and the test is skipped.
  std::optional<std::string> failure = testing_support::run_with_memory_limit(256u << 20, [&] {
    Report r;
    r.name = "REP";
    r.width = 254;
    r.last_line = 100;
    painter::read_layout(p, r);
    std::string said;
    if (r.last_line != 100) said += "last line " + std::to_string(r.last_line) + "\n";
    if (r.lines[100] != ("LINE100" + std::string(300, 'x')).substr(0, 254))
      said += "line 100 is not the file's\n";
    return said;
  });
  if (!failure) GTEST_SKIP() << "no memory limit can be set here";
  EXPECT_EQ(*failure, "");
}

// A layout that cannot be read is the run-time error of its host error.
TEST_F(ReportFilesTest, ALayoutThatCannotBeReadIsTheRunTimeErrorOfItsCause) {
  struct Case {
    const char* label;
    int open_error;  // 0: the file is missing
    int number;
  } cases[] = {
      {"missing", 0, framework::kFileNotFound},
      {"permission denied", EACCES, framework::kPermissionDenied},
      {"device error", EIO, 57},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so its lifetime is one case and it is in place before a fault is
    // armed.
    platform::FileFaultScope faults;
    if (c.open_error) {
      write("REP.RL", "line\r\n");
      platform::FileFault f;
      // The fault strikes the open and is limited to paths with REP.RL in them, so other files can
      // still be opened.
      f.call = platform::FileCall::Open;
      f.error = c.open_error;
      f.path_contains = "REP.RL";
      platform::arm_file_fault(f);
    } else {
      fs::remove("DEF/REP.RL");
    }
    Report r;
    r.name = "REP";
    r.last_line = 1;
    // A try block instead of EXPECT_THROW, because the number carried by the error has to be
    // compared, and that number is what tells the three causes apart.
    try {
      painter::read_layout(p, r);
      ADD_FAILURE() << c.label << ": no run-time error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number, c.number) << c.label;
    }
  }
}

TEST_F(ReportFilesTest, AFailedLayoutWriteRaisesARunTimeErrorAndChangesNothing) {
  painter::open_report_definition(p, "REP");
  Report r;
  r.name = "REP";
  r.description = "Old";
  painter::write_report_definition(p, r);
  // The folder is given a file so that it is not empty: an empty folder could be removed or
  // replaced without a trace, while this one must still be there with its content after the save
  // has failed.
  fs::create_directory("DEF/REP.RL");  // the layout's name is taken by a folder
  write("REP.RL/KEEP", "kept");
  const std::string rd_before = file("REP.RD");
  r.description = "New";
  r.lines[1].replace(0, 4, "TEXT");
  try {
    painter::save_report_files(p, r);
    ADD_FAILURE() << "no run-time error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number, framework::kPathFileAccessError);
  }
  painter::close_report_definition(p);
  // The report has "New" as its description by now, but the file must still say "Old". The
  // definition must not be ahead of a layout that was not written, so save_report_files may leave
  // no change in it when the layout fails.
  EXPECT_EQ(file("REP.RD"), rd_before);
  EXPECT_TRUE(fs::is_directory("DEF/REP.RL"));
  EXPECT_EQ(file("REP.RL/KEEP"), "kept");
  // The two entries are REP.RD and the folder REP.RL. A temporary file left behind by the save
  // would be a third.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator("DEF"), {}).size(), 2u);  // no temporary left
}

TEST_F(ReportFilesTest, TheLayoutReplacesTheOldOneWhole) {
  // The old text is much longer than the new one, so writing over it in place would leave its tail
  // behind the new line.
  write("REP.RL", "old layout that is longer than the new one\r\nline 2\r\nline 3\r\n");
  painter::open_report_definition(p, "REP");
  Report r;
  r.name = "REP";
  r.width = 3;
  r.clear_layout();
  r.lines[1] = "NEW";
  painter::save_report_files(p, r);
  EXPECT_EQ(file("REP.RL"), "NEW\r\n");
}

// --- Range checks --------------------------------------------------------

TEST_F(ReportFilesTest, BadValuesInTheDefinitionFileEndInTheCorruptionStop) {
  const std::string in_use =
      FieldRecordBytes{
          .name = "A", .type = "AN", .width = 1, .file = "TMPFLD", .layout_width = 1, .sequence = 1}
          .record();
  // The first byte 0 marks a record as free, and the number at offset 2 is the next free record,
  // here -1 for the end of the chain.
  const std::string free_record = bytes_of({0, 0, 0xFF, 0xFF});
  // Record 2 of a report 80 wide with `count` fields; placement entry 1 as given.
  auto report_record = [](int width, int count) {
    return nul(61) + int16(1) + int16(width) + int16(1) + int16(count);
  };
  // Entry 1 is the first cell of records 3, 7 and 11, at offset 1 in all three.
  auto entry1 = [](int line, int column, int rec) {
    return std::vector<std::pair<int, std::string>>{
        {3, nul(1) + int16(line)}, {7, nul(1) + int16(column)}, {11, nul(1) + int16(rec)}};
  };
  struct Case {
    const char* what;
    framework::AllocationHeader header;
    int records;
    std::vector<std::pair<int, std::string>> set;
  };
  auto with = [](std::vector<std::pair<int, std::string>> a, std::vector<std::pair<int, std::string>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Each case starts from the good file written after the loop and spoils one thing. In "a free
  // record" the header agrees with the free chain, so the fault is the placement that points to
  // it. In the last case the header allows record 20, but the file ends at 15, so a check against
  // the header alone would not find it.
  const std::vector<Case> cases = {
      {"highest below 14",
       {-1, 5, 4, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 15))},
      {"free head in the reserved records",
       {3, 15, 14, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 15))},
      {"count above the records",
       {-1, 15, 40, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 15))},
      {"width 0", {-1, 15, 14, 999}, 15, with({{2, report_record(0, 1)}, {15, in_use}}, entry1(1, 1, 15))},
      {"width 300",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(300, 1)}, {15, in_use}}, entry1(1, 1, 15))},
      {"field count 101",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(80, 101)}, {15, in_use}}, entry1(1, 1, 15))},
      {"field count not the entries used",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(80, 2)}, {15, in_use}}, entry1(1, 1, 15))},
      {"line 101",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(101, 1, 15))},
      {"column past the width",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 81, 15))},
      {"record in the table records",
       {-1, 15, 14, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 7))},
      {"a free record",
       {15, 15, 13, 999},
       15,
       with({{2, report_record(80, 1)}, {15, free_record}}, entry1(1, 1, 15))},
      {"a record past the end of the file",
       {-1, 20, 19, 999},
       15,
       with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 20))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_rd("BAD.RD", c.header, c.records, c.set);
    const std::string before = file("BAD.RD");
    // Outside the expected stop: opening must get through even with a spoiled header, and the stop
    // must come from reading the report.
    painter::open_report_definition(p, "BAD");
    Report r;
    expect_corruption([&] { painter::read_report_definition(p, r); });
    // The stop left by an exception with the definition still open; it is closed here so that the
    // next case can write the file anew.
    p.files.close_all();
    EXPECT_EQ(file("BAD.RD"), before);
    // The values must be checked before they are put into the report, since a caller that still
    // holds it would otherwise have half of a damaged one.
    EXPECT_EQ(r.width, painter::kNewReportWidth);  // the report was not changed
  }

  // The same file with good values reads.
  write_rd("GOOD.RD", {-1, 15, 14, 999}, 15,
           with({{2, report_record(80, 1)}, {15, in_use}}, entry1(1, 1, 15)));
  painter::open_report_definition(p, "GOOD");
  Report r;
  painter::read_report_definition(p, r);
  EXPECT_EQ(r.width, 80);
  EXPECT_EQ(r.placements[1].record, 15);
}

TEST_F(ReportFilesTest, BadFieldRecordsEndInTheCorruptionStop) {
  struct Case {
    const char* what;
    int record;
    std::string bytes;
  };
  // The header claims 17 records and the file has 15, so record 17 is within the header's range
  // but not on the disk. Width and layout width 255 are one above the widest report, 254. Total
  // elements are refused at 41, and 3 decimals are refused in a width of 4.
  const std::vector<Case> cases = {
      {"free", 15, bytes_of({0, 0, 0xFF, 0xFF})},
      {"past the end of the file", 17, ""},
      {"width 0", 15, short_field("AN", 0, 0, '$', 0)},
      {"layout width 255", 15, short_field("AN", 255, 0, '$', 255)},
      {"unknown type", 15, short_field("XX", 3, 0, '$', 3)},
      {"decimals wider than the field", 15, short_field("NU", 4, 3, '!', 4)},
      {"total element 41", 15, short_field("NU", 4, 0, '%', 4, 'Y', 41)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_rd("BAD.RD", {-1, 17, 16, 999}, 15, {{15, c.bytes}});
    const std::string before = file("BAD.RD");
    painter::open_report_definition(p, "BAD");
    expect_corruption([&] { painter::read_field_record(p, c.record); });
    p.files.close_all();
    EXPECT_EQ(file("BAD.RD"), before);
  }
}

// --- The system definition -------------------------------------------------

// A small system: CUSTNO under two files, ZONE the last field name, every
// field with its cross reference.
const char* const kSystemDump =
    "ASales test system\n"
    "CCUSTNO\\x00\\x00\\x00\\x00CUSTOMER\\x00\\x00Customer "
    "number\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    "CA\\x06\\x00N\\x00N\\x00\\x00\\x06$\n"
    "CCUSTNO\\x00\\x00\\x00\\x00INVOICE\\x00\\x00\\x00Invoice "
    "customer\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    "CA\\x06\\x00N\\x00N\\x00\\x00\\x06$\n"
    "CNAME\\x00\\x00\\x00\\x00\\x00\\x00CUSTOMER\\x00\\x00Customer "
    "name\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    "AN\\x1e\\x00Y.Y\\x03\\x00\\x1e$\n"
    "CZONE\\x00\\x00\\x00\\x00\\x00\\x00AREA\\x00\\x00\\x00\\x00\\x00\\x00Sales "
    "zone\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    "NU\\x06\\x02N\\x00N\\x00\\x00\\x06!\n"
    "DAREA\\x00\\x00\\x00\\x00\\x00\\x00ZONE\n"
    "DCUSTOMER\\x00\\x00CUSTNO\n"
    "DCUSTOMER\\x00\\x00NAME\n"
    "DINVOICE\\x00\\x00\\x00CUSTNO\n";

TEST_F(ReportFilesTest, OpensTheSystemAndReadsItsHeader) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  // Reads the description and closes the system again; the call below then opens it and leaves it
  // open for searches until close_system.
  EXPECT_TRUE(painter::read_system_description(p, "SALES", description));
  EXPECT_EQ(description, "Sales test system");
  EXPECT_TRUE(painter::open_system(p, "SALES", description));
  painter::close_system(p);
  EXPECT_EQ(tm.sound.beeps, 0);
}

// A system that cannot be used is a message with the engine status of the
// failed open or read, not the fatal stop, so that the flow can go back
// before any work is done; nothing is created and the channel is closed.
TEST_F(ReportFilesTest, ASystemThatCannotBeOpenedIsAMessageWithItsStatus) {
  // A proper keyed file whose one entry is a cross reference. It has no "A" entry, which is where
  // the description is kept, so the open succeeds and the read of the header fails.
  make_keyed("NOHEAD.SY", 110, "DAREA\\x00\\x00\\x00\\x00\\x00\\x00ZONE\n");
  write("PLAIN.SY", "not a keyed file");
  const struct {
    const char* system;
    int status;
    const char* row24;
    const char* row25;
  } cases[] = {
      {"NOSYS", 24, "ISAM ERROR - Error in opening file", "System definition not found"},
      {"PLAIN", 5, "ISAM ERROR - File specified is not a Varnok index file",
       "System definition cannot be read"},
      {"NOHEAD", 2, "ISAM ERROR - Corrupt header record", "System definition cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.system);
    std::string description = "unchanged";
    // First the function that returns the bare status, then the painter's wrapper that turns it
    // into a message. Both must leave the description as it was and no channel open.
    EXPECT_EQ(definitions::try_open_system(p, c.system, description), c.status);
    EXPECT_TRUE(tm.engine.open_channels().empty());

    const int beeps = tm.sound.beeps;
    EXPECT_FALSE(painter::read_system_description(p, c.system, description));
    EXPECT_EQ(description, "unchanged");
    EXPECT_EQ(trimmed(tm.row(24)), c.row24);
    EXPECT_EQ(trimmed(tm.row(25)), c.row25);
    // One beep for each message. The count is taken just before the call, because the cases share
    // the machine.
    EXPECT_EQ(tm.sound.beeps, beeps + 1);
    EXPECT_FALSE(rows.showed("Press E to end program"));
    EXPECT_TRUE(tm.engine.open_channels().empty());
  }
  EXPECT_FALSE(fs::exists("DEF/NOSYS.SY"));
  EXPECT_EQ(file("PLAIN.SY"), "not a keyed file");
}

// The name rule for every name that comes out of a definition file and
// into a file name.
TEST_F(ReportFilesTest, OnlyValidNamesPassTheNameCheck) {
  // One to eight upper-case letters and digits. The bad names include separators, a drive, dots
  // and lower case, which could lead to another folder or to a second spelling of the same file.
  for (const char* good : {"A", "DEMO", "DEMO1234", "9"}) EXPECT_TRUE(definitions::valid_name(good)) << good;
  for (const char* bad : {"", "DEMO12345", "demo", "Demo", "DE MO", "DEMO.SY", "../../EVIL", "..\\EVIL",
                          "A/B", "C:DEMO", "A$", "A-B"})
    EXPECT_FALSE(definitions::valid_name(bad)) << bad;
  // A database name may fill the ten positions of its entries.
  for (const char* good : {"A", "DEMO12345", "ACCOUNTS01"})
    EXPECT_TRUE(definitions::valid_database_name(good)) << good;
  for (const char* bad : {"", "ACCOUNTS012", "accounts", "OLD-LOG", "OLD LOG", "../EVIL", "A.SD"})
    EXPECT_FALSE(definitions::valid_database_name(bad)) << bad;
}

// A system name in record 2 that could lead out of the definition directory
// is the corruption stop of the report definition file, before anything is
// opened by it; an empty one (a report without a system) reads.
TEST_F(ReportFilesTest, ASystemNameThatIsNotAValidNameIsTheCorruptionStop) {
  auto report_record = [](const std::string& system) {
    return nul(26) + text(system, 10) + nul(25) + int16(0) + int16(80) + int16(0) + int16(0);
  };
  for (const char* bad : {"../../EVIL", "..\\EVIL", "demo", "DEMO.SY", "DE MO", "DEMO12345"}) {
    SCOPED_TRACE(bad);
    // Highest record 14 and 13 in use is the state of a file without field records, which agrees
    // with the field count 0.
    write_rd("BAD.RD", {-1, 14, 13, 999}, 14, {{2, report_record(bad)}});
    painter::open_report_definition(p, "BAD");
    Report r;
    expect_corruption([&] { painter::read_report_definition(p, r); });
    p.files.close_all();
    EXPECT_EQ(r.system, "");  // the report was not changed
    EXPECT_TRUE(tm.engine.open_channels().empty());
  }
  for (const char* good : {"DEMO1234", ""}) {
    SCOPED_TRACE(good);
    write_rd("GOOD.RD", {-1, 14, 13, 999}, 14, {{2, report_record(good)}});
    painter::open_report_definition(p, "GOOD");
    Report r;
    painter::read_report_definition(p, r);
    p.files.close_all();
    EXPECT_EQ(r.system, good);
  }
}

TEST_F(ReportFilesTest, FindsAFieldUnderTheFileGivenElseUnderTheFirstFile) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  struct Case {
    const char* name;
    const char* file;
    bool found;
    const char* found_file;
    const char* description;
  };
  // The first search uses name and file together and lands on the next key in order. CUSTNO with
  // PRODUCT lands on NAME, and ZONE with ZZZ passes the last "C" entry and lands on a "D" one. In
  // both, the search must be repeated with the name alone, which gives the first file in key
  // order.
  for (const Case& c : {Case{"CUSTNO", "INVOICE", true, "INVOICE", "Invoice customer"},
                        Case{"CUSTNO", "CUSTOMER", true, "CUSTOMER", "Customer number"},
                        Case{"CUSTNO", "", true, "CUSTOMER", "Customer number"},
                        Case{"CUSTNO", "PRODUCT", true, "CUSTOMER", "Customer number"},  // retried without
                        Case{"CUSTNO", "AAA", true, "CUSTOMER", "Customer number"},
                        Case{"ZONE", "ZZZ", true, "AREA", "Sales zone"},  // first search lands on "D"
                        Case{"ZZZZ", "", false, "", ""}}) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.file);
    SystemField f;
    // Starts as true so that the function has to clear it. It must be false even for ZZZZ, because
    // no field entry follows that name and there is nothing to offer instead.
    bool other = true;
    EXPECT_EQ(painter::find_system_field(p, c.name, c.file, f, other), c.found);
    EXPECT_FALSE(other);
    if (c.found) {
      EXPECT_EQ(f.name, c.name);
      EXPECT_EQ(f.file, c.found_file);
      EXPECT_EQ(f.description, c.description);
    }
  }
}

TEST_F(ReportFilesTest, TakesTheDetailsOfAFieldEntry) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField f;
  bool other = false;
  ASSERT_TRUE(painter::find_system_field(p, "NAME", "", f, other));
  EXPECT_EQ(f.type, "AN");
  // The width is one byte in the entry, 0x1e for 30. The elements take two bytes, low byte first,
  // so 03 00 is 3.
  EXPECT_EQ(f.width, 30);
  EXPECT_EQ(f.right_justify, 'Y');
  EXPECT_EQ(f.fill, ".");
  EXPECT_EQ(f.array, 'Y');
  EXPECT_EQ(f.elements, 3);
  EXPECT_EQ(f.layout_width, 30);
  EXPECT_EQ(f.suffix, '$');
  ASSERT_TRUE(painter::find_system_field(p, "ZONE", "", f, other));
  EXPECT_EQ(f.type, "NU");
  EXPECT_EQ(f.width, 6);
  EXPECT_EQ(f.decimals, 2);
  EXPECT_EQ(f.fill, "");  // NUL: none
  EXPECT_EQ(f.suffix, '!');
}

TEST_F(ReportFilesTest, NextFieldShowsTheEntryASearchEndedOnThenGoesOn) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField f;
  bool other = false;
  // CUSTX sorts after both CUSTNO entries and before NAME. Nothing is found, but `other` tells the
  // caller that a field entry follows, which can be shown on request.
  EXPECT_FALSE(painter::find_system_field(p, "CUSTX", "", f, other));
  EXPECT_TRUE(other);
  SystemField moved;
  bool ignored = false;
  ASSERT_TRUE(painter::find_system_field(p, "ZONE", "", moved, ignored));  // another search meanwhile
  // With true, the entry that the CUSTX search ended on is itself shown; with false, the one after
  // it. The search for ZONE in between has moved the place in the index, so the call must not
  // depend on where the index stands now.
  ASSERT_TRUE(painter::next_system_field(p, true, f));
  EXPECT_EQ(f.name, "NAME");
  ASSERT_TRUE(painter::next_system_field(p, false, f));
  EXPECT_EQ(f.name, "ZONE");
  EXPECT_FALSE(painter::next_system_field(p, false, f));  // the "D" entries follow

  ASSERT_TRUE(painter::find_system_field(p, "CUSTNO", "", f, other));
  // Moving on goes by the whole entry and not by the name: the second CUSTNO, under INVOICE, comes
  // before NAME.
  ASSERT_TRUE(painter::next_system_field(p, false, f));
  EXPECT_EQ(f.name, "CUSTNO");
  EXPECT_EQ(f.file, "INVOICE");
}

TEST_F(ReportFilesTest, AddsTheFieldEntryAndItsCrossReference) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField f;
  f.name = "REGION";
  f.file = "TMPFLD";
  f.description = "Sales region";
  f.type = "CA";
  f.width = 4;
  f.right_justify = 'N';
  f.fill = "";
  f.array = 'Y';
  f.elements = 12;
  f.layout_width = 4;
  f.suffix = '$';
  // The parts are the letter C, name, file, description, type, width and decimals, right
  // justification, fill, array flag, two bytes of elements, layout width and suffix: 1 + 10 + 10 +
  // 25 + 2 + 2 + 1 + 1 + 1 + 2 + 1 + 1 = 57 bytes.
  const std::string c_entry = "C" + text("REGION", 10) + text("TMPFLD", 10) + text("Sales region", 25) +
                              "CA" + bytes_of({4, 0}) + "N" + nul(1) + "Y" + int16(12) + bytes_of({4}) + "$";
  ASSERT_EQ(c_entry.size(), 57u);
  EXPECT_EQ(painter::system_field_key(f), c_entry);
  f.fill = "x";  // a fill without right justification is stored as NUL
  EXPECT_EQ(painter::system_field_key(f), c_entry);
  SystemField rj = f;
  rj.right_justify = 'Y';
  rj.fill = "0";
  std::string rj_entry = c_entry;
  // Offset 50 is the right-justification flag and 51 the fill. The fill is stored just when the
  // flag is Y.
  rj_entry[50] = 'Y';
  rj_entry[51] = '0';
  EXPECT_EQ(painter::system_field_key(rj), rj_entry);

  ASSERT_EQ(painter::add_system_field(p, f), painter::FieldAdd::Added);
  // Closed first, so that the dump tool can open the file for itself and sees what was stored.
  painter::close_system(p);
  std::ostringstream dump, err;
  ASSERT_EQ(tools::write_dump(tm.engine, "DEF/SALES.SY", dump, err), 0) << err.str();
  const std::string lines = dump.str();
  EXPECT_NE(lines.find(tools::format_dump_line(c_entry, 1) + "\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find(tools::format_dump_line("D" + text("TMPFLD", 10) + "REGION", 1) + "\n"),
            std::string::npos)
      << lines;

  // Found again under its own file, after the system was closed and opened, with a NUL fill read
  // back as an empty string.
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField back;
  bool other = false;
  ASSERT_TRUE(painter::find_system_field(p, "REGION", "TMPFLD", back, other));
  EXPECT_EQ(back.fill, "");
  EXPECT_EQ(back.elements, 12);
}

// The name was new when it was typed; by the add, another program has
// defined a field of that name (here under another file): nothing is added
// and the stored field stays as it is.
TEST_F(ReportFilesTest, AFieldDefinedMeanwhileIsLeftAsStored) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField f;
  f.name = "ZONE";
  f.file = "TMPFLD";
  f.description = "Typed zone";
  f.type = "AN";
  f.width = f.layout_width = 3;
  f.right_justify = 'N';
  f.array = 'N';
  f.suffix = '$';
  // ZONE is stored under AREA and the new entry would be under TMPFLD, so the two keys differ and
  // the engine would accept both. The refusal must therefore come from a check of the name alone,
  // and it is a result for the caller, not an error display.
  EXPECT_EQ(painter::add_system_field(p, f), painter::FieldAdd::DefinedMeanwhile);
  EXPECT_FALSE(rows.showed("ISAM ERROR"));
  painter::close_system(p);
  std::ostringstream dump, err;
  ASSERT_EQ(tools::write_dump(tm.engine, "DEF/SALES.SY", dump, err), 0) << err.str();
  // TMPFLD would appear in the field entry and in its cross reference, so its absence shows that
  // neither was added.
  EXPECT_EQ(dump.str().find("TMPFLD"), std::string::npos) << dump.str();
}

// A cross reference left by an add that was cut short after it (the two
// were once separate requests) is the one wanted: the field entry is added
// beside it, and it stays single.
TEST_F(ReportFilesTest, ACrossReferenceAlreadyOnFileCompletesTheAdd) {
  // The "D" entry of the very field that is added below, put in the file without its "C" entry.
  const std::string dangling = "DTMPFLD\\x00\\x00\\x00\\x00REGION\n";
  make_keyed("SALES.SY", 110, std::string(kSystemDump) + dangling);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  SystemField f;
  f.name = "REGION";
  f.file = "TMPFLD";
  f.description = "Sales region";
  f.type = "CA";
  f.width = f.layout_width = 4;
  f.right_justify = 'N';
  f.array = 'N';
  f.suffix = '$';
  // The duplicate of the cross reference must be accepted by the add, while the field entry is new
  // and has to be written.
  EXPECT_EQ(painter::add_system_field(p, f), painter::FieldAdd::Added);
  EXPECT_FALSE(rows.showed("ISAM ERROR"));
  painter::close_system(p);
  std::ostringstream dump, err;
  ASSERT_EQ(tools::write_dump(tm.engine, "DEF/SALES.SY", dump, err), 0) << err.str();
  const std::string lines = dump.str();
  EXPECT_NE(lines.find(tools::format_dump_line(painter::system_field_key(f), 1) + "\n"), std::string::npos)
      << lines;
  const std::string reference = tools::format_dump_line("D" + text("TMPFLD", 10) + "REGION", 1) + "\n";
  ASSERT_NE(lines.find(reference), std::string::npos) << lines;
  // The first and the last place found are the same, so the reference occurs once.
  EXPECT_EQ(lines.find(reference), lines.rfind(reference));
}

// The add cannot begin while another write holds the system definition:
// the keyed-file error display, and neither entry is added.
TEST_F(ReportFilesTest, AFailedFieldAddShowsTheKeyedFileErrorAndAddsNeitherEntry) {
  make_keyed("SALES.SY", 110, kSystemDump);
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "SALES", description));
  // A second channel on the same file, opened past the painter, plays the other program.
  constexpr int kOtherChannel = 9;
  platform::EngineRequest r;
  r.function = platform::kFnOpen;
  r.filename = "DEF/SALES.SY";
  r.channel = kOtherChannel;
  tm.engine.call(r);
  ASSERT_EQ(r.error_code, 0);
  // From here until the rollback the other channel holds the file, so the painter's add is refused
  // before it can write its first entry.
  ASSERT_EQ(tm.engine.begin_batch(kOtherChannel), 0);
  SystemField f;
  f.name = "REGION";
  f.file = "TMPFLD";
  f.type = "CA";
  f.width = f.layout_width = 4;
  f.right_justify = 'N';
  f.array = 'N';
  f.suffix = '$';
  // Queued beforehand: the error display ends in the same fatal stop, which waits for E.
  tm.keyboard.type("{Wait 1}E{Enter}");
  EXPECT_THROW(painter::add_system_field(p, f), ProgramEnd);
  EXPECT_TRUE(rows.showed("ISAM ERROR - File Locked"));
  // Gives the file free again before the dump is taken. The batch wrote nothing, so what the dump
  // shows can come from the painter alone.
  tm.engine.rollback_batch(kOtherChannel);
  std::ostringstream dump, err;
  ASSERT_EQ(tools::write_dump(tm.engine, "DEF/SALES.SY", dump, err), 0) << err.str();
  EXPECT_EQ(dump.str().find("REGION"), std::string::npos) << dump.str();
}

TEST_F(ReportFilesTest, BadFieldEntriesEndInTheCorruptionStop) {
  make_keyed(
      "BAD.SY", 110,
      "ABad system\n"
      "CWIDE\\x00\\x00\\x00\\x00\\x00\\x00F\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00W\\x00\\x00\\x00\\x00"
      "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
      "AN\\x00\\x00N\\x00N\\x00\\x00\\x00$\n");
  std::string description;
  ASSERT_TRUE(painter::open_system(p, "BAD", description));
  SystemField f;
  bool other = false;
  // The entry WIDE has width 0. Opening the system does not look at it, so the stop comes when a
  // search reaches the entry and checks its values.
  expect_corruption([&] { painter::find_system_field(p, "WIDE", "", f, other); });
}

// Field entries whose flags are not Y or N would be copied into field
// records that the next read of the report refuses.
TEST(SystemFieldEntry, OnlyYesOrNoFlagsAreValid) {
  struct Case {
    char right_justify, array;
    // The flags are tested one at a time against an N in the other place. A lower-case y and a NUL
    // are refused as well: the comparison is exact.
    bool valid;
  } cases[] = {{'N', 'N', true}, {'Y', 'Y', true}, {'e', 'N', false}, {'N', '\0', false}, {'y', 'N', false}};
  for (const Case& c : cases) {
    const SystemField f{.name = "AMOUNT",
                        .file = "",
                        .description = "",
                        .type = "NU",
                        .width = 10,
                        .decimals = 2,
                        .right_justify = c.right_justify,
                        .fill = "",
                        .array = c.array,
                        .layout_width = 10};
    EXPECT_EQ(definitions::system_field_valid(f), c.valid)
        << "right justify " << int(c.right_justify) << ", array " << int(c.array);
  }
}

TEST_F(ReportFilesTest, ReservedWordsAreExactKeys) {
  // A missing file is answered with false and no stop, so the painter can run without the list.
  EXPECT_FALSE(painter::open_reserved_words(p));  // no file yet
  std::ostringstream err;
  // This file is in the current folder and not in DEF, and its name ends in a dot with no
  // extension.
  ASSERT_EQ(tools::create_keyed_file(tm.engine, "RESERVED.", 10, 'U', err), 0) << err.str();
  ASSERT_EQ(tools::load_dump(tm.engine, "RESERVED.", "DATE\nTOTAL\nDELETED\n", err), 0) << err.str();
  ASSERT_TRUE(painter::open_reserved_words(p));
  // DAT is the beginning of a stored word and DATES goes beyond one. A keyed search that lands on
  // the nearest entry must still be compared in full, or both would count as reserved.
  for (const auto& [name, reserved] : std::vector<std::pair<std::string, bool>>{{"DATE", true},
                                                                                {"DELETED", true},
                                                                                {"TOTAL", true},
                                                                                {"DAT", false},
                                                                                {"DATES", false},
                                                                                {"TOTALS", false}})
    EXPECT_EQ(painter::is_reserved_word(p, name), reserved) << name;
}

// --- Backups ------------------------------------------------------------------

TEST_F(ReportFilesTest, BackupsAreCopiesAndRestoringRenamesThemBack) {
  write("REP.RL", "layout before\r\n");
  write("REP.RD", "definition before");
  // The backups are named in lower case on the disk, while the platform functions below find them
  // as REP.BRL and REP.BRD.
  EXPECT_TRUE(painter::make_backups(p, "REP"));
  EXPECT_EQ(file("REP.brl"), "layout before\r\n");
  EXPECT_EQ(file("REP.brd"), "definition before");
  write("REP.RL", "layout after\r\n");
  write("REP.RD", "definition after");
  painter::restore_backups(p, "REP");
  EXPECT_EQ(platform::read_whole_file("DEF\\REP.RL"), "layout before\r\n");
  EXPECT_EQ(platform::read_whole_file("DEF\\REP.RD"), "definition before");
  // Restoring uses the backups up: they are renamed, so none are left for a second restore.
  EXPECT_FALSE(platform::file_exists("DEF\\REP.BRL"));
  EXPECT_FALSE(platform::file_exists("DEF\\REP.BRD"));
  // The originals keep the names they had on the disk.
  EXPECT_TRUE(std::filesystem::exists("DEF/REP.RL"));
  EXPECT_TRUE(std::filesystem::exists("DEF/REP.RD"));
}

TEST_F(ReportFilesTest, AnOriginalWithoutItsBackupIsKept) {
  write("REP.RL", "layout\r\n");
  write("REP.RD", "definition after");
  write("REP.brd", "definition before");
  // The two files are handled apart from each other. The layout has no backup and must stay;
  // deleting it first and then finding nothing to rename would lose it. The definition is still
  // restored.
  painter::restore_backups(p, "REP");
  EXPECT_EQ(platform::read_whole_file("DEF\\REP.RL"), "layout\r\n");
  EXPECT_EQ(platform::read_whole_file("DEF\\REP.RD"), "definition before");

  // A backup whose original is gone takes its place all the same.
  write("REP.brl", "layout before\r\n");
  // With the original gone there is no name on the disk to take over, so the restored file has to
  // get the upper-case name.
  ASSERT_TRUE(platform::delete_file("DEF\\REP.RL"));
  painter::restore_backups(p, "REP");
  EXPECT_EQ(platform::read_whole_file("DEF\\REP.RL"), "layout before\r\n");
  EXPECT_TRUE(std::filesystem::exists("DEF/REP.RL")) << "named in upper case, as the painter opens it";
}

TEST_F(ReportFilesTest, BackupsOfAMissingFileAreNotMadeAndDeletingRemovesThem) {
  write("REP.RL", "layout\r\n");
  // The layout is copied before the definition is found missing, so a false result can leave one
  // backup behind. The caller has to remove it with delete_backups, which leaves the originals
  // alone.
  EXPECT_FALSE(painter::make_backups(p, "REP"));  // no ".RD" to copy
  EXPECT_TRUE(platform::file_exists("DEF\\REP.BRL"));
  painter::delete_backups(p, "REP");
  EXPECT_FALSE(platform::file_exists("DEF\\REP.BRL"));
  EXPECT_TRUE(platform::file_exists("DEF\\REP.RL"));
}

}  // namespace
