// The demo disk's sample report CUSTLIST, made with the painter's own file
// operations on the demo system DEMO: a heading, a loop line with fields of
// several types, a total section with a report total. The test builds it on
// a fresh demo disk, checks every byte against the report file layouts, and
// checks that demo/CUSTLIST.RL and demo/CUSTLIST.RD are this report. Run it
// with QUORVA_WRITE_DEMO_REPORT=1 to rewrite those two files from the build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/frame.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report_files.h"
#include "platform/dos_files.h"
#include "programs/veskar.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kWidth = 80;
// Bytes in one record of the ".RD". Record n starts at (n - 1) * kRecord, so record 15 is at byte
// 1008.
constexpr int kRecord = 72;

// A field of the report: where it stands and, for the report total, its own
// values (the others come from the system).
struct DemoField {
  const char* name;
  int line, column;
  // 'Y' only where the field is added up into a total; total_element then names the element, and
  // is 0 for the fields marked 'N'.
  char total;
  int total_element;
};
// The order counts: records, sequence numbers and placement entries are handed out in this order,
// and the test expects the first field in record 15 and the last in record 19.
const DemoField kFields[] = {
    {"CUSTNO", 4, 2, 'N', 0},   {"NAME", 4, 9, 'N', 0},    {"OPENED", 4, 40, 'N', 0},
    {"BALANCE", 4, 50, 'Y', 1}, {"REPTOT", 6, 48, 'N', 0},
};

void put_text(painter::Report& r, int line, int column, const std::string& text) {
  // Lines and columns count from 1, the string from 0. As many characters go out as come in, so
  // the line keeps its width as long as the text ends within it.
  r.lines[line].replace(column - 1, text.size(), text);
}

// Builds CUSTLIST in the current folder, as the painter would save it.
void build_demo_report(framework::Program& p) {
  using namespace painter;
  // The marks and placeholders come from the installation's key definitions, not from literals.
  // The marks use only an item's first character, the page and date placeholders the whole item.
  const auto item = [&](int n) { return p.key_definitions.item(n); };
  Report r;
  r.name = "CUSTLIST";
  r.description = "Customer list";
  r.system = "DEMO";
  r.width = kWidth;
  r.clear_layout();
  // A failed ASSERT leaves only this function, so the caller has to look for a fatal failure
  // itself. The system must be open before the field lookups below.
  ASSERT_TRUE(open_system(p, r.system, r.system_description));
  put_text(r, 1, 1, item(kSectionTag).substr(0, 1) + "HEADER");
  put_text(r, 2, 28, "CUSTOMER LIST");
  put_text(r, 2, 64, "Page " + item(kPagePlaceholder));
  put_text(r, 3, 2, "Number Name");
  put_text(r, 3, 40, "Opened");
  put_text(r, 3, 50, "   Balance");
  put_text(r, 4, 1, item(kLoopMarker).substr(0, 1));
  put_text(r, 5, 1, item(kSectionTag).substr(0, 1) + "TOTAL");
  put_text(r, 6, 2, "Total balance");
  put_text(r, 6, 62, "Printed " + item(kDatePlaceholder));

  // The definition must be open before the loop allocates and writes field records in it.
  open_report_definition(p, r.name);
  Editor e(p, r);
  for (const DemoField& d : kFields) {
    FieldRecord f;
    f.name = d.name;
    // The report total is no field of the CUSTOMER file, so its values are given here and f.file
    // stays empty. As array element 1 it matches the total_element of BALANCE.
    if (f.name == "REPTOT") {
      f.description = "Report sub-total";
      f.type = "NU";
      f.width = 12;
      f.decimals = 2;
      f.array = 'Y';
      f.element = 1;
      f.suffix = '#';
      f.layout_width = 12;
    } else {
      SystemField s;
      bool ended_on_other = false;
      ASSERT_TRUE(find_system_field(p, d.name, "CUSTOMER", s, ended_on_other)) << d.name;
      f.description = s.description;
      f.type = s.type;
      f.width = s.width;
      f.decimals = s.decimals;
      f.file = s.file;
      f.suffix = s.suffix;
      f.layout_width = s.layout_width;
    }
    f.total = d.total;
    f.total_element = d.total_element;
    // Counts up before use, so CUSTNO gets 1 and REPTOT 5.
    f.sequence = ++r.sequence;
    const int record = allocate_field_record(p);
    write_field_record(p, record, f);
    // The placement holds the position and the record number, not the field's values; that number
    // is the link from the layout to the field record.
    r.placements[r.first_empty_placement()] = {d.line, d.column, record};
    ++r.field_count;
    // Draws the field's marks into the layout through the editor, which works on `r`. It has to
    // come before the save, or the ".RL" would lack the pictures.
    paint_field_picture(e, d.line, d.column, f);
  }
  // The last line in use, set by hand because the text was put in without the editor's keys. The
  // saved layout has this many lines.
  r.last_line = 6;
  save_report_files(p, r);
  close_report_definition(p);
  close_system(p);
}

using testing_support::int16;
using testing_support::nul_padded;
std::string bytes_of(const std::string& name) {
  // A file that can't be read gives a text no report holds, so a comparison fails with a readable
  // message.
  auto b = platform::read_whole_file(name);
  return b ? *b : "<missing>";
}

class DemoReport : public ::testing::Test {
 protected:
  DemoReport() {
    testing_support::install_disk(dir.path(), true);
    // The demo disk already carries a CUSTLIST; without these deletions the build would not start
    // from nothing.
    platform::delete_file("CUSTLIST.RL");
    platform::delete_file("CUSTLIST.RD");
    framework::start_up(p, programs::veskar_traits());
  }
  char item(int n) const { return p.key_definitions.item(n).at(0); }

  // Declared in order of need: the program uses the machine, so it is made after it and destroyed
  // before it, and the folder goes last.
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  framework::Program p{tm.machine};
};

TEST_F(DemoReport, BuiltWithThePainterFileOperations) {
  build_demo_report(p);
  if (HasFatalFailure()) return;
  const std::string rl = bytes_of("CUSTLIST.RL"), rd = bytes_of("CUSTLIST.RD");

  // The layout: six lines of 80 columns.
  const char S = item(painter::kFieldStart), C = item(painter::kFieldContinue),
             P = item(painter::kDecimalPoint);
  // Built separately from put_text, with offsets from 0: column 28 in the build is offset 27 here.
  std::vector<std::string> lines(6, std::string(kWidth, ' '));
  lines[0].replace(0, 7, std::string(1, item(painter::kSectionTag)) + "HEADER");
  lines[1].replace(27, 13, "CUSTOMER LIST");
  lines[1].replace(63, 9, "Page PPPP");
  lines[2].replace(1, 11, "Number Name");
  lines[2].replace(39, 6, "Opened");
  lines[2].replace(49, 10, "   Balance");
  lines[3][0] = item(painter::kLoopMarker);
  lines[3].replace(1, 6, S + std::string(5, C));                            // CUSTNO CA 6
  lines[3].replace(8, 30, S + std::string(29, C));                          // NAME AN 30
  lines[3].replace(39, 8, S + std::string(7, C));                           // OPENED DA 8
  // The width counts the point: 1 start + 6 continuation + 1 point + 2 decimals = 10.
  lines[3].replace(49, 10, S + std::string(6, C) + P + std::string(2, C));  // BALANCE NU 10.2
  lines[4].replace(0, 6, std::string(1, item(painter::kSectionTag)) + "TOTAL");
  lines[5].replace(1, 13, "Total balance");
  lines[5].replace(47, 12, S + std::string(8, C) + P + std::string(2, C));  // REPTOT NU 12.2
  lines[5].replace(61, 16, "Printed DD/MM/YY");
  std::string expected_rl;
  for (const std::string& l : lines) expected_rl += l + "\r\n";
  EXPECT_EQ(rl, expected_rl);

  // The definition: header, report record, placement table, five field records.
  ASSERT_EQ(rd.size(), 19u * kRecord);
  EXPECT_EQ(rd.substr(0, 8), int16(-1) + int16(19) + int16(18) + int16(999));
  const std::string r2 = rd.substr(kRecord, kRecord);
  // Texts are padded with NULs to fixed widths, 25 + 10 + 25 = 60 bytes. The third is the system's
  // description, which open_system filled in.
  EXPECT_EQ(r2.substr(1, 60), nul_padded("Customer list", 25) + nul_padded("DEMO", 10) +
                                  nul_padded("Demo Sales and Stock", 25));
  EXPECT_EQ(r2.substr(61, 8), int16(6) + int16(80) + int16(5) + int16(5));
  const int lines_at[] = {4, 4, 4, 4, 6}, columns_at[] = {2, 9, 40, 50, 48};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    // Entry k+1 is in block 1 of each column: records 3, 7 and 11, offset 2(k+1) - 1.
    EXPECT_EQ(rd.substr(2 * kRecord + 2 * k + 1, 2), int16(lines_at[k]));
    EXPECT_EQ(rd.substr(6 * kRecord + 2 * k + 1, 2), int16(columns_at[k]));
    // Fourteen records come before the field records, so entry 1 points to record 15 and entry 5
    // to record 19.
    EXPECT_EQ(rd.substr(10 * kRecord + 2 * k + 1, 2), int16(15 + k));
  }
  // Zero bytes are added as one-character strings because a NUL inside a literal would end it on
  // conversion to std::string.
  const std::string records[] = {
      "\x01" + nul_padded("CUSTNO", 10) + nul_padded("Customer number", 25) + "CA\x06" +
          std::string(1, '\0') + "N" + std::string(1, '\0') + "N $" + nul_padded("CUSTOMER", 10) + "\x06" +
          nul_padded("", 10) + int16(1) + "N" + int16(0),
      "\x01" + nul_padded("NAME", 10) + nul_padded("Customer name", 25) + "AN\x1E" + std::string(1, '\0') +
          "N" + std::string(1, '\0') + "N $" + nul_padded("CUSTOMER", 10) + "\x1E" + nul_padded("", 10) +
          int16(2) + "N" + int16(0),
      "\x01" + nul_padded("OPENED", 10) + nul_padded("Date account opened", 25) + "DA\x08" +
          std::string(1, '\0') + "N" + std::string(1, '\0') + "N !" + nul_padded("CUSTOMER", 10) + "\x08" +
          nul_padded("", 10) + int16(3) + "N" + int16(0),
      "\x01" + nul_padded("BALANCE", 10) + nul_padded("Account balance", 25) + "NU\x0A\x02" + "N" +
          std::string(1, '\0') + "N #" + nul_padded("CUSTOMER", 10) + "\x0A" + nul_padded("", 10) + int16(4) +
          "Y" + int16(1),
      "\x01" + nul_padded("REPTOT", 10) + nul_padded("Report sub-total", 25) + "NU\x0C\x02" + "Y\x01" +
          "N #" + nul_padded("", 10) + "\x0C" + nul_padded("", 10) + int16(5) + "N" + int16(0),
  };
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(records[k].substr(1, 10));
    // Guards the expected bytes themselves: a miscounted pad shows up here rather than as a
    // puzzling difference below. The record's 72nd byte is not compared.
    ASSERT_EQ(records[k].size(), 71u);
    EXPECT_EQ(rd.substr((14 + k) * kRecord, 71), records[k]);
  }

  const std::string demo = std::string(QUORVA_SOURCE_DIR) + "/demo/";
  // An empty value counts as unset. A failed ASSERT above ends the test before this point, a
  // failed EXPECT does not.
  if (const char* write = std::getenv("QUORVA_WRITE_DEMO_REPORT"); write && *write) {
    ASSERT_TRUE(platform::write_whole_file(demo + "CUSTLIST.RL", rl));
    ASSERT_TRUE(platform::write_whole_file(demo + "CUSTLIST.RD", rd));
  }
  // Runs in both modes; after a rewrite it reads back what was just written.
  EXPECT_EQ(bytes_of(demo + "CUSTLIST.RL"), rl) << "demo/CUSTLIST.RL is not the report built here";
  EXPECT_EQ(bytes_of(demo + "CUSTLIST.RD"), rd) << "demo/CUSTLIST.RD is not the report built here";
}

}  // namespace
