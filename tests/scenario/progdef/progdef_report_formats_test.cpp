// VOLTRA3's report formats screen: its layout, the configuration defaults
// for values left at 0, the refusals of each question, the paper-width
// warning, the confirmation and its N, the checks of a stored report, the
// form keys while backing out, and the bytes of the "I" entry stored.
#include "definitions/bytes.h"
#include "tests/scenario/progdef/progdef_fixture.h"

namespace progdef_test {
namespace {

using progdef::Leave;

std::string mbf(float value) {
  std::string b(4, '\0');
  definitions::bytes::put_mbf(b, 0, value);
  return b;
}

// The "I" entry as stored: report and printer NUL-padded to 10, form length
// and print lines as bytes, the width as an MBF single.
std::string format_entry(const std::string& report, const std::string& printer, int form_length,
                         int print_lines, float width) {
  std::string k = "I" + nul_padded(report, 10) + nul_padded(printer, 10) + byte(form_length) +
                  byte(print_lines) + mbf(width);
  k.erase(k.find_last_not_of('\0') + 1);
  return k;
}

class ReportFormats : public ProgdefFixture {};

TEST_F(ReportFormats, ScreenLayoutAndEscapeBacksOut) {
  start();
  then(
      [&] {
        EXPECT_NE(tm.row(3).find("PROGRAM DEFINITION - REPORT FORMATS"), std::string::npos) << tm.dump();
        EXPECT_EQ(text_at(5, 2, 9), "Program :");
        EXPECT_EQ(text_at(5, 21, 28), "RPT1 Customer report program");
        EXPECT_EQ(text_at(6, 2, 9), "Type    :");
        EXPECT_EQ(text_at(6, 21, 6), "Report");
        EXPECT_EQ(text_at(7, 2, 9), "System  :");
        EXPECT_EQ(text_at(7, 21, 18), "SALES Sales ledger");
        EXPECT_EQ(text_at(10, 12, 11), "Report Name");
        EXPECT_EQ(text_at(11, 12, 11), "Description");
        EXPECT_EQ(text_at(13, 12, 8), "DEFAULT:");
        EXPECT_EQ(text_at(14, 14, 12), "Printer name");
        EXPECT_EQ(text_at(15, 14, 11), "Form length");
        EXPECT_EQ(text_at(16, 14, 11), "Print lines");
        EXPECT_EQ(text_at(17, 14, 11), "Print width");
        EXPECT_EQ(tm.video.at(9, 10).ch, 0xDA);  // box corners
        EXPECT_EQ(tm.video.at(18, 70).ch, 0xD9);
        EXPECT_EQ(tm.video.at(12, 31).ch, 0xC5);  // the dividers cross
        EXPECT_NE(tm.row(24).find("Enter the name of a previously defined report"), std::string::npos);
        EXPECT_EQ(tm.video.cursor_row, 10);
        EXPECT_EQ(tm.video.cursor_col, 35);
      },
      "{Esc}");
  const Outcome o = run(progdef::report_formats);
  EXPECT_EQ(o.leave, Leave::Back);
  EXPECT_EQ(s.values.back_out, 1);
  EXPECT_TRUE(entries("I").empty());
}

// A stored format with every number 0 and no printer: the configuration's
// printer, form length, print lines and width are offered.
TEST_F(ReportFormats, ZerosOfferTheConfigurationDefaults) {
  pd_keys.push_back(format_entry(kReport, "", 0, 0, 0));
  start();
  then([&] { EXPECT_EQ(text_at(11, 35, 15), "Customer report") << tm.dump(); }, "{Enter}");
  then([&] { EXPECT_EQ(text_at(14, 35, 8), "STANDARD") << tm.dump(); }, "{Enter}");
  then([&] { EXPECT_EQ(text_at(15, 35, 3), "66_") << tm.dump(); }, "{Enter}");  // in the edit
  then(
      [&] {
        EXPECT_EQ(text_at(16, 35, 3), "60_") << tm.dump();
        EXPECT_NE(tm.row(24).find("Enter the no. of lines to be printed per page (1 to 66"),
                  std::string::npos);
      },
      "{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(17, 35, 5), "8____") << tm.dump();
        EXPECT_NE(
            tm.row(24).find("Enter the width of the paper that will be used (ie. 13.3 for 14.5 inch paper)"),
            std::string::npos);
      },
      "{Enter}");
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward);
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "STANDARD", 66, 60, 8.0f)});
  EXPECT_FALSE(message_shown("Please check paper width"));
}

// A new format: the report named, a printer from FD01A, 66 lines of which
// print lines 66 pass and 67 are refused.
TEST_F(ReportFormats, PrintLinesUpToTheFormLength) {
  start();
  then(std::string(kReport) + "{Enter}WIDE{Enter}66{Enter}67{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("No. of lines must be 1 to 66")) << tm.dump();
        EXPECT_EQ(text_at(16, 35, 3), "60_");  // the previous value again
      },
      "66{Enter}13.3{Enter}Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward);
  const std::vector<std::string> stored = entries("I");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], format_entry(kReport, "WIDE", 66, 66, 13.3f));
  EXPECT_EQ(stored[0].substr(23, 4), "\xCD\xCC\x54\x84");
  EXPECT_FALSE(message_shown("Please check paper width"));
}

struct WidthCase {
  const char* typed;
  float stored;
  bool warned;
};
void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.typed; }
class PaperWidth : public ReportFormats, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(PaperWidth, OutsideEightTo13Point3IsWarnedAndStored) {
  const WidthCase c = GetParam();
  start();
  then(std::string(kReport) + "{Enter}{Enter}{Enter}{Enter}" + c.typed + "{Enter}");
  // The warning empties the keyboard: the reply is typed once it has gone.
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(message_shown("Please check paper width"), c.warned) << c.typed;
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "STANDARD", 66, 60, c.stored)})
      << c.typed;
}
INSTANTIATE_TEST_SUITE_P(Widths, PaperWidth,
                         ::testing::Values(WidthCase{"7.9", 7.9f, true}, WidthCase{"13.4", 13.4f, true},
                                           WidthCase{"8.0", 8.0f, false}, WidthCase{"13.3", 13.3f, false}));

TEST_F(ReportFormats, RefusalsKeepThePreviousValue) {
  start();
  then(std::string(kReport) + "{Enter}LASER{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Printer not previously defined")) << tm.dump();
        EXPECT_EQ(text_at(14, 35, 8), "STANDARD");
      },
      "{Enter}0{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Length must be greater than zero")) << tm.dump();
        EXPECT_EQ(text_at(15, 35, 3), "66_");
      },
      "256{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Length must be 1 to 255")) << tm.dump(); },
       "255{Enter}255{Enter}0{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Width must be greater than zero")) << tm.dump(); },
       "{Enter}Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward);
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "STANDARD", 255, 255, 8.0f)});
}

// N goes back to the report name with every value typed still shown; Esc
// then backs out with nothing stored.
TEST_F(ReportFormats, NoToTheConfirmationKeepsTheValues) {
  start();
  then(std::string(kReport) + "{Enter}WIDE{Enter}72{Enter}70{Enter}13.3{Enter}N{Enter}");
  then(
      [&] {
        EXPECT_EQ(tm.video.cursor_row, 10) << tm.dump();
        EXPECT_EQ(text_at(10, 35, 7), kReport);
        EXPECT_EQ(text_at(14, 35, 4), "WIDE");
        EXPECT_EQ(text_at(15, 35, 3), " 72");
        EXPECT_EQ(text_at(16, 35, 3), " 70");
        EXPECT_EQ(text_at(17, 35, 5), " 13.3");
      },
      "{Enter}{Enter}{Enter}{Enter}{Enter}");
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward);
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "WIDE", 72, 70, 13.3f)});
}

TEST_F(ReportFormats, NothingIsStoredBeforeTheConfirmation) {
  pd_keys.push_back(format_entry(kReport, "WIDE", 72, 70, 13.3f));
  start();
  then("{Enter}STANDARD{Enter}50{Enter}{Esc}{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "WIDE", 72, 70, 13.3f)});
}

// A stored report whose layout has been deleted: the two-line message, then
// the report name is asked again.
TEST_F(ReportFormats, StoredReportWithoutItsLayout) {
  pd_keys.push_back(format_entry(kReport, "WIDE", 72, 70, 13.3f));
  ASSERT_TRUE(platform::delete_file(std::string(kReport) + ".RL"));
  start();
  then(
      [&] {
        EXPECT_TRUE(
            shown_on_rows("You must now re-enter the report name", "Report not on development data disk"))
            << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 10);
        EXPECT_EQ(tm.video.cursor_col, 35);
      },
      "{Enter}");
  // Typed again, the missing layout is refused on row 25.
  then(
      [&] {
        EXPECT_NE(tm.row(25).find("Report not on development data disk"), std::string::npos) << tm.dump();
      },
      "{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
}

TEST_F(ReportFormats, ReportOfAnotherSystem) {
  write_report("OTHERRPT", "Other report", "OTHER", {"@HEADER"}, 80);
  pd_keys.push_back(format_entry("OTHERRPT", "WIDE", 72, 70, 13.3f));
  start();
  then(
      [&] {
        EXPECT_TRUE(shown_on_rows("Report OTHERRPT has an inconsistent System name",
                                  "You must now re-enter the report name"))
            << tm.dump();
      },
      "{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Report uses a different system")) << tm.dump(); }, "{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
}

// While backing out, a form key leaves any question for the confirmation.
TEST_F(ReportFormats, FormKeyJumpsToTheConfirmationWhileBackingOut) {
  pd_keys.push_back(format_entry(kReport, "WIDE", 72, 70, 13.3f));
  start(4, 1);
  then([&] { EXPECT_EQ(tm.video.cursor_row, 10) << tm.dump(); }, "{Alt+J}");
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct"), std::string::npos) << tm.dump(); },
       "Y{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Forward);
  EXPECT_EQ(entries("I"), std::vector<std::string>{format_entry(kReport, "WIDE", 72, 70, 13.3f)});
}

TEST_F(ReportFormats, FormKeyIsAnOrdinaryKeyOtherwise) {
  start();
  then("{Alt+J}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 10) << tm.dump(); }, "{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
}

// A program of another type may go without a report: the old entry goes.
TEST_F(ReportFormats, EmptyReportNameOfAnotherProgramTypeDeletesTheFormat) {
  pd_keys[0] = header_entry(1);
  pd_keys.push_back(format_entry(kReport, "WIDE", 72, 70, 13.3f));
  start();
  then("{Ctrl+Y}{Enter}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
  EXPECT_TRUE(entries("I").empty());
}

TEST_F(ReportFormats, EmptyPrinterNameShowsThePrinters) {
  start();
  then(std::string(kReport) + "{Enter}{Ctrl+Y}{Enter}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(13, 34).ch, 0xC9) << tm.dump();
        EXPECT_NE(tm.row(14).find("STANDARD"), std::string::npos);
        EXPECT_NE(tm.row(15).find("WIDE"), std::string::npos);
      },
      "{Down}{Enter}");
  then([&] { EXPECT_EQ(text_at(14, 35, 4), "WIDE") << tm.dump(); }, "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
}

TEST_F(ReportFormats, EmptyReportNameShowsTheReportList) {
  start();
  then("{Ctrl+Y}{Enter}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(9, 34).ch, 0xC9) << tm.dump();  // the double-framed list
        EXPECT_NE(tm.row(10).find(kReport), std::string::npos);
      },
      "{Enter}");
  then([&] { EXPECT_EQ(text_at(10, 35, 7), kReport) << tm.dump(); }, "{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_formats).leave, Leave::Back);
}

}  // namespace
}  // namespace progdef_test
