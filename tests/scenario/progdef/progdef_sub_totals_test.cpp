// The sub-totals screen: when the step is used (report programs whose
// layout has a total section), its sequences, the list of ten positions, the
// entry dialog with "REPORT", elements and duplicate refusals, and the "K"
// entries stored when a sequence is left with Return.
#include <gtest/gtest.h>

#include "tests/scenario/progdef/progdef_fixture_v3.h"

namespace progdef_v3_test {
namespace {

using progdef::Leave;
using SubTotals = SubTotalsRangesFixture;

// ORDERS has three sequences. After a test has left the first with Return, these two keys leave
// the other two as they are, and the screen ends with Forward.
constexpr const char* kLeaveOthers = "{Enter}{Enter}";

TEST_F(SubTotals, ShowsTheSequenceWithItsTenPositionsAndHelpLines) {
  start();
  const Outcome o = run(progdef::sub_totals, "{Esc}");
  ASSERT_EQ(o.leave, Leave::Back) << tm.dump();
  ASSERT_EQ(keyboard.screens.size(), 1u);
  // Recorded rows count from 0: screen[8] is row 9, and position 1, at index 11, is row 12, where
  // the cursor stands. shown_field() adds one character on either side, so a field of 50 takes up
  // 52.
  const std::vector<std::string>& screen = keyboard.screens[0];
  EXPECT_NE(screen[2].find("PROGRAM DEFINITION - TOTALS"), std::string::npos);
  EXPECT_EQ(screen[8].substr(1, 9), "Sequence:");
  EXPECT_EQ(screen[8].substr(11, 52), shown_field("By order number", 50));
  std::string columns = "        FIELD NAME        DESCRIPTION";
  columns.resize(80, ' ');
  EXPECT_EQ(screen[10], columns);
  for (int position = 1; position <= 10; ++position) {
    std::string number = std::to_string(position);
    number = std::string(3 - number.size(), ' ') + number + ".";
    EXPECT_EQ(screen[position + 10].substr(0, 4), number) << position;
    EXPECT_EQ(screen[position + 10].substr(25, 47), shown_field("", 45)) << position;
  }
  const std::string help1 = "Move cursor by using \x18 \x19 Home End. Use \x1a to enter a total.";
  const std::string help2 = "INSert a total   DELete a total   ESC to quit   \x1b\xd9 to update";
  // Both help lines are centred on 80 columns: the first has 58 characters and starts at index 11,
  // the second has 60 and starts at 10. An escape counts as one character.
  EXPECT_EQ(screen[23].substr((80 - help1.size()) / 2, help1.size()), help1);
  EXPECT_EQ(screen[24].substr((80 - help2.size()) / 2, help2.size()), help2);
  EXPECT_EQ(keyboard.cursors[0].row, 12);
  EXPECT_EQ(keyboard.cursors[0].col, 8);
  EXPECT_EQ(keyboard.cursors[0].top, 0);
}

TEST_F(SubTotals, ReportOnANewPositionIsTheReportTotal) {
  start();
  // Right opens the entry dialog. The first Return takes REPORT, the second accepts the
  // description the screen supplies, and the third leaves the sequence, which is what stores the
  // entry.
  const Outcome o =
      run(progdef::sub_totals, std::string("{Right}REPORT{Enter}{Enter}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("K"), std::vector<std::string>{sub_total_entry(1, 1, "REPORT", "Total for Report")});
}

TEST_F(SubTotals, ReportOnAnArrayPositionTakesElementZero) {
  // The position starts with element 3 of MONTHS. REPORT has no elements, so the 3 must be reset
  // to 0 or the stored total would keep an element of the field it replaced.
  start("ORDERS", {sub_total_entry(1, 1, "MONTHS", "By month", 3)});
  const Outcome o =
      run(progdef::sub_totals, std::string("{Right}REPORT{Enter}{Enter}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("K"), std::vector<std::string>{sub_total_entry(1, 1, "REPORT", "Total for Report", 0)});
}

TEST_F(SubTotals, ChangingTheFieldReplacesTheDescriptionAndKeepingItKeepsTheTypedOne) {
  start("ORDERS", {sub_total_entry(1, 1, "AMOUNT", "My amount"), sub_total_entry(1, 2, "CODE", "My code")});
  // On position 1 the field is accepted unchanged, so "My amount" stays. Finishing the dialog
  // moves the cursor to position 2, where CODE gives way to ACTIVE and "My code" to the
  // description made from the new field.
  const Outcome o =
      run(progdef::sub_totals,
          std::string("{Right}{Enter}{Enter}{Right}ACTIVE{Enter}{Enter}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("K"),
            (std::vector<std::string>{sub_total_entry(1, 1, "AMOUNT", "My amount"),
                                      sub_total_entry(1, 2, "ACTIVE", "Total for Active customer")}));
}

TEST_F(SubTotals, TwoElementsOfOneArrayAreAllowedButNotTheSameElementTwice) {
  start();
  // The second MONTHS is first given element 1, which position 1 already has. After the refusal
  // the dialog still asks for the element, so typing 2 is enough to make the entry valid, and row
  // 13 shows it as "MONTHS (2)".
  const Outcome o =
      run(progdef::sub_totals, {"{Right}MONTHS{Enter}1{Enter}{Enter}{Right}MONTHS{Enter}1{Enter}",
                                std::string("2{Enter}{Enter}{Enter}") + kLeaveOthers});
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_TRUE(row24_shown("The field is defined as an array. Enter a number 1 to 12"));
  EXPECT_TRUE(message_shown("The same field cannot be entered twice"));
  EXPECT_EQ(entries("K"),
            (std::vector<std::string>{sub_total_entry(1, 1, "MONTHS", "Total for Monthly sales", 1),
                                      sub_total_entry(1, 2, "MONTHS", "Total for Monthly sales", 2)}));
  EXPECT_TRUE(shown_at(13, 9, "MONTHS (2)"));
}

TEST_F(SubTotals, TheSameFieldTwiceIsRefused) {
  start("ORDERS", {sub_total_entry(1, 1, "CODE", "By code"), sub_total_entry(1, 2, "REPORT", "All")});
  // CODE and REPORT are each refused on position 3, which Esc leaves empty.
  const Outcome o = run(progdef::sub_totals, {"{Down}{Down}{Right}CODE{Enter}", "REPORT{Enter}",
                                              std::string("{Esc}{Enter}") + kLeaveOthers});
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_TRUE(message_shown("The same field cannot be used twice"));
  EXPECT_EQ(entries("K"), (std::vector<std::string>{sub_total_entry(1, 1, "CODE", "By code"),
                                                    sub_total_entry(1, 2, "REPORT", "All")}));
}

TEST_F(SubTotals, AFieldNotOnTheSystemIsRefused) {
  start();
  const Outcome o =
      run(progdef::sub_totals, {"{Right}NOSUCH{Enter}", std::string("{Esc}{Enter}") + kLeaveOthers});
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_TRUE(message_shown("Field not on system definition"));
  EXPECT_TRUE(entries("K").empty());
}

TEST_F(SubTotals, InsertAndDeleteMoveThePositionsAndTheSaveClosesThemUp) {
  start("ORDERS", {sub_total_entry(1, 1, "F1", "D1"), sub_total_entry(1, 2, "F2", "D2"),
                   sub_total_entry(1, 3, "F3", "D3")});
  // Delete on position 2 leaves F1, F3; Insert makes that F1, empty, F3, and REPORT fills the gap.
  // The last Insert is made further down, behind F3, and leaves no entry of its own, so the
  // numbers stored run from 1 to 3.
  const Outcome o =
      run(progdef::sub_totals,
          std::string("{Down}{Del}{Ins}{Right}REPORT{Enter}{Enter}{Down}{Down}{Ins}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("K"), (std::vector<std::string>{sub_total_entry(1, 1, "F1", "D1"),
                                                    sub_total_entry(1, 2, "REPORT", "Total for Report"),
                                                    sub_total_entry(1, 3, "F3", "D3")}));
}

TEST_F(SubTotals, InsertOnAFullListDoesNothing) {
  std::vector<std::string> ten;
  for (int n = 1; n <= 10; ++n)
    ten.push_back(sub_total_entry(1, n, "F" + std::to_string(n), "D" + std::to_string(n)));
  start("ORDERS", ten);
  // The first recorded screen is from before Ins and the second from before Return, so comparing
  // rows 12 to 21 shows what Ins did. An insert would have pushed F10 off the list.
  const Outcome o = run(progdef::sub_totals, std::string("{Ins}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  for (int row = 12; row <= 21; ++row)
    EXPECT_EQ(keyboard.screens[1][row - 1], keyboard.screens[0][row - 1]) << row;
  EXPECT_EQ(entries("K"), ten);
}

TEST_F(SubTotals, EscOnTheFirstSequenceBacksOutWithoutSaving) {
  start();
  const Outcome o = run(progdef::sub_totals, "{Right}REPORT{Enter}{Enter}{Esc}");
  EXPECT_EQ(o.leave, Leave::Back) << tm.dump();
  EXPECT_TRUE(entries("K").empty());
}

TEST_F(SubTotals, OnlyATotalSectionTagInCapitalsOrSmallLettersEnablesTheStep) {
  start();
  // The tag has to stand at the very start of the line and be in one case throughout, but more
  // text may follow: "@TOTALS and more" counts, "@Total" and " @TOTAL" do not.
  const struct {
    const char* line;
    bool enables;
  } cases[] = {{"@TOTAL", true},  {"@total", true},   {"@TOTALS and more", true},
               {"@Total", false}, {" @TOTAL", false}, {"TOTAL", false},
               {"@TOTA", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    write_report("SALESREP", {"@HEADER", "~ line", c.line, "  Total"});
    // Without this the count of screens below would include those of the cases before.
    keyboard.screens.clear();
    const Outcome o = run(progdef::sub_totals, c.enables ? "{Esc}" : "");
    // Enabled, the first sequence is shown and Esc backs out; otherwise the
    // step passes on to the ranges without a key.
    EXPECT_EQ(o.leave, c.enables ? Leave::Back : Leave::Forward);
    EXPECT_EQ(keyboard.screens.size(), c.enables ? 1u : 0u);
  }
}

TEST_F(SubTotals, RelativeFilePrimaryShowsOneSequenceRecordNumber) {
  start("LEDGER");
  // There is one sequence here, so the Return that leaves it ends the screen and kLeaveOthers is
  // not added.
  const Outcome o = run(progdef::sub_totals, "{Right}REPORT{Enter}{Enter}{Enter}");
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  ASSERT_FALSE(keyboard.screens.empty());
  EXPECT_EQ(keyboard.screens[0][8].substr(12, 13), "Record number");
  EXPECT_EQ(entries("K"), std::vector<std::string>{sub_total_entry(1, 1, "REPORT", "Total for Report")});
}

TEST_F(SubTotals, SequentialFilePrimaryShowsOneSequenceSequential) {
  start("JOURNAL");
  const Outcome o = run(progdef::sub_totals, "{Enter}");
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  ASSERT_EQ(keyboard.screens.size(), 1u);
  EXPECT_EQ(keyboard.screens[0][8].substr(12, 10), "Sequential");
}

TEST_F(SubTotals, NoReportLayoutPassesOnOrBacksOut) {
  report_name = "";
  start();
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Forward);
  EXPECT_TRUE(message_shown("No report layout defined"));
  // With back_out set the same skipped step is passed backwards, so that a user who is backing out
  // is not sent forward again.
  s.values.back_out = 1;
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Back);
  EXPECT_TRUE(keyboard.screens.empty());
}

TEST_F(SubTotals, AReportThatIsNotOnTheDiskPassesOn) {
  report_name = "NOREP";
  start();
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Forward);
  EXPECT_TRUE(message_shown("The report layout is not on the data disk"));
  EXPECT_TRUE(keyboard.screens.empty());
}

TEST_F(SubTotals, OtherProgramTypesAndPrimaryKindsHaveNoSubTotals) {
  start("NOTES");
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Forward);
  // The editor's escape indication turns the direction of a skipped step just as back_out does in
  // the next test.
  p.editor.escaped = true;
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Back);
  EXPECT_TRUE(keyboard.screens.empty());
}

TEST_F(SubTotals, AProgramThatIsNotAReportHasNoSubTotals) {
  start("ORDERS", {}, /*type=*/2);
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Forward);
  s.values.back_out = 1;
  EXPECT_EQ(run(progdef::sub_totals, "").leave, Leave::Back);
  EXPECT_TRUE(keyboard.screens.empty());
}

}  // namespace
}  // namespace progdef_v3_test
