// The report definition print-out on the screen and on the printer: page
// headings byte for byte, paging, the layout with its pictures as letters,
// the field lines column by column, interruption and printer errors on the
// capturing printer, and the printer file and a printer command on the
// standard printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/run_error.h"
#include "tests/scenario/painter/printout_fixture.h"

namespace printout_test {
namespace {

using painter::FieldRecord;
using Screen = std::vector<std::string>;

std::string blanks(std::size_t n) { return std::string(n, ' '); }
// Screen rows are logged at their full 80 columns, so an expected text is filled up to 80 before
// the two are compared for equality.
std::string row80(const std::string& text) { return padded(text, 80); }

// Must equal the installation title the fixture sets. Its 25 characters fix the blanks around it
// in the headings: (80 - 25) / 2, rounded down, starts it after 27 columns on the screen, and (132
// - 25) / 2 after 53 on the printer.
const std::string kTitle = "QUORVA Development System";
// The titles take 108 columns: one line on a 132-column print, but two rows on the screen, where
// the cut at 80 falls inside the Array column.
const std::string kFieldTitles =
    "Field Name  From File  Description               Type Wid Dcp R.Just  Array              Total?  Line "
    "Column";

// Picture characters of the supplied SCREEN.KYS: start, continuation,
// decimal point, and the character printed as "-".
const std::string kStart = "\xdb", kMore = "\xb1", kPoint = "\xf9", kDash = "\xb0";
// Repeats a whole string, not one character, so it builds the ruler from "1234567890" as well as
// the pictures; an `n` of 0 gives an empty string.
std::string run(const std::string& c, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += c;
  return s;
}

// Leaves right_justify alone, yet kAmountLine expects "Y" under R.Just. The other fields that
// leave it alone expect "N", so here the type NU decides. The suffix goes into the record but has
// no column in the print.
FieldRecord amount() {  // NU 9.2, totalled into element 3
  FieldRecord f;
  f.name = "AMOUNT", f.file = "SALES", f.description = "Sale amount", f.type = "NU";
  f.width = 9, f.decimals = 2, f.suffix = '!', f.layout_width = 9, f.total = 'Y', f.total_element = 3;
  return f;
}
// For type MO the decimals hold the depth in lines, so 40 and 5 print as " 40/5" across the Wid
// and Dcp columns.
FieldRecord notes() {  // MO 40 wide, 5 lines deep
  FieldRecord f;
  f.name = "NOTES", f.file = "SALES", f.description = "Remarks", f.type = "MO";
  f.width = 40, f.decimals = 5, f.layout_width = 40;
  return f;
}
FieldRecord month() {  // array element 7, right-justified with "*"
  FieldRecord f;
  f.name = "MONTHS", f.file = "SALES", f.description = "Month name", f.type = "AN";
  f.width = 3, f.array = 'Y', f.element = 7, f.right_justify = 'Y', f.fill = '*', f.layout_width = 3;
  return f;
}
// With an index field, its name "IDX" prints under Array where month() has its bracketed element
// number.
FieldRecord quantity() {  // array indexed by a field name
  FieldRecord f;
  f.name = "QTY", f.file = "STOCK", f.description = "Quantity by store", f.type = "AN";
  f.width = 4, f.array = 'Y', f.index_name = "IDX", f.layout_width = 4;
  return f;
}

// Their field lines, column by column.
const std::string kAmountLine = padded("AMOUNT", 12) + padded("SALES", 11) + padded("Sale amount", 27) +
                                "NU  " + "  9" + " " + "  2 " + "  " + "Y" + "/    " + "N" + blanks(18) +
                                "Y" + " (3)  " + "   2" + "    10";
const std::string kMonthLine = padded("MONTHS", 12) + padded("SALES", 11) + padded("Month name", 27) +
                               "AN  " + "  3" + " " + "    " + "  " + "Y" + "/*   " + "Y" +
                               padded(" (7)", 18) + "N" + blanks(6) + "   2" + "    29";
const std::string kQuantityLine = padded("QTY", 12) + padded("STOCK", 11) + padded("Quantity by store", 27) +
                                  "AN  " + "  4" + " " + "    " + "  " + "N" + blanks(5) + "Y" +
                                  padded("IDX", 18) + "N" + blanks(6) + "   3" + "     0";
// The slash takes the place of the blank between Wid and Dcp, and the depth stands left in its
// column, where the decimals of a NU field stand right ("  2 "). The line keeps the same 106
// columns either way.
const std::string kNotesLine = padded("NOTES", 12) + padded("SALES", 11) + padded("Remarks", 27) + "MO  " +
                               " 40" + "/" + "5   " + "  " + "N" + blanks(5) + "N" + blanks(18) + "N" +
                               blanks(6) + "   4" + "     0";

// The inherited constructor lets a derived fixture pass its kind of printer through to
// PrintoutFixture; tests on this class itself get the default, the capturing printer.
class Printout : public PrintoutFixture {
 protected:
  using PrintoutFixture::PrintoutFixture;

  // The report of the printer tests: a tag line, a dashed title, and four
  // fields on lines 3 to 5, in a 132-column layout.
  void sales_report() {
    report.width = 132;
    report.clear_layout();
    report.lines[1].replace(0, 7, "@HEADER");
    // Each replacement is as long as the text it replaces, here 3 + 16 + 1 = 20 characters, so the
    // lines keep the report width of 132.
    report.lines[2].replace(0, 20, kDash + kDash + kDash + " Sales by month " + kDash);
    // The picture is as wide as the field: start, five continuations, point and two decimals make
    // the 9 columns of amount(). Offset 10 here is column 11 in place().
    report.lines[3].replace(10, 9, kStart + run(kMore, 5) + kPoint + run(kMore, 2));
    report.lines[3].replace(29, 3, kStart + run(kMore, 2));
    report.lines[4].replace(0, 4, kStart + run(kMore, 3));
    report.lines[5].replace(0, 40, kStart + run(kMore, 39));
    report.last_line = 5;
    // place() hands out record numbers in the order of these calls, and the printer test expects
    // the field lines in the same order.
    place(amount(), 3, 11);
    place(month(), 3, 30);
    place(quantity(), 4, 1);
    place(notes(), 5, 1);
  }
  // The keys are typed before the print-out starts, so a key left over means that fewer questions
  // were asked, or fewer keys read, than the test planned. The screen dump shows where the program
  // stood.
  void expect_all_keys_used() { EXPECT_EQ(tm.keyboard.pending(), 0u) << tm.dump(); }
};

// ---------------------------------------------------------------- the question

TEST_F(Printout, ReturnOrEscapeAtTheFirstQuestionPrintsNothing) {
  // In the first case the bare Enter must leave the question open: if it ended the print-out, "R"
  // and the second Enter would stay pending and the key check would fail.
  for (const char* keys : {"{Enter}R{Enter}", "{Esc}"}) {
    print(keys);
    expect_all_keys_used();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.last()[24].find("Print on Printer or Screen or Return (P/S/R)"), std::string::npos);
    EXPECT_EQ(tm.row(1).find("Date:"), std::string::npos) << keys;
    EXPECT_EQ(tm.printer.opens, 0) << keys;
    // Each call of print() writes and opens the ".RD" again, so the definition is closed before
    // the next pass.
    painter::close_report_definition(p);
  }
}

// ---------------------------------------------------------------- the screen

// Printed from the entry screen, whose heading leaves the clock at row 2,
// column 72: the page heading keeps its page number there.
TEST_F(Printout, NoClockRunsOverThePageHeading) {
  p.editor.clock_row = 2;
  p.editor.clock_col = 72;
  numbered_lines(80, 1);
  // The wait lets two seconds go by while the page question stands, giving a running clock the
  // chance to draw from column 72 across the page number in columns 77 to 79.
  print("S{Enter}{Wait 2}{Enter}{Enter}");
  expect_all_keys_used();
  auto pages = log.asking("Next page or End print");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][2], row80("Time:09:00" + blanks(66) + "  1"));
}

TEST_F(Printout, ScreenHeadingByteForByte) {
  p.config.date_text = "22/12/2026";  // cut to 8
  numbered_lines(80, 1);
  // S and Enter choose the screen, the next Enter answers the page question after the layout, and
  // the last one the closing question after the fields.
  print("S{Enter}{Enter}{Enter}");
  expect_all_keys_used();
  auto pages = log.asking("Next page or End print");
  ASSERT_EQ(pages.size(), 1u);
  const Screen& s = pages[0];
  EXPECT_EQ(s[1], row80("Date:22/12/20" + blanks(14) + kTitle + blanks(23) + "Page"));
  EXPECT_EQ(s[2], row80("Time:09:00" + blanks(66) + "  1"));
  // Unlike the installation title, this one is centred rounding up: (80 - 23) / 2 = 28.5 gives 29
  // blanks, and 55 at 132 columns.
  EXPECT_EQ(s[3], row80(blanks(29) + "REPORT DEFINITION PRINT"));
  EXPECT_EQ(s[4], blanks(80));
  EXPECT_EQ(s[5], row80("System: DEMO Demonstration system"));
  EXPECT_EQ(s[6], row80("Report: SALES1 Monthly sales"));
  EXPECT_EQ(s[7], blanks(80));
  EXPECT_EQ(s[8], "L01" + std::string(76, '.') + "E");  // no ruler on the screen
  EXPECT_EQ(s[9], blanks(80));
  // The field part's page is page 2.
  const Screen end = log.asking("Press 'return' to continue").at(0);
  EXPECT_EQ(end[2], row80("Time:09:00" + blanks(66) + "  2"));
}

// Seven heading rows and 15 layout rows fill a page down to row 22. A layout line wider than 80
// takes two rows, so seven of them end at row 21; an eighth would reach row 23 and goes whole to
// page 2. Width 81 is the edge, with one character on the second row.
TEST_F(Printout, ScreenPagesHoldWhatTheirLinesCount) {
  struct Case {
    int width, lines;
    int first_page;  // layout lines on page 1
    int rows;        // screen rows per layout line
  } cases[] = {{40, 20, 15, 1}, {80, 20, 15, 1}, {81, 10, 7, 2}, {132, 10, 7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    // The cases share one log, so screens of an earlier width would be counted among the pages of
    // this one.
    log.clear();
    numbered_lines(c.width, c.lines);
    print("S{Enter}{Enter}{Enter}{Enter}");
    expect_all_keys_used();
    auto pages = log.asking("Next page or End print");
    ASSERT_EQ(pages.size(), 2u);  // after page 1, and before the field part
    const Screen& first = pages[0];
    for (int n = 1; n <= c.first_page; ++n) {
      const int row = 8 + (n - 1) * c.rows;
      const std::string& line = report.lines[n];
      EXPECT_EQ(first[row], row80(line.substr(0, 80))) << "line " << n;
      if (c.rows == 2) {
        EXPECT_EQ(first[row + 1], row80(line.substr(80))) << "line " << n;
      }
    }
    // Checks the unused rows down to the one above the question on row 24.
    for (int row = 8 + c.first_page * c.rows; row <= 23; ++row) EXPECT_EQ(first[row], blanks(80)) << row;
    // Page 2 goes on with the next line after its heading.
    EXPECT_EQ(pages[1][2], row80("Time:09:00" + blanks(66) + "  2"));
    EXPECT_EQ(pages[1][8], row80(report.lines[c.first_page + 1].substr(0, 80)));
    painter::close_report_definition(p);
  }
}

TEST_F(Printout, ScreenFieldLinesTakeTwoRows) {
  numbered_lines(80, 3);
  place(amount(), 3, 11);
  print("S{Enter}{Enter}{Enter}");
  expect_all_keys_used();
  const Screen s = log.asking("Press 'return' to continue").at(0);
  EXPECT_EQ(s[8], blanks(80));
  EXPECT_EQ(s[9], row80(blanks(32) + "FIELD DEFINITIONS"));
  EXPECT_EQ(s[10], std::string(80, '-'));
  EXPECT_EQ(s[11], kFieldTitles.substr(0, 80));
  EXPECT_EQ(s[12], row80(kFieldTitles.substr(80)));
  EXPECT_EQ(s[13], std::string(80, '-'));
  // Guards the sum of the column widths the expected line is built from; 80 of the 106 go on the
  // first row and 26 on the second.
  ASSERT_EQ(kAmountLine.size(), 106u);
  EXPECT_EQ(s[14], kAmountLine.substr(0, 80));
  EXPECT_EQ(s[15], row80(kAmountLine.substr(80)));
  EXPECT_EQ(s[16], blanks(80));
  EXPECT_EQ(s[17], row80("**End of report SALES1"));
}

// Field n starts at row 12 + 2n, so the fifth takes rows 22 and 23 and the sixth needs a new page.
// The first question logged belongs to the layout page, the second to this first page of fields.
TEST_F(Printout, ScreenFieldPagesBreakBeforeTheRowsRunOut) {
  numbered_lines(80, 1);
  for (int n = 1; n <= 6; ++n) {
    FieldRecord f = notes();
    f.name = "NOTE" + std::to_string(n);
    place(f, 1, 1 + 10 * n);
  }
  print("S{Enter}{Enter}{Enter}{Enter}");
  expect_all_keys_used();
  auto pages = log.asking("Next page or End print");
  ASSERT_EQ(pages.size(), 2u);
  const Screen& first = pages[1];  // the first page of fields
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(first[12 + 2 * n].substr(0, 12), padded("NOTE" + std::to_string(n), 12));
  // Without the blank line everything moves up one row: heading on rows 8 to 12, the sixth field
  // on 13 and 14, a blank row, then the end line on 16.
  const Screen last = log.asking("Press 'return' to continue").at(0);
  EXPECT_EQ(last[2], row80("Time:09:00" + blanks(66) + "  3"));
  EXPECT_EQ(last[8], row80(blanks(32) + "FIELD DEFINITIONS"));  // no blank line before it
  EXPECT_EQ(last[13].substr(0, 12), padded("NOTE6", 12));
  EXPECT_EQ(last[16], row80("**End of report SALES1"));
}

TEST_F(Printout, AReportWithoutFieldsStillPrintsTheFieldHeadingAndTheEnd) {
  report.last_line = 0;
  // The page question still comes after a layout without lines, so as many keys are needed as for
  // a one-page layout.
  print("S{Enter}{Enter}{Enter}");
  expect_all_keys_used();
  const Screen s = log.asking("Press 'return' to continue").at(0);
  EXPECT_EQ(s[9], row80(blanks(32) + "FIELD DEFINITIONS"));
  EXPECT_EQ(s[14], blanks(80));
  EXPECT_EQ(s[15], row80("**End of report SALES1"));
}

TEST_F(Printout, EndPrintAtThePageQuestionGoesStraightToTheLastQuestion) {
  numbered_lines(80, 20);
  print("S{Enter}E{Enter}{Enter}");
  expect_all_keys_used();
  EXPECT_EQ(log.asking("Next page or End print").size(), 1u);
  const Screen s = log.asking("Press 'return' to continue").at(0);
  EXPECT_EQ(s[22].substr(0, 3), "L15");
  EXPECT_EQ(s[2], row80("Time:09:00" + blanks(66) + "  1"));  // still page 1
}

// ---------------------------------------------------------------- the printer

using platform::PrinterResult;

TEST_F(Printout, ThePrinterGetsTheWholePrint) {
  sales_report();
  print("P{Enter}{Enter}");
  expect_all_keys_used();
  EXPECT_TRUE(log.asking("Align stationery. Press 'return' to continue").size() == 1);
  const std::vector<std::string>& lines = printed();
  // The setup string is kept as lines[0] and does not count as a line of the form, so line n of
  // page 1 is lines[n] and line n of page 2 is lines[66 + n]. The total is 1 + 66 + 17: seven
  // heading lines, four of field heading, four fields, a blank and the end line.
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[0], "\x0f");  // condensed: the normal width is below 132
  // Page 1: heading, ruler, layout.
  EXPECT_EQ(lines[1], "Date:22/12/26" + blanks(40) + kTitle + blanks(49) + "Page");
  EXPECT_EQ(lines[2], "Time:09:00" + blanks(118) + "  1");
  EXPECT_EQ(lines[3], blanks(55) + "REPORT DEFINITION PRINT");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "System: DEMO Demonstration system");
  EXPECT_EQ(lines[6], "Report: SALES1 Monthly sales");
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[8], std::string(132, '-'));
  // Thirteen tens and two more digits make 132 columns.
  EXPECT_EQ(lines[9], run("1234567890", 13) + "12");
  EXPECT_EQ(lines[10], std::string(132, '-'));
  // Layout lines go out with their trailing blanks to the full width, while the headings stop at
  // their last character.
  EXPECT_EQ(lines[11], padded("@HEADER", 132));
  EXPECT_EQ(lines[12], padded("--- Sales by month -", 132));
  // The start, continuation and point characters come out as "F", "+" and ".", each in the column
  // it has in the layout.
  EXPECT_EQ(lines[13], padded(blanks(10) + "F+++++.++" + blanks(10) + "F++", 132));
  EXPECT_EQ(lines[14], padded("F+++", 132));
  EXPECT_EQ(lines[15], padded("F" + std::string(39, '+'), 132));
  // Page 1 is finished with blank lines up to the form length of 66.
  for (int n = 16; n <= 66; ++n) EXPECT_EQ(lines[n], "") << n;
  // Page 2: heading, field heading, fields, end.
  EXPECT_EQ(lines[67], "Date:22/12/26" + blanks(40) + kTitle + blanks(49) + "Page");
  EXPECT_EQ(lines[68], "Time:09:00" + blanks(118) + "  2");
  EXPECT_EQ(lines[73], "");
  // Follows the page heading directly: the extra blank row that the screen has before its first
  // field heading is not printed here.
  EXPECT_EQ(lines[74], blanks(58) + "FIELD DEFINITIONS");
  EXPECT_EQ(lines[75], std::string(132, '-'));
  EXPECT_EQ(lines[76], kFieldTitles);
  EXPECT_EQ(lines[77], std::string(132, '-'));
  EXPECT_EQ(lines[78], kAmountLine);
  EXPECT_EQ(lines[79], kMonthLine);
  EXPECT_EQ(lines[80], kQuantityLine);
  EXPECT_EQ(lines[81], kNotesLine);
  EXPECT_EQ(lines[82], "");
  EXPECT_EQ(lines[83], "**End of report SALES1");
  // One print, ended by one form feed after its last line.
  EXPECT_EQ(form_feeds(), std::vector<std::size_t>{84});
  EXPECT_EQ(tm.printer.opens, 1);
  EXPECT_EQ(tm.printer.prints, 1);
  EXPECT_FALSE(tm.printer.is_open());
  // Row 25 told how to interrupt; row 24 is cleared at the end.
  EXPECT_EQ(tm.row(24), blanks(80));
  EXPECT_NE(tm.row(25).find("Print in progress. Press Ctrl & I to interrupt print"), std::string::npos);
}

TEST_F(Printout, TheSettingAndWidthFollowTheLayout) {
  // The cases fit one rule: the print wants 132 columns, or the layout width if that is more. The
  // normal setting is used if it reaches this or if there is no condensed one, otherwise the
  // condensed setting, and the print takes no more columns than it wants.
  struct Case {
    int normal, condensed, layout;
    std::string setup;
    std::size_t width;
  } cases[] = {
      {80, 132, 132, "\x0f", 132},   // condensed
      {80, 0, 132, "\x12", 80},      // no condensed setting
      {132, 160, 120, "\x12", 132},  // normal is wide enough
      {132, 233, 200, "\x0f", 200},  // wider than the layout: the layout's width
      {136, 0, 100, "\x12", 132},    // never above 132 for a narrow layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.normal) + "/" + std::to_string(c.condensed) + " layout " +
                 std::to_string(c.layout));
    // Drops the lines of the case before; without this lines[0] would still be the first case's
    // setup string.
    tm.printer.clear();
    p.config.normal_width = c.normal;
    p.config.condensed_width = c.condensed;
    numbered_lines(c.layout, 1);
    print("P{Enter}{Enter}");
    const std::vector<std::string>& lines = printed();
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[0], c.setup);
    EXPECT_EQ(lines[8].size(), c.width);  // the ruler
    // The layout line in pieces of the print width.
    EXPECT_EQ(lines[11], report.lines[1].substr(0, c.width));
    if (c.width < static_cast<std::size_t>(c.layout)) {
      // In the second case the 132 columns of the layout are printed as 80 and then 52.
      EXPECT_EQ(lines[12], report.lines[1].substr(c.width));
    }
    painter::close_report_definition(p);
  }
}

TEST_F(Printout, ZeroWidthsPrintOneColumn) {
  p.config.normal_width = 0;
  p.config.condensed_width = 0;
  numbered_lines(5, 1);
  print("P{Enter}{Enter}");
  const std::vector<std::string>& lines = printed();
  // Makes sure that the loop below has lines to look at. It starts at 1 because the setup string
  // is not cut to the print width.
  ASSERT_GT(lines.size(), 10u);
  for (std::size_t n = 1; n < lines.size(); ++n) EXPECT_LE(lines[n].size(), 1u) << n;
}

TEST_F(Printout, PrinterPagesEndAtThePrintLinesAndFillTheForm) {
  p.config.print_lines = 14;
  p.config.form_length = 20;
  // Four of the six layout lines fit on page 1. Page 2 begins at lines[21], after the setup string
  // and 20 form lines, and its ten heading and ruler lines put L05 at lines[31].
  numbered_lines(132, 6);
  print("P{Enter}{Enter}");
  const std::vector<std::string>& lines = printed();
  ASSERT_GT(lines.size(), 31u);
  // Page 1: 10 heading and ruler lines, then layout lines 1-4 (lines used 14).
  EXPECT_EQ(lines[11].substr(0, 3), "L01");
  EXPECT_EQ(lines[14].substr(0, 3), "L04");
  for (int n = 15; n <= 20; ++n) EXPECT_EQ(lines[n], "") << n;  // lines 15 to 20 of the form
  EXPECT_EQ(lines[21].substr(0, 5), "Date:");
  EXPECT_EQ(lines[22].substr(lines[22].size() - 3), "  2");
  EXPECT_EQ(lines[28], std::string(132, '-'));  // the ruler again
  EXPECT_EQ(lines[31].substr(0, 3), "L05");
}

TEST_F(Printout, TabEndsThePrintOtherKeysAreDropped) {
  numbered_lines(80, 3);
  print("P{Enter}{Enter}{Ctrl+I}");
  expect_all_keys_used();
  // One setup string, seven heading lines and three ruler lines make 11. An interrupted print has
  // no end line but still gets its form feed and is closed.
  EXPECT_EQ(printed().size(), 11u);  // set-up, heading and ruler: interrupted before line 1
  EXPECT_EQ(form_feeds(), std::vector<std::size_t>{11});
  EXPECT_FALSE(tm.printer.is_open());

  tm.printer.clear();
  painter::close_report_definition(p);
  // Both keys must be read while printing, or they would stay pending, yet the print runs to its
  // end line.
  print("P{Enter}{Enter}xy");
  expect_all_keys_used();
  ASSERT_FALSE(printed().empty());
  EXPECT_EQ(printed().back(), "**End of report SALES1");
  EXPECT_EQ(form_feeds(), std::vector<std::size_t>{printed().size()});
}

TEST_F(Printout, APrinterThatFailsAtTheSetupAsksRetryOrAbandon) {
  struct Case {
    const char* what;
    int failing_opens;  // every open of the two fails
    int failing_line;   // 1: the setup string is not taken
    PrinterResult failure;
    const char* last_reply;
  } cases[] = {
      {"no printer answers", 2, 0, PrinterResult::NotStarted, "A{Enter}"},
      {"the printer file cannot be opened", 2, 0, PrinterResult::FileNotOpened, "{Esc}"},
      {"the printer stops at the setup string", 0, 1, PrinterResult::Stopped, "A{Enter}"},
      {"the printer file cannot be written", 0, 1, PrinterResult::WriteFailed, "{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    tm.printer.clear();
    tm.printer.failing_opens = c.failing_opens;
    tm.printer.open_failure = c.failure;
    tm.printer.failing_line = c.failing_line;
    tm.printer.write_failure = c.failure;
    // The beep count runs on across the cases, so each case compares with its own starting value:
    // one beep for each time the question is asked.
    int beeps = tm.sound.beeps;
    numbered_lines(80, 2);
    print(std::string("P{Enter}{Wait 5}R{Enter}{Wait 5}") + c.last_reply);
    expect_all_keys_used();
    auto asked = log.asking("Retry or Abandon print (R/A)");
    // The question is the same both times; asking() counts it again because the Enter of the first
    // reply was read in between.
    ASSERT_EQ(asked.size(), 2u);  // once more after Retry
    for (const Screen& s : asked) EXPECT_NE(s[25].find("Printer error"), std::string::npos);
    EXPECT_EQ(tm.sound.beeps - beeps, 2);
    // The stationery question comes only after the setup string was taken, so neither failure gets
    // that far.
    EXPECT_TRUE(log.asking("Align stationery").empty());
    EXPECT_EQ(tm.row(1).find("Date:"), std::string::npos);
    // Retry started the set-up again; each print that opened was ended.
    EXPECT_EQ(tm.printer.opens, 2);
    EXPECT_FALSE(tm.printer.is_open());
    EXPECT_TRUE(printed().empty());
    painter::close_report_definition(p);
  }
}

TEST_F(Printout, RetryOnceThePrinterAnswersPrintsFromTheSetup) {
  tm.printer.failing_opens = 1;
  numbered_lines(80, 2);
  print("P{Enter}{Wait 5}R{Enter}{Enter}");
  expect_all_keys_used();
  EXPECT_EQ(log.asking("Retry or Abandon print (R/A)").size(), 1u);
  EXPECT_EQ(log.asking("Align stationery").size(), 1u);
  // The failed open counts as an open but not as a print, hence two opens and one print.
  EXPECT_EQ(tm.printer.opens, 2);
  EXPECT_EQ(tm.printer.prints, 1);
  const std::vector<std::string>& lines = printed();
  ASSERT_GT(lines.size(), 2u);
  // An 80-column layout also prints condensed, although the normal width of 80 would hold it. The
  // setup string appears once, followed at once by the heading.
  EXPECT_EQ(lines[0], "\x0f");
  EXPECT_EQ(lines[1].substr(0, 5), "Date:");
  EXPECT_EQ(lines.back(), "**End of report SALES1");
  EXPECT_EQ(form_feeds(), std::vector<std::size_t>{lines.size()});
}

// Once the stationery question is passed there is no retry: the failure leaves print() as a
// RuntimeError whose number depends on the printer's result.
TEST_F(Printout, APrinterFailureAfterTheSetupIsARunTimeError) {
  struct Case {
    const char* what;
    int failing_line;
    PrinterResult write_failure, close_failure;
    int error;
    bool all_printed;  // the failure came when the print ended
  } cases[] = {
      {"the printer stops taking lines", 3, PrinterResult::Stopped, PrinterResult::Ok, 25, false},
      {"the printer file cannot be written", 3, PrinterResult::WriteFailed, PrinterResult::Ok, 72, false},
      {"the printer reports a failure at the end", 0, PrinterResult::Ok, PrinterResult::CommandFailed, 57,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    tm.printer.clear();
    tm.printer.failing_line = c.failing_line;
    tm.printer.write_failure = c.write_failure;
    tm.printer.close_failure = c.close_failure;
    numbered_lines(80, 3);
    try {
      print("P{Enter}{Enter}");
      // Without this a print that returned normally would skip the check of the error number and
      // could go unnoticed.
      ADD_FAILURE() << "the print ended without an error";
    } catch (const framework::RuntimeError& e) {
      EXPECT_EQ(e.number, c.error);
    }
    EXPECT_TRUE(log.asking("Retry or Abandon print").empty());
    // The print was ended on the way to the error trap.
    EXPECT_FALSE(tm.printer.is_open());
    EXPECT_EQ(tm.printer.prints, 1);
    if (c.all_printed) {
      ASSERT_FALSE(printed().empty());
      EXPECT_EQ(printed().back(), "**End of report SALES1");
    } else {
      EXPECT_EQ(printed().size(), 2u);  // the setup string and the first heading line
      EXPECT_TRUE(form_feeds().empty());
    }
    // The error left print() with the definition still open, so it is closed here for the next
    // case.
    painter::close_report_definition(p);
  }
}

// ------------------------------------------------------- the standard printer

// The print-out on the standard printer of the platform: the lines go where
// the user's setting sends them.
class StandardPrintout : public Printout {
 protected:
  // The machine is built with the real printer in place of the capturing one, so printed() and
  // form_feeds() stay empty and these tests read the files written in the temporary folder.
  StandardPrintout() : Printout(PrinterKind::Standard) {}
};

TEST_F(StandardPrintout, WithoutASettingThePrinterFileHoldsTheWholePrint) {
  sales_report();
  print("P{Enter}{Enter}");
  expect_all_keys_used();
  std::string tail;
  std::vector<std::string> lines = printer_file_lines(&tail);
  // In the file the form feed stands after the last CR LF with no line end of its own. The lines
  // before it have the same positions as in the test of the capturing printer.
  EXPECT_EQ(tail, "\f");
  ASSERT_EQ(lines.size(), 84u);
  EXPECT_EQ(lines[0], "\x0f");
  EXPECT_EQ(lines[1], "Date:22/12/26" + blanks(40) + kTitle + blanks(49) + "Page");
  EXPECT_EQ(lines[78], kAmountLine);
  EXPECT_EQ(lines[83], "**End of report SALES1");
  EXPECT_EQ(tm.printer.opens, 0);
}

TEST_F(StandardPrintout, APrinterCommandGetsTheLinesOnItsInput) {
  // The script copies its standard input to the file named by its first argument, so the setting
  // has to work as a command with an argument, not just as a program name.
  std::ofstream("print.sh", std::ios::binary) << "#!/bin/sh\ncat > \"$1\"\n";
  fs::permissions("print.sh", fs::perms::owner_all);
  const fs::path out = fs::current_path() / "piped.txt";
  ::setenv(platform::kPrinterVariable,
           ((fs::current_path() / "print.sh").string() + " " + out.string()).c_str(), 1);
  sales_report();
  print("P{Enter}{Enter}");
  // Reading straight after print() relies on the command having finished by the time the print-out
  // returns.
  const std::string bytes = read_bytes(out);
  EXPECT_FALSE(fs::exists("PRINTER.PRN"));
  // A command gets its lines ended by LF alone, where the printer file has CR LF.
  EXPECT_EQ(bytes.find('\r'), std::string::npos);
  EXPECT_EQ(bytes.substr(0, 2), "\x0f\n");
  EXPECT_NE(bytes.find("\n" + kAmountLine + "\n"), std::string::npos);
  const std::string end = "\n**End of report SALES1\n\f";
  ASSERT_GE(bytes.size(), end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

TEST_F(StandardPrintout, APrinterThatCannotStartAsksRetryOrAbandon) {
  struct Case {
    const char* setting;  // nullptr: the printer file, made unopenable
    const char* last_reply;
  } cases[] = {{"quorva-no-such-printer-command", "A{Enter}"}, {nullptr, "{Esc}"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "printer file");
    log.clear();
    int beeps = tm.sound.beeps;
    // A command that does not exist has to be noticed during the setup, before the stationery
    // question. In the second case the variable is unset again, and a folder with the printer
    // file's name keeps that file from being opened.
    if (c.setting) ::setenv(platform::kPrinterVariable, c.setting, 1);
    else fs::create_directory("PRINTER.PRN");
    numbered_lines(80, 2);
    print(std::string("P{Enter}{Wait 5}R{Enter}{Wait 5}") + c.last_reply);
    expect_all_keys_used();
    auto asked = log.asking("Retry or Abandon print (R/A)");
    ASSERT_EQ(asked.size(), 2u);  // once more after Retry
    for (const Screen& s : asked) EXPECT_NE(s[25].find("Printer error"), std::string::npos);
    EXPECT_EQ(tm.sound.beeps - beeps, 2);
    EXPECT_TRUE(log.asking("Align stationery").empty());
    EXPECT_EQ(tm.row(1).find("Date:"), std::string::npos);
    ::unsetenv(platform::kPrinterVariable);
    painter::close_report_definition(p);
  }
}

}  // namespace
}  // namespace printout_test
