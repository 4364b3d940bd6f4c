// The field definition dialog on a new report of the demo system: fields
// placed from the system (by name and from the list), fields new to the
// system added under TMPFLD, REPTOT, the type table, element digits, the
// refusals, amending, Escape, cancelling and the limit of 100 fields. Bytes
// of the ".RD" records and ".SY" entries are checked against their layouts.
#include "tests/scenario/painter/field_dialog_fixture.h"

namespace {

using namespace field_dialog_test;

class FieldDialog : public FieldDialogFixture {
 protected:
  FieldDialog() { open_files(); }

  // A new field added to the system, then taken from it and placed with
  // totals N. `details` are the keys from the description on.
  void define_new(int line, int column, const std::string& name, const std::string& details,
                  const std::string& after_added = "{Enter}{Enter}") {
    define(line, column, name + "{Enter}{Wait 5}{Enter}" + details + after_added);
  }
};

// BALANCE of the demo system: NU, width 10, 2 decimals, file CUSTOMER.
RecordBytes balance_record() {
  RecordBytes b;
  b.name = "BALANCE";
  b.description = "Account balance";
  b.type = "NU";
  b.width = 10;
  b.decimals = 2;
  b.suffix = '#';
  b.file = "CUSTOMER";
  b.layout_width = 10;
  b.sequence = 1;
  return b;
}

TEST_F(FieldDialog, SystemFieldByNameIsPlacedWithItsRecordAndPicture) {
  define(3, 10, "BALANCE{Enter}{Enter}Y{Enter}5{Enter}");
  EXPECT_TRUE(seen("Continue, Next field or Re-enter (C/N/R)")) << rows_seen();
  EXPECT_TRUE(seen("If this field is to be totalled during the report enter Y, otherwise enter N"));
  EXPECT_TRUE(seen("An array of upto 40 elements is available for totalling"));

  EXPECT_EQ(picture(3, 9, 12), ".SCCCCCCPCC.");
  const painter::Placement& entry = report.placements[1];
  EXPECT_EQ(entry.line, 3);
  EXPECT_EQ(entry.column, 10);
  EXPECT_EQ(entry.record, 15);
  EXPECT_EQ(report.field_count, 1);
  EXPECT_EQ(report.sequence, 1);

  RecordBytes want = balance_record();
  want.total = 'Y';
  want.total_element = 5;
  EXPECT_EQ(rd_record(15).substr(0, 71), want.record().substr(0, 71));
  // Allocation header: free head -1, highest 15, 14 in use, maximum 999.
  EXPECT_EQ(rd_record(1).substr(0, 8), std::string("\xFF\xFF\x0F\x00\x0E\x00\xE7\x03", 8));
}

TEST_F(FieldDialog, ListSuppliesNameAndFile) {
  struct Case {
    const char* keys;
    const char* name;
    const char* file;
    const char* description;
  } cases[] = {
      // An empty reply lists from the first field entry.
      {"{Enter}{Enter}{Enter}", "ACCTYPE", "CUSTOMER", "Account type"},
      // The list key lists from the name typed; the second CUSTNO is chosen.
      {"CUSTNO{F2}{Down}{Enter}{Enter}", "CUSTNO", "CUSTOMER", "Customer number"},
  };
  int line = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    define(line, 1, c.keys);
    const int record = report.placements[report.placement_at(line, 1)].record;
    const painter::FieldRecord f = painter::read_field_record(p, record);
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.file, c.file);
    EXPECT_EQ(f.description, c.description);
    ++line;
  }
  EXPECT_EQ(report.field_count, 2);
}

TEST_F(FieldDialog, NextFieldWalksTheSystemInKeyOrder) {
  struct Case {
    const char* keys;
    const char* placed;  // "" when nothing is placed
    const char* file;
  } cases[] = {
      // From a found field to the entry after it.
      {"CUSTNO{Enter}N{Enter}{Enter}", "CUSTNO", "CUSTOMER"},
      // From a name not in the system to the entry its search ended on.
      {"CUSTNOX{Enter}{Wait 5}N{Enter}{Enter}", "CUSTREF", "CUSTOMER"},
      // Past the last field entry.
      {"TOWN{Enter}N{Enter}{Wait 5}{Esc}", "", ""},
  };
  int line = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    define(line, 1, c.keys);
    const int k = report.placement_at(line, 1);
    if (*c.placed == '\0') {
      EXPECT_EQ(k, 0);
      EXPECT_TRUE(seen("End of file")) << rows_seen();
      continue;
    }
    ASSERT_NE(k, 0);
    const painter::FieldRecord f = painter::read_field_record(p, report.placements[k].record);
    EXPECT_EQ(f.name, c.placed);
    EXPECT_EQ(f.file, c.file);
    ++line;
  }
}

TEST_F(FieldDialog, NewFieldIsAddedToTheSystemAsTmpfldThenPlaced) {
  define_new(
      3, 20, "ZONE",
      "Sales zone{Enter}XX{Enter}{Wait 5}AN{Enter}3{Enter}Q{Enter}{Wait 5}Y{Enter}{Enter}{Wait 5}*{Enter}"
      "Y{Enter}12{Enter}",
      "{Enter}{Enter}13{Enter}{Wait 5}12{Enter}");
  EXPECT_TRUE(seen("Field not defined. To enter details use (C)ontinue")) << rows_seen();
  EXPECT_TRUE(seen("Continue, Next field, List fields or Re-enter (C/N/L/R)"));
  EXPECT_TRUE(seen("AN - Alphanumeric   NA - 0 to 9 alpha   AO - Alpha   CA - Capitals & 0-9"));
  EXPECT_TRUE(seen("NU - Numeric   DA-Date   LG-Logic   MO - Memo"));
  EXPECT_TRUE(seen("Unknown Type Code"));
  EXPECT_TRUE(seen("Reply must be Yes or No"));
  EXPECT_TRUE(seen("Data entry required"));
  EXPECT_TRUE(seen("If the data is to be moved to the right hand side, enter Y otherwise enter N"));
  EXPECT_TRUE(seen("Enter any valid alphanumeric character"));
  EXPECT_TRUE(seen("Enter maxmimum number of elements, 1 to 999"));
  EXPECT_TRUE(seen("Field details added to system definition. Field now available for use"));
  EXPECT_TRUE(seen("Enter element no. 1 to 255 or 0 to use a field name"));
  EXPECT_TRUE(seen("Defined array is only 12"));
  // A beep for each of the five messages before: the added message is silent.
  EXPECT_EQ(tm.sound.beeps, 5);

  const std::string c_entry = "C" + nul_padded("ZONE", 10) + nul_padded("TMPFLD", 10) +
                              nul_padded("Sales zone", 25) + "AN" + std::string("\x03\x00", 2) + "Y*Y" +
                              std::string("\x0C\x00", 2) + "\x03" + "$";
  ASSERT_EQ(c_entry.size(), 57u);
  EXPECT_EQ(sy_entry("C" + nul_padded("ZONE", 10)), c_entry);
  const std::string d_key = "D" + nul_padded("TMPFLD", 10) + "ZONE";
  EXPECT_EQ(sy_entry(d_key), nul_padded(d_key, 57));

  RecordBytes want;
  want.name = "ZONE";
  want.description = "Sales zone";
  want.type = "AN";
  want.width = 3;
  want.array = 'Y';
  want.element = 12;
  want.right_justify = 'Y';
  want.fill = '*';
  want.file = "TMPFLD";
  want.layout_width = 3;
  want.sequence = 1;
  EXPECT_EQ(rd_record(15).substr(0, 71), want.record().substr(0, 71));
  EXPECT_EQ(picture(3, 20, 4), "SCC.");
}

TEST_F(FieldDialog, TypeTableGivesPictureAndSuffix) {
  struct Case {
    const char* name;
    const char* keys;  // type, width, decimals
    const char* picture;
    char suffix;
    int layout_width;
  } cases[] = {
      {"NUMA", "NU{Enter}6{Enter}2{Enter}", "SCCPCC", '!', 6},
      {"NUMB", "NU{Enter}4{Enter}0{Enter}", "SCCC", '%', 4},
      {"NUMC", "NU{Enter}5{Enter}0{Enter}", "SCCCC", '!', 5},
      {"NUMD", "NU{Enter}7{Enter}0{Enter}", "SCCCCCC", '#', 7},
      {"NUME", "NU{Enter}4{Enter}1{Enter}", "SCPC", '!', 4},
      {"NUMF", "NU{Enter}1{Enter}", "S", '%', 1},  // no decimals prompt
      {"DAYS", "DA{Enter}", "SCCCCCCC", '!', 8},   // width 8 shown, not asked
  };
  int line = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Right justify is shown for NU and DA; array N; then totals N for NU.
    const bool numeric = std::string(c.keys).rfind("NU", 0) == 0;
    define_new(line, 1, c.name, std::string("Amount{Enter}") + c.keys + "N{Enter}",
               numeric ? "{Enter}{Enter}N{Enter}" : "{Enter}{Enter}");
    EXPECT_EQ(picture(line, 1, 9),
              std::string(c.picture) + std::string(9 - std::string(c.picture).size(), '.'));
    const std::string record = rd_record(report.placements[report.placement_at(line, 1)].record);
    EXPECT_EQ(record[44], c.suffix);
    EXPECT_EQ(record[55], c.layout_width);
    EXPECT_EQ(record[42], 'N');  // right justify stored N
    EXPECT_EQ(sy_entry("C" + nul_padded(c.name, 10))[56], c.suffix);
    ++line;
  }
  EXPECT_TRUE(seen("Enter no. of decimals, 0- 4. eg. for 999.99 enter 2")) << rows_seen();
}

TEST_F(FieldDialog, WidthIsLimitedByTheColumnsLeftOnTheLine) {
  // Column 130 of 132 leaves 3 columns.
  define_new(3, 130, "EDGE", "Edge{Enter}AN{Enter}4{Enter}{Wait 5}3{Enter}N{Enter}N{Enter}");
  EXPECT_TRUE(seen("Enter no. of characters 1-3")) << rows_seen();
  EXPECT_TRUE(seen("Range is 1-3"));
  EXPECT_EQ(picture(3, 130, 3), "SCC");

  // NU takes 16 at its prompt, then the line refuses it and width is asked again.
  define_new(4, 130, "WIDE", "Wide{Enter}NU{Enter}16{Enter}0{Enter}{Wait 5}3{Enter}0{Enter}N{Enter}",
             "{Enter}{Enter}N{Enter}");
  EXPECT_TRUE(seen("Enter width 1-16, include decimal point and decimals, 999.99 is width 6"));
  EXPECT_TRUE(seen("Enter no. of decimals, 0- 14. eg. for 999.99 enter 2"));
  EXPECT_TRUE(seen("Field width will exceed current line"));
  EXPECT_TRUE(seen("Enter no. of decimals, 0- 1. eg. for 999.99 enter 2"));
  EXPECT_EQ(picture(4, 130, 3), "SCC");
  EXPECT_EQ(report.field_count, 2);
}

TEST_F(FieldDialog, NameLengthDecidesTheElementDigits) {
  // Ten characters: no room for an element number, the array is not asked.
  define_new(3, 1, "TENCHARSXX", "Ten{Enter}AN{Enter}2{Enter}N{Enter}");
  EXPECT_EQ(rd_record(15)[40], 'N');

  // Seven: up to 999 elements in the system, elements up to 255 in a placement.
  define_new(4, 1, "SEVENCH", "Seven{Enter}AN{Enter}2{Enter}N{Enter}Y{Enter}0{Enter}{Wait 5}999{Enter}",
             "{Enter}{Enter}300{Enter}{Wait 5}255{Enter}");
  EXPECT_TRUE(seen("Enter maxmimum number of elements, 1 to 999")) << rows_seen();
  EXPECT_TRUE(seen("Range is 1 to 999"));
  EXPECT_TRUE(seen("Range is 1 to 255"));
  EXPECT_EQ(sy_entry("C" + nul_padded("SEVENCH", 10)).substr(53, 2), "\xE7\x03");
  EXPECT_EQ(static_cast<unsigned char>(rd_record(16)[41]), 255);

  // Eight: up to 99.
  define_new(5, 1, "EIGHTCHR", "Eight{Enter}AN{Enter}2{Enter}N{Enter}Y{Enter}0{Enter}{Wait 5}99{Enter}",
             "{Enter}{Enter}5{Enter}");
  EXPECT_TRUE(seen("Enter maxmimum number of elements, 1 to 99"));
  EXPECT_TRUE(seen("Range is 1 to 99"));
  EXPECT_TRUE(seen("Enter element no. 1 to 99 or 0 to use a field name"));
  EXPECT_EQ(rd_record(17)[41], 5);
  EXPECT_EQ(report.field_count, 3);
}

TEST_F(FieldDialog, SystemArrayFieldTakesAnIndexNameForElementZero) {
  // LINEQTY: NU width 5, an array of 10 in INVOICE.
  define(3, 1, "LINEQTY{Enter}{Enter}11{Enter}{Wait 5}0{Enter}LINENO{Enter}N{Enter}");
  EXPECT_TRUE(seen("Defined array is only 10")) << rows_seen();
  EXPECT_TRUE(seen("Enter field name"));
  const painter::FieldRecord f = painter::read_field_record(p, 15);
  EXPECT_EQ(f.array, 'Y');
  EXPECT_EQ(f.element, 0);
  EXPECT_EQ(f.index_name, "LINENO");
  EXPECT_EQ(f.suffix, '!');
  EXPECT_EQ(f.file, "INVOICE");
}

TEST_F(FieldDialog, EscapeGoesBackToThePromptAskedBefore) {
  // From the totals question back over the index name to the element.
  define(3, 1, "LINEQTY{Enter}{Enter}0{Enter}LINENO{Enter}{Esc}{Esc}3{Enter}N{Enter}");
  painter::FieldRecord f = painter::read_field_record(p, 15);
  EXPECT_EQ(f.element, 3);
  EXPECT_EQ(f.index_name, "");

  // A shown-only right justify is passed over: array -> decimals.
  define_new(4, 1, "WALK", "Walk{Enter}NU{Enter}6{Enter}2{Enter}{Esc}1{Enter}N{Enter}",
             "{Enter}{Enter}N{Enter}");
  EXPECT_EQ(sy_entry("C" + nul_padded("WALK", 10))[49], 1);
  EXPECT_EQ(picture(4, 1, 6), "SCCCPC");

  // The first detail prompt goes back to the name, not to the question.
  define(5, 1, "NOTHERE{Enter}{Wait 5}{Enter}{Esc}{Esc}");
  EXPECT_NE(sy_entry("C" + nul_padded("NOTHERE", 10)).substr(0, 8), "CNOTHERE");
  EXPECT_EQ(report.field_count, 2);
}

TEST_F(FieldDialog, NamesRefusedAtTheNamePrompt) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"9LIVES", "First character cannot be a number"},
      {"AVERAGE", "Field name entered is a reserved word"},
      {"LINEAMT1", "Field name entered will clash with a field defined as an array"},
      {"LINEAMT12", "Field name entered will clash with a field defined as an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    define(3, 1, std::string(c.name) + "{Enter}{Wait 5}{Esc}");
    EXPECT_TRUE(seen(c.message)) << rows_seen();
    EXPECT_NE(sy_entry("C" + nul_padded(c.name, 10)).substr(0, 1 + std::string(c.name).size()),
              "C" + std::string(c.name));
  }
  EXPECT_EQ(report.field_count, 0);
  EXPECT_EQ(picture(3, 1, 2), "..");
  EXPECT_EQ(rd_record(1).substr(0, 8), std::string("\xFF\xFF\x0E\x00\x0D\x00\xE7\x03", 8));
}

// A system holding ZCODE7 (a field named ZCODE plus a number).
class FieldDialogClash : public FieldDialogFixture {
 protected:
  FieldDialogClash() {
    add_system_entries({"C" + nul_padded("ZCODE7", 10) + nul_padded("STOCK", 10) +
                        nul_padded("Code seven", 25) + "AN" + std::string("\x02\x00", 2) + "N" +
                        std::string(1, '\0') + "N" + std::string("\x00\x00", 2) + "\x02" + "$"});
    open_files();
  }
};

TEST_F(FieldDialogClash, NameFollowedByNumbersInTheSystemCannotBeAnArray) {
  define(3, 1,
         "ZCODE{Enter}{Wait 5}{Enter}Code{Enter}AN{Enter}2{Enter}N{Enter}Y{Enter}{Wait 5}N{Enter}"
         "{Enter}{Enter}");
  EXPECT_TRUE(seen("Field cannot be used as an array as it might clash with another field")) << rows_seen();
  EXPECT_EQ(sy_entry("C" + nul_padded("ZCODE", 10))[52], 'N');
  EXPECT_EQ(report.field_count, 1);
}

TEST_F(FieldDialog, ReportTotalIsAnArrayOfForty) {
  define(3, 1, "REPTOT{Enter}{Enter}8{Enter}2{Enter}41{Enter}{Wait 5}7{Enter}Y{Enter}7{Enter}");
  EXPECT_TRUE(seen("Enter element no. 1 to 40")) << rows_seen();
  EXPECT_TRUE(seen("Element for Total array must be in the range 1 to 40"));
  EXPECT_TRUE(seen("Warning - you have entered the same element twice"));
  RecordBytes want;
  want.name = "REPTOT";
  want.description = "Report sub-total";
  want.type = "NU";
  want.width = 8;
  want.decimals = 2;
  want.array = 'Y';
  want.element = 7;
  want.suffix = '#';
  want.layout_width = 8;
  want.sequence = 1;
  want.total = 'Y';
  want.total_element = 7;
  EXPECT_EQ(rd_record(15).substr(0, 71), want.record().substr(0, 71));
  EXPECT_EQ(picture(3, 1, 8), "SCCCCPCC");
  // REPTOT never goes into the system.
  EXPECT_NE(sy_entry("C" + nul_padded("REPTOT", 10)).substr(0, 7), "CREPTOT");
}

TEST_F(FieldDialog, TotalDescriptionIsTextAndNoArray) {
  define_new(3, 1, "TOTALDESC", "{Enter}20{Enter}N{Enter}");
  const std::string entry = sy_entry("C" + nul_padded("TOTALDESC", 10));
  EXPECT_EQ(entry.substr(21, 25), nul_padded("Total Description", 25));
  EXPECT_EQ(entry.substr(46, 2), "AN");
  EXPECT_EQ(entry[52], 'N');
  EXPECT_EQ(painter::read_field_record(p, 15).description, "Total Description");
}

TEST_F(FieldDialog, MemoFromTheSystemAsksWidthAndDepthAgain) {
  // CALLNOTE: MO width 50, depth 3.
  define(3, 1, "CALLNOTE{Enter}{Enter}20{Enter}{Enter}");
  EXPECT_TRUE(seen("Enter no. of characters 1-132")) << rows_seen();
  EXPECT_TRUE(seen("Enter maximum lines to use for this memo field"));
  const painter::FieldRecord f = painter::read_field_record(p, 15);
  EXPECT_EQ(f.width, 20);
  EXPECT_EQ(f.layout_width, 20);
  EXPECT_EQ(f.decimals, 3);
  EXPECT_EQ(f.suffix, '$');
  EXPECT_EQ(picture(3, 1, 21), "SCCCCCCCCCCCCCCCCCCC.");

  // Code generation type F cannot place memo fields.
  p.config.code_family = "F";
  define(5, 1, "CALLNOTE{Enter}{Enter}{Wait 5}{Esc}");
  EXPECT_TRUE(seen("Sorry, Unable to handle memo fields on screens"));
  EXPECT_EQ(report.field_count, 1);
}

TEST_F(FieldDialog, AmendingOverItsOwnPictureIsAllowedOverAnotherRefused) {
  define(3, 10, "BALANCE{Enter}{Enter}Y{Enter}5{Enter}");
  // Amend: the name is offered again, the totals are taken off.
  define(3, 10, "{Enter}{Enter}N{Enter}");
  EXPECT_EQ(rd_record(15).substr(0, 71), balance_record().record().substr(0, 71));
  EXPECT_EQ(report.field_count, 1);
  EXPECT_EQ(report.sequence, 1);
  EXPECT_EQ(placed_count(), 1);
  EXPECT_EQ(report.placements[1].record, 15);

  // A field starting at column 5 would cover the start of BALANCE.
  define(3, 5, "BALANCE{Enter}{Enter}{Wait 5}{Esc}");
  EXPECT_TRUE(seen("Field will overwrite existing information")) << rows_seen();
  // On a cell inside BALANCE the command is refused at once.
  define(3, 12, "");
  EXPECT_TRUE(seen("Definition will overwrite existing information"));
  EXPECT_EQ(report.field_count, 1);
  EXPECT_EQ(picture(3, 5, 16), ".....SCCCCCCPCC.");
}

TEST_F(FieldDialog, EscapeAtTheNamePromptPutsAnAmendedFieldBack) {
  define(3, 10, "BALANCE{Enter}{Enter}Y{Enter}5{Enter}");
  const std::string line = report.lines[3];
  const painter::Placement entry = report.placements[1];
  const std::string record = rd_record(15);
  const std::string header = rd_record(1);
  // Another name is looked up and shown, then given up.
  define(3, 10, "CUSTNO{Enter}{Esc}{Esc}");
  EXPECT_EQ(report.lines[3], line);
  EXPECT_EQ(report.placements[1].line, entry.line);
  EXPECT_EQ(report.placements[1].column, entry.column);
  EXPECT_EQ(report.placements[1].record, entry.record);
  EXPECT_EQ(rd_record(15), record);
  EXPECT_EQ(rd_record(1), header);
  EXPECT_EQ(report.field_count, 1);

  // A new definition given up changes nothing.
  define(5, 1, "{Esc}");
  EXPECT_EQ(report.field_count, 1);
  EXPECT_EQ(rd_record(1), header);
  EXPECT_TRUE(report.line_blank(5));
}

TEST_F(FieldDialog, CancelAfterConfirmationAndRedefineGetsANewSequenceNumber) {
  define(3, 10, "BALANCE{Enter}{Enter}N{Enter}");
  cancel(3, 10, "N{Enter}");
  EXPECT_TRUE(seen("Please confirm cancellation of field BALANCE (N/Y)")) << rows_seen();
  EXPECT_EQ(report.field_count, 1);

  const int beeps = tm.sound.beeps;
  cancel(3, 11, "");  // not the start of a field
  EXPECT_EQ(tm.sound.beeps, beeps + 1);

  cancel(3, 10, "Y{Enter}");
  EXPECT_EQ(report.field_count, 0);
  EXPECT_FALSE(report.placements[1].used());
  EXPECT_TRUE(report.line_blank(3));
  EXPECT_EQ(report.sequence, 1);
  const std::string freed = rd_record(15);
  EXPECT_EQ(freed[0], 0);
  EXPECT_EQ(freed.substr(2, 2), "\xFF\xFF");
  EXPECT_EQ(rd_record(1).substr(0, 8), std::string("\x0F\x00\x0F\x00\x0D\x00\xE7\x03", 8));

  define(3, 10, "BALANCE{Enter}{Enter}N{Enter}");
  EXPECT_EQ(report.sequence, 2);
  EXPECT_EQ(report.placements[1].record, 15);
  RecordBytes want = balance_record();
  want.sequence = 2;
  EXPECT_EQ(rd_record(15).substr(0, 71), want.record().substr(0, 71));
}

TEST_F(FieldDialog, HundredFieldsRefuseANewOneButStillAmend) {
  define(3, 10, "BALANCE{Enter}{Enter}N{Enter}");
  for (int k = 2; k <= painter::kMaxFields; ++k) report.placements[k] = {10 + k % 50, 1 + k / 50 * 20, 15};
  report.field_count = painter::kMaxFields;

  define(5, 1, "");
  EXPECT_TRUE(seen("No more field definitions allowed")) << rows_seen();
  EXPECT_TRUE(report.line_blank(5));

  define(3, 10, "{Enter}{Enter}Y{Enter}9{Enter}");
  EXPECT_EQ(report.field_count, painter::kMaxFields);
  EXPECT_EQ(report.sequence, 1);
  EXPECT_EQ(rd_record(15)[68], 'Y');
  EXPECT_EQ(rd_record(15)[69], 9);
}

}  // namespace
