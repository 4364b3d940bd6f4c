// The range criteria screen: the list of five positions per sequence, its
// keys, the entry dialog with its defaults and refusals, and the "L" and
// "L1" entries stored when a sequence is left with Return.
#include <gtest/gtest.h>

#include "tests/scenario/progdef/progdef_fixture_v3.h"

namespace progdef_v3_test {
namespace {

using progdef::Leave;
using Ranges = SubTotalsRangesFixture;

// Return on the sequences 2 and 4 that follow the first.
constexpr const char* kLeaveOthers = "{Enter}{Enter}";

// Esc on the first sequence leaves the screen after a single key wait, so screens[0] and
// cursors[0] hold the untouched opening picture. Screen vectors count rows and columns from 0,
// while tm.attr and the cursor count from 1: screen[8] is row 9.
TEST_F(Ranges, ShowsTheSequenceWithItsPositionsAndHelpLines) {
  start();
  const Outcome o = run(progdef::ranges, "{Esc}");
  ASSERT_EQ(o.leave, Leave::Back) << tm.dump();
  ASSERT_EQ(keyboard.screens.size(), 1u);
  const std::vector<std::string>& screen = keyboard.screens[0];
  EXPECT_NE(screen[2].find("PROGRAM DEFINITION - REPORT RANGES"), std::string::npos);
  EXPECT_EQ(screen[8].substr(1, 9), "Sequence:");
  // 62 characters: the 60 of the key path description and a bracket on either side.
  EXPECT_EQ(screen[8].substr(11, 62), shown_field("By order number", 60));
  std::string columns = "       FIELD NAME      OPERATION    PROMPT/MESSAGE";
  columns.resize(80, ' ');
  EXPECT_EQ(screen[10], columns);
  // The heading's colour has to reach the last column, not stop after its text, and must differ
  // from that of the "Sequence:" label.
  EXPECT_EQ(tm.attr(11, 80), tm.attr(11, 1));
  EXPECT_NE(tm.attr(11, 1), tm.attr(9, 2));
  // Each position takes two rows: position 1 is on rows 12 and 13 (indexes 11 and 12), position 5
  // on rows 20 and 21.
  for (int position = 1; position <= 5; ++position) {
    const std::string number = " " + std::to_string(position) + ".";
    EXPECT_EQ(screen[2 * position + 9].substr(1, 3), number) << position;
    // The left bracket is left out of the comparison because its column, 7, is where the list
    // cursor puts its blank. The 11 characters are the ten of the field and the right bracket.
    EXPECT_EQ(screen[2 * position + 9].substr(7, 11), shown_field("", 10).substr(1)) << position;
    EXPECT_EQ(screen[2 * position + 10].substr(6, 72), shown_field("", 70)) << position;
  }
  // The escapes are code page 437 arrows and the Return sign, one byte per screen cell, so size()
  // is also the width on the screen. This line has 58 characters and is centred from index (80 -
  // 58) / 2 = 11.
  const std::string help1 = "Move cursor by using \x18 \x19 Home End. Use \x1a to enter a range.";
  const std::string help2 = "INSert a range   DELete a range   ESC to quit   \x1b\xd9 to update";
  EXPECT_EQ(screen[23].substr((80 - help1.size()) / 2, help1.size()), help1);
  EXPECT_EQ(screen[24].substr((80 - help2.size()) / 2, help2.size()), help2);
  // The list cursor: a blank at column 7 of the position, the tall cursor on it.
  EXPECT_EQ(screen[11][6], ' ');
  const auto& cursor = keyboard.cursors[0];
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 12);
  EXPECT_EQ(cursor.col, 7);
  EXPECT_EQ(cursor.top, 0);
  EXPECT_EQ(cursor.bottom, 6);
}

// One new range: what is typed for it, and the operation, prompt and help that must be stored when
// both defaults are accepted.
struct NewRangeCase {
  const char* field;
  const char* operation_keys;  // "" for a logical field, which is not asked
  const char* operation;
  const char* prompt;
  const char* help;  // "" for none
};

// The cases share one program definition and one stage, so each has to remove its range before the
// next starts. REC is not among the system's fields, yet it is accepted and described as "Record
// number".
TEST_F(Ranges, NewPositionGetsTheDefaultPromptAndHelpOfItsFieldAndOperation) {
  const NewRangeCase cases[] = {
      {"ACTIVE", "", "MAT", "Active customer", "Enter Y for yes or N for No"},
      {"AMOUNT", "QTN{Enter}", "QTN", "Print zero Order amount", "Enter Y for yes or N for no"},
      {"CODE", "QTN{Enter}", "QTN", "Print blank Customer code", "Enter Y for yes or N for no"},
      {"CODE", "MAT{Enter}", "MAT", "Customer code", "Wild card (*,?) matching is allowed"},
      {"AMOUNT", "MAT{Enter}", "MAT", "Order amount", ""},
      {"AMOUNT", "RNG{Enter}", "RNG", "From Order amount", ""},
      {"AMOUNT", "MIN{Enter}", "MIN", "Minimum Order amount", ""},
      {"AMOUNT", "MAX{Enter}", "MAX", "Maximum Order amount", ""},
      {"REC", "RNG{Enter}", "RNG", "From Record number", ""},
  };
  start();
  // After the operation, the three Returns accept the prompt, accept the help and leave the first
  // sequence; kLeaveOthers then passes sequences 2 and 4. A logical field goes from its name
  // straight to the prompt.
  for (const NewRangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.operation);
    // The first sequence: one new position, both defaults taken with Return.
    const Outcome o = run(progdef::ranges, std::string("{Right}") + c.field + "{Enter}" + c.operation_keys +
                                               "{Enter}{Enter}{Enter}" + kLeaveOthers);
    ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
    // The byte 1 after "L" selects the ranges of sequence 1 and keeps out the help entries, whose
    // second character is the digit "1". Without an array element the expected key ends after the
    // operation, as trimming cuts the two NULs.
    EXPECT_EQ(entries("L\x01"), std::vector<std::string>{range_entry(1, 1, c.field, c.prompt, c.operation)});
    // An empty help text is not stored as a blank entry: no "L1" key may exist for it.
    const std::vector<std::string> help =
        *c.help ? std::vector<std::string>{range_help_entry(1, 1, c.help)} : std::vector<std::string>{};
    EXPECT_EQ(entries("L1\x01"), help);
    // Delete it again for the next case.
    ASSERT_EQ(run(progdef::ranges, std::string("{Del}{Enter}") + kLeaveOthers).leave, Leave::Forward);
    // The prefix "L" also covers "L1", so this shows that the deletion took the help along with
    // the range.
    ASSERT_TRUE(entries("L").empty());
  }
}

// Defaults are for new positions. A new range on CODE with QTN would get "Print blank Customer
// code", but here the stored prompt and help outlive both changes.
TEST_F(Ranges, EditingAPositionKeepsItsPromptAndHelpWhenFieldAndOperationChange) {
  start("ORDERS",
        {range_entry(1, 1, "AMOUNT", "Custom prompt", "RNG"), range_help_entry(1, 1, "Custom help")});
  const Outcome o =
      run(progdef::ranges, std::string("{Right}CODE{Enter}QTN{Enter}{Enter}{Enter}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("L\x01"), std::vector<std::string>{range_entry(1, 1, "CODE", "Custom prompt", "QTN")});
  EXPECT_EQ(entries("L1"), std::vector<std::string>{range_help_entry(1, 1, "Custom help")});
}

// A refusal empties the keyboard, so the keys after each one are a stage of their own. The
// accepted 12 is followed by the operation, the two defaults and the Return that leaves the
// sequence.
TEST_F(Ranges, ArrayOfTwelveAsksForTheElementAndRefusesZeroAndThirteen) {
  start();
  const Outcome o =
      run(progdef::ranges, {"{Right}MONTHS{Enter}0{Enter}", "13{Enter}",
                            std::string("12{Enter}RNG{Enter}{Enter}{Enter}{Enter}") + kLeaveOthers});
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_TRUE(row24_shown("The field is defined as an array. Enter a number 1 to 12"));
  EXPECT_TRUE(row24_shown("Invalid array number"));
  // Each noted string is row 24 followed by row 25, so the first 80 characters are row 24. One
  // clock wait is expected for 0 and one for 13.
  int refusals = 0;
  for (const std::string& rows : clock.rows)
    refusals += rows.substr(0, 80).find("Invalid array number") != std::string::npos;
  EXPECT_EQ(refusals, 2);
  // The element is stored at 54-55 and shown with the name.
  EXPECT_EQ(entries("L\x01"),
            std::vector<std::string>{range_entry(1, 1, "MONTHS", "From Monthly sales", "RNG", 12)});
  // The eleven characters fill columns 8 to 18, one more than the ten of the field, and so cover
  // the column of the right bracket.
  EXPECT_TRUE(shown_at(12, 8, "MONTHS (12)"));
}

// The first two stages end in a refusal, as does the third, whose Esc first goes back from the
// operation to the field name so that REC can replace AMOUNT. RNG is then accepted for REC, and
// the rest of the dialog runs through.
TEST_F(Ranges, RefusesUnknownFieldsAndOperationsAndTheQuestionOnTheRecordNumber) {
  start();
  const Outcome o =
      run(progdef::ranges, {"{Right}NOSUCH{Enter}", "AMOUNT{Enter}XYZ{Enter}", "{Esc}REC{Enter}QTN{Enter}",
                            std::string("RNG{Enter}{Enter}{Enter}{Enter}") + kLeaveOthers});
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_TRUE(message_shown("Field not defined on the system"));
  EXPECT_TRUE(message_shown("Unknown operation"));
  EXPECT_TRUE(message_shown("The QTN operation cannot be used with the record number"));
  EXPECT_EQ(entries("L"), std::vector<std::string>{range_entry(1, 1, "REC", "From Record number", "RNG")});
}

// The dialog is at the prompt when the first Esc comes: the three step back to the operation, to
// the field, and out of the dialog. The Return after them saves the sequence, so the old range
// must be back in the list by then, without the help that CODE with MAT would bring.
TEST_F(Ranges, EscOnTheFieldPutsThePositionBack) {
  start("ORDERS", {range_entry(1, 1, "AMOUNT", "Custom prompt", "RNG")});
  const Outcome o =
      run(progdef::ranges, std::string("{Right}CODE{Enter}MAT{Enter}{Esc}{Esc}{Esc}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(entries("L"), std::vector<std::string>{range_entry(1, 1, "AMOUNT", "Custom prompt", "RNG")});
  EXPECT_TRUE(entries("L1").empty());
}

// A full sequence, each range with its help. F1 to F5 are not fields of the system; stored names
// are listed and saved again without being checked.
std::vector<std::string> five_ranges() {
  std::vector<std::string> keys;
  for (int n = 1; n <= 5; ++n) {
    keys.push_back(range_entry(1, n, "F" + std::to_string(n), "P" + std::to_string(n), "RNG"));
    keys.push_back(range_help_entry(1, n, "H" + std::to_string(n)));
  }
  return keys;
}

TEST_F(Ranges, InsertOnAFullListDoesNothingAndDeleteOnTheLastEmptiesIt) {
  start("ORDERS", five_ranges());
  const Outcome o = run(progdef::ranges, std::string("{Ins}{End}{Del}{Enter}") + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  // One wait per key: screens[0] is the opening picture, [1] follows Ins, [2] End and [3] Del.
  ASSERT_GE(keyboard.screens.size(), 4u);
  for (int row = 12; row <= 21; ++row)
    EXPECT_EQ(keyboard.screens[1][row - 1], keyboard.screens[0][row - 1]) << row;
  // Rows 20 and 21 belong to position 5. They must be blank from column 7 on; the number before
  // that is not compared.
  EXPECT_EQ(keyboard.screens[3][19].substr(6), std::string(74, ' '));
  EXPECT_EQ(keyboard.screens[3][20].substr(6), std::string(74, ' '));
  std::vector<std::string> l, l1;
  for (int n = 1; n <= 4; ++n) {
    l.push_back(range_entry(1, n, "F" + std::to_string(n), "P" + std::to_string(n), "RNG"));
    l1.push_back(range_help_entry(1, n, "H" + std::to_string(n)));
  }
  EXPECT_EQ(entries("L\x01"), l);
  EXPECT_EQ(entries("L1"), l1);
}

// The list goes from F1, F2, F3 to F1, F3 and then to AMOUNT, F1, F3. Help has to move with its
// range: H1 goes from position 1 to 2, and position 1 is left without an entry because MIN on
// AMOUNT has no default help.
TEST_F(Ranges, SavedPositionsAreClosedUpWithTheirHelp) {
  start("ORDERS", {range_entry(1, 1, "F1", "P1", "RNG"), range_help_entry(1, 1, "H1"),
                   range_entry(1, 2, "F2", "P2", "RNG"), range_help_entry(1, 2, "H2"),
                   range_entry(1, 3, "F3", "P3", "MAT"), range_help_entry(1, 3, "H3")});
  // Position 2 deleted; then a new first position inserted above F1.
  const Outcome o = run(progdef::ranges, std::string("{Down}{Del}{Home}{Ins}{Right}AMOUNT{Enter}MIN{Enter}") +
                                             "{Enter}{Enter}{Enter}" + kLeaveOthers);
  ASSERT_EQ(o.leave, Leave::Forward) << tm.dump();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(
      entries("L\x01"),
      (std::vector<std::string>{range_entry(1, 1, "AMOUNT", "Minimum Order amount", "MIN"),
                                range_entry(1, 2, "F1", "P1", "RNG"), range_entry(1, 3, "F3", "P3", "MAT")}));
  EXPECT_EQ(entries("L1"),
            (std::vector<std::string>{range_help_entry(1, 2, "H1"), range_help_entry(1, 3, "H3")}));
}

// ORDERS has key paths 1, 2 and 4, so two Returns show 1, 2, 4 and two Escs lead back over 2 to 1,
// where the last Esc leaves the screen.
TEST_F(Ranges, SequencesWithoutAKeyPathAreSkippedBothWays) {
  start();
  const Outcome o = run(progdef::ranges, "{Enter}{Enter}{Esc}{Esc}{Esc}");
  ASSERT_EQ(o.leave, Leave::Back) << tm.dump();
  const char* shown[] = {"By order number", "By customer", "By order date", "By customer", "By order number"};
  ASSERT_EQ(keyboard.screens.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_EQ(keyboard.screens[i][8].substr(12, std::string(shown[i]).size()), shown[i]) << i;
}

TEST_F(Ranges, EscOnTheFirstSequenceStartsTheSecondStageWithoutSaving) {
  start();
  const auto not_run = [](progdef::Stage&) -> Leave {
    ADD_FAILURE() << "another screen ran";
    return Leave::Forward;
  };
  // The whole stage is run here, since the choice of the next program is made in run_stage and not
  // in the ranges screen. The outcome names that program in next.
  const auto stage = [&](progdef::Stage& st) -> Leave {
    progdef::run_stage(st, progdef::Screens{not_run, not_run, not_run, progdef::ranges});
  };
  // The range is complete in the list when Esc is pressed, but entries are written on Return, so
  // nothing of it may reach the program definition.
  const Outcome o = run(stage, "{Right}AMOUNT{Enter}RNG{Enter}{Enter}{Enter}{Esc}");
  EXPECT_EQ(o.next, "VOLTRA2") << tm.dump();
  const progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
  EXPECT_EQ(v.stage_code, 11);
  // The stage was started with back_out 0, so the 1 was set on the way out.
  EXPECT_EQ(v.back_out, 1);
  EXPECT_TRUE(entries("L").empty());
}

// The three Returns pass sequences 1, 2 and 4. Unlike in the test above, the other screens may be
// called here and simply go forward.
TEST_F(Ranges, AfterTheLastSequenceTheFirstStageIsStartedWithSix) {
  start();
  const auto not_run = [](progdef::Stage&) -> Leave { return Leave::Forward; };
  const auto stage = [&](progdef::Stage& st) -> Leave {
    progdef::run_stage(st, progdef::Screens{not_run, not_run, not_run, progdef::ranges});
  };
  const Outcome o = run(stage, "{Enter}{Enter}{Enter}");
  EXPECT_EQ(o.next, "VOLTRA1") << tm.dump();
  EXPECT_EQ(progdef::parse_stage_values(p.chain.stage_values).stage_code, 6);
}

// LEDGER is of kind 3. The screen must return before its first key wait, which the empty list of
// noted screens proves.
TEST_F(Ranges, RelativeFilePrimaryHasNoRangeScreen) {
  start("LEDGER");
  const Outcome o = run(progdef::ranges, "");
  EXPECT_EQ(o.leave, Leave::Forward);
  EXPECT_TRUE(keyboard.screens.empty());
}

// The same for JOURNAL, a database of kind 5.
TEST_F(Ranges, SequentialFilePrimaryHasNoRangeScreen) {
  start("JOURNAL");
  const Outcome o = run(progdef::ranges, "");
  EXPECT_EQ(o.leave, Leave::Forward);
  EXPECT_TRUE(keyboard.screens.empty());
}

// NOTES is of kind 2. With escape set in the stage values handed over, the skipped screen answers
// Back, so that going backwards does not turn round here.
TEST_F(Ranges, OtherPrimaryKindWithTheEscapeIndicationBacksOut) {
  start("NOTES", {}, 4, /*escape=*/1);
  const Outcome o = run(progdef::ranges, "");
  EXPECT_EQ(o.leave, Leave::Back);
  EXPECT_TRUE(keyboard.screens.empty());
}

}  // namespace
}  // namespace progdef_v3_test
