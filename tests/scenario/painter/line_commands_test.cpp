// The painter's line and column commands on a report in memory: sideways
// moves with their line-by-line refusals, deleting and inserting lines with
// the placements (and field records) that follow them, repeating fields and
// characters, centring and right-justifying, and changing the line width.
#include <gtest/gtest.h>

#include "tests/scenario/painter/line_commands_fixture.h"

namespace {

using line_commands_test::int16_at;
using line_commands_test::LineCommandsTest;
using Pairs = std::set<std::pair<int, int>>;

// Expected on row 25 while row 24 carries "ROWS:" and the numbers of the refused lines; the
// sideways move tests compare these two rows as the pair the command leaves on screen.
const std::string kRowsExplanation =
    "These lines were not moved as a field definition would have been corrupted";

// ---- Move right and Move left ----

TEST_F(LineCommandsTest, MoveRightAsksColumnsThenLinesAndMovesTheFieldWithItsPlacement) {
  open_editor(80, 23, 3, 10);
  put_text(3, 1, "AB");
  place_field(3, 4, 3, "LEFT");
  place_field(3, 20, 4, "RIGHT");
  put_text(23, 1, "FOOTER");
  keys("5{Enter}{Enter}");
  // With true the command asks for its counts; with false it acts as the Insert key does, one
  // column on the current line with no prompt. The prompts are gone from the screen by the time it
  // returns, so they are looked up in the log.
  painter::move_right(*editor, true);

  EXPECT_TRUE(log.showed_at(23, 1, "COMMAND: Move Right, how many columns? [1__]"));
  // The upper limit depends on the cursor: 80 - 10 + 1 = 71 columns from the cursor to the right
  // edge.
  EXPECT_TRUE(log.showed_centred(24, "Enter a number 1 to 71. Press ESC to cancel command"));
  EXPECT_TRUE(log.showed_at(23, 48, ", for how many lines?[1__]"));  // reply at column 70
  EXPECT_TRUE(log.showed_centred(24, "Press ESC to re-enter columns"));

  EXPECT_EQ(cells(3, 1, 6), "AB " + picture(3));  // left of the cursor: stays
  EXPECT_EQ(cells(3, 20, 5), "     ");
  EXPECT_EQ(cells(3, 25, 4), picture(4));
  EXPECT_EQ(placed(), (Pairs{{3, 4}, {3, 25}}));
  EXPECT_EQ(row(23).substr(0, 6), "FOOTER");  // the prompt row shows its layout line again
  EXPECT_EQ(row(23).find("COMMAND"), std::string::npos);
}

// Refusal is decided line by line: a line that would lose part of a field stays as it was, while
// the other lines in the same request still move.
TEST_F(LineCommandsTest, MoveRightRefusesLinesThatWouldPushAFieldOffAndReportsThem) {
  open_editor(80, 8, 4, 10);
  for (int line : {4, 6, 8}) put_text(line, 12, "TEXT" + std::to_string(line));
  place_field(5, 78, 3);  // its last character in the last column
  place_field(6, 30, 2);
  place_field(7, 79, 2);
  keys("2{Enter}5{Enter}");
  painter::move_right(*editor, true);

  for (int line : {4, 6, 8}) EXPECT_EQ(cells(line, 14, 5), "TEXT" + std::to_string(line)) << line;
  EXPECT_EQ(cells(5, 78, 3), picture(3));
  EXPECT_EQ(cells(7, 79, 2), picture(2));
  EXPECT_EQ(placed(), (Pairs{{5, 78}, {6, 32}, {7, 79}}));
  EXPECT_EQ(row(24), centred("ROWS: 5 7"));
  EXPECT_EQ(row(25), centred(kRowsExplanation));
}

TEST_F(LineCommandsTest, InsertKeyInTheLastColumnOfAFieldIsRefused) {
  // Column 80 is the third and last cell of the field painted at 78, so even a shift of one column
  // would push that cell off the line.
  open_editor(80, 5, 5, 80);
  place_field(5, 78, 3);
  painter::move_right(*editor, false);  // no prompt: no keys needed
  EXPECT_EQ(cells(5, 78, 3), picture(3));
  EXPECT_EQ(row(24), centred("ROWS: 5"));
  EXPECT_EQ(row(25), centred(kRowsExplanation));
}

TEST_F(LineCommandsTest, SidewaysMovesRefuseALineWhereTheCursorIsInsideAField) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "left");
    // Column 11 is the second cell of the field in columns 10-13. Inserting or removing a cell
    // there would split or shorten the field, so both directions must leave the line alone.
    open_editor(80, 3, 3, 11);
    place_field(3, 10, 4);
    right ? painter::move_right(*editor, false) : painter::move_left(*editor, false);
    EXPECT_EQ(cells(3, 10, 4), picture(4));
    EXPECT_EQ(row(24), centred("ROWS: 3"));
  }
}

TEST_F(LineCommandsTest, SidewaysMovesLeaveLinesBeyondTheLastLineCountAlone) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "left");
    open_editor(80, 4, 3, 1);
    put_text(3, 5, "ABC");
    put_text(4, 5, "DEF");
    put_text(6, 5, "GHI");  // beyond the count
    keys("2{Enter}5{Enter}");
    right ? painter::move_right(*editor, true) : painter::move_left(*editor, true);
    // The text starts in column 5 and the shift is two columns: 5 + 2 = 7 to the right, 5 - 2 = 3
    // to the left.
    const int at = right ? 7 : 3;
    EXPECT_EQ(cells(3, at, 3), "ABC");
    EXPECT_EQ(cells(4, at, 3), "DEF");
    EXPECT_EQ(cells(6, 5, 3), "GHI");
  }
}

TEST_F(LineCommandsTest, MoveLeftClosesUpTextAndFieldsAndAppendsBlanks) {
  open_editor(80, 3, 2, 5);
  put_text(2, 1, "ABCDEFGHIJ");
  place_field(2, 20, 3);
  put_text(2, 80, "Z");
  put_text(3, 1, "1234567");
  keys("3{Enter}2{Enter}");
  painter::move_left(*editor, true);

  EXPECT_TRUE(log.showed_at(23, 1, "COMMAND: Move Left, how many columns? [1__]"));
  EXPECT_TRUE(log.showed_at(23, 67, "[1__]"));  // the line count at column 68
  EXPECT_EQ(cells(2, 1, 7), "ABCDHIJ");
  EXPECT_EQ(cells(2, 17, 3), picture(3));
  EXPECT_EQ(cells(2, 77, 4), "Z   ");
  EXPECT_EQ(cells(3, 1, 7), "1234   ");
  EXPECT_EQ(placed(), (Pairs{{2, 17}}));
}

TEST_F(LineCommandsTest, MoveLeftRefusesALineWhoseRemovedCellsHoldAField) {
  open_editor(80, 3, 2, 5);
  place_field(2, 7, 3);
  put_text(3, 1, "ABCDEFGH");
  keys("3{Enter}2{Enter}");
  painter::move_left(*editor, true);
  EXPECT_EQ(cells(2, 7, 3), picture(3));
  EXPECT_EQ(cells(3, 1, 8), "ABCDH   ");
  EXPECT_EQ(placed(), (Pairs{{2, 7}}));
  EXPECT_EQ(row(24), centred("ROWS: 2"));
}

TEST_F(LineCommandsTest, DeleteKeyRemovesOneCharacterOnTheCurrentLineOnly) {
  open_editor(80, 3, 2, 2);
  put_text(2, 1, "ABCD");
  put_text(3, 1, "ABCD");
  painter::move_left(*editor, false);
  EXPECT_EQ(cells(2, 1, 4), "ACD ");
  EXPECT_EQ(cells(3, 1, 4), "ABCD");
}

TEST_F(LineCommandsTest, SidewaysPromptsRefuseOutOfRangeCountsAndEscapeGoesBackOnePrompt) {
  open_editor(80, 3, 3, 10);
  put_text(3, 10, "X");
  // From column 10 the limit is 71, so 0 and 72 are both refused. Then 2 is accepted, a line count
  // of 0 is refused, Escape returns to the columns prompt, 3 replaces the 2 and Enter takes one
  // line: the "X" ends at 10 + 3 = 13.
  keys("0{Enter}{Wait 5}72{Enter}{Wait 5}2{Enter}0{Enter}{Wait 5}{Esc}3{Enter}{Enter}");
  painter::move_right(*editor, true);
  EXPECT_TRUE(log.showed_centred(24, "ERROR - Must be in the range 1 to 71"));
  EXPECT_TRUE(log.showed_centred(24, "ERROR - Must be at least 1"));
  EXPECT_EQ(cells(3, 13, 1), "X");  // the second column count, 3, was used

  keys("{Esc}");
  painter::move_right(*editor, true);  // Escape at the first prompt: nothing moves
  EXPECT_EQ(cells(3, 13, 1), "X");
}

// ---- Delete lines and Insert lines ----

TEST_F(LineCommandsTest, DeleteLinesAtColumnOneDeletesToTheLastLineAndFreesTheirFields) {
  open_editor(80, 20, 5, 1);
  for (int line = 1; line <= 20; ++line) put_text(line, 1, "L" + std::to_string(line));
  place_field(3, 10, 3, "KEEP");  // record 15
  place_field(5, 10, 3, "A");     // 16
  place_field(12, 6, 3, "B");     // 17
  place_field(20, 40, 3, "C");    // 18
  // Thirty is more than the 16 lines from 5 to 20. The count is cut to what is there instead of
  // being refused, which leaves 20 - 16 = 4 as the last line.
  keys("30{Enter}");
  painter::delete_lines(*editor);

  EXPECT_TRUE(log.showed_at(23, 1, "COMMAND: Delete Lines, how many? [1__]"));
  EXPECT_TRUE(log.showed_centred(24, "Press ESC to cancel the command"));
  for (int line = 5; line <= 20; ++line) EXPECT_TRUE(report.line_blank(line)) << line;
  EXPECT_EQ(cells(4, 1, 2), "L4");
  EXPECT_EQ(report.last_line, 4);
  EXPECT_EQ(report.field_count, 1);
  EXPECT_EQ(placed(), (Pairs{{3, 10}}));

  // Reading the bytes closes the ".RD" first, so this has to come after the last command that
  // needs the field records.
  const std::string rd = rd_bytes();
  const std::string header = record_of(rd, 1);
  EXPECT_EQ(int16_at(header, 2), 18);  // highest record
  EXPECT_EQ(int16_at(header, 4), 14);  // 13 reserved + the one kept
  EXPECT_EQ(record_of(rd, 15)[0], 1);
  std::set<int> chain;
  // The header's first two bytes name the first free record, each free record has 0 in its first
  // byte and the next free number at offset 2, and -1 ends the chain. Collecting into a set checks
  // which records were freed, not the order in which they were linked.
  for (int free = int16_at(header, 0); free != -1 && chain.size() < 5;
       free = int16_at(record_of(rd, free), 2)) {
    EXPECT_EQ(record_of(rd, free)[0], 0) << free;
    chain.insert(free);
  }
  EXPECT_EQ(chain, (std::set<int>{16, 17, 18}));
}

TEST_F(LineCommandsTest, DeleteLinesRightOfColumnOneClosesUpOnlyThatBand) {
  open_editor(80, 8, 5, 10);
  for (int line = 5; line <= 8; ++line)
    put_text(line, 1, "LEFT" + std::to_string(line) + "...R" + std::to_string(line));
  place_field(5, 20, 3, "GONE");
  place_field(7, 12, 3, "UP");
  place_field(8, 2, 3, "LEFTOF");  // left of the band: stays
  keys("{Enter}");
  painter::delete_lines(*editor);

  EXPECT_EQ(cells(5, 1, 11), "LEFT5...R6 ");
  EXPECT_EQ(cells(6, 1, 15), "LEFT6...R7 " + picture(3) + " ");
  EXPECT_EQ(cells(7, 1, 10), "LEFT7...R8");
  EXPECT_EQ(cells(8, 1, 1), "L");
  EXPECT_EQ(cells(8, 2, 3), picture(3));
  EXPECT_EQ(cells(8, 10, 71), std::string(71, ' '));
  // The count stays at 8, unlike a deletion from column 1, because the columns left of the band
  // keep their text on the last line.
  EXPECT_EQ(report.last_line, 8);
  EXPECT_EQ(report.field_count, 2);
  EXPECT_EQ(placed(), (Pairs{{6, 12}, {8, 2}}));
}

TEST_F(LineCommandsTest, DeleteAndInsertLinesRefusals) {
  struct Case {
    bool insert;
    int line, column;
    const char* message;
  };
  for (const Case& c :
       {Case{false, 9, 1, "DELETE command irrelevant here"},
        Case{true, 9, 1, "INSERT command irrelevant here"},
        Case{false, 3, 7, "ERROR - Deletion will corrupt a field definition. Command ignored"},
        Case{true, 3, 7, "ERROR - Insertion will corrupt a field definition. Command ignored"}}) {
    SCOPED_TRACE(c.message);
    open_editor(80, 8, c.line, c.column);
    put_text(3, 1, "THIRD");
    place_field(7, 5, 6);  // column 7 lies inside it
    if (c.line <= 8) keys("1{Enter}");
    c.insert ? painter::insert_lines(*editor) : painter::delete_lines(*editor);
    EXPECT_EQ(row(24), centred(c.message));
    EXPECT_EQ(cells(3, 1, 5), "THIRD");
    EXPECT_EQ(cells(7, 5, 6), picture(6));
    EXPECT_EQ(report.last_line, 8);
    // One report serves all the cases, so the placement of this case is dropped before the next
    // one paints its own field.
    report.placements = {};
  }
}

TEST_F(LineCommandsTest, InsertLinesOpensTheBandAndMovesFieldsDown) {
  open_editor(80, 6, 3, 1);
  put_text(3, 1, "THREE");
  place_field(4, 10, 3);
  put_text(6, 1, "SIX");
  keys("2{Enter}");
  painter::insert_lines(*editor);

  EXPECT_TRUE(log.showed_at(23, 1, "COMMAND: Insert Lines, how many?[1__]"));
  EXPECT_TRUE(log.showed_centred(24, "Press ESC to cancel command"));
  EXPECT_TRUE(report.line_blank(3));
  EXPECT_TRUE(report.line_blank(4));
  EXPECT_EQ(cells(5, 1, 5), "THREE");
  EXPECT_EQ(cells(6, 10, 3), picture(3));
  EXPECT_EQ(cells(8, 1, 3), "SIX");
  EXPECT_EQ(placed(), (Pairs{{6, 10}}));
  EXPECT_EQ(report.last_line, 8);
}

// Insertion differs from deletion here: the band of the last line moves onto a new line, so the
// count must rise even though columns 1-4 stay where they are.
TEST_F(LineCommandsTest, InsertLinesRightOfColumnOneStillRaisesTheCount) {
  open_editor(80, 4, 3, 5);
  put_text(3, 1, "ABCDEFGH");
  put_text(4, 1, "12345678");
  keys("1{Enter}");
  painter::insert_lines(*editor);
  EXPECT_EQ(cells(3, 1, 8), "ABCD    ");
  EXPECT_EQ(cells(4, 1, 8), "1234EFGH");
  EXPECT_EQ(cells(5, 1, 8), "    5678");
  EXPECT_EQ(report.last_line, 5);
}

TEST_F(LineCommandsTest, InsertLinesOnAFullLayoutInsertsNothing) {
  open_editor(80, 100, 50, 1);
  put_text(50, 1, "FIFTY");
  put_text(100, 1, "LAST");
  keys("5{Enter}");
  painter::insert_lines(*editor);
  EXPECT_EQ(cells(50, 1, 5), "FIFTY");
  EXPECT_EQ(cells(100, 1, 4), "LAST");
  EXPECT_EQ(report.last_line, 100);
}

// ---- Repeat field ----

TEST_F(LineCommandsTest, RepeatFieldAcrossPlacesCopiesWithRecordsOfTheirOwn) {
  open_editor(80, 3, 3, 10);
  place_field(3, 10, 5, "QTY");  // record 15, sequence 1
  // Across, two spaces, three copies: the step is the field's width plus the gap, 5 + 2 = 7, which
  // gives columns 17, 24 and 31.
  keys("A{Enter}2{Enter}3{Enter}");
  painter::repeat_field(*editor);

  EXPECT_TRUE(log.showed_at(22, 1, "COMMAND: Repeat field, Across or Down [_]"));
  EXPECT_TRUE(log.showed_centred(24, "Enter A for across or D for down. ESC will cancel command"));
  EXPECT_TRUE(log.showed_centred(24, "Enter the number of spaces to be left between each field"));
  EXPECT_TRUE(log.showed_at(23, 1, "         Repeat how many times [1__]"));
  for (int column : {10, 17, 24, 31}) EXPECT_EQ(cells(3, column, 5), picture(5)) << column;
  EXPECT_EQ(cells(3, 15, 2), "  ");
  EXPECT_EQ(placed(), (Pairs{{3, 10}, {3, 17}, {3, 24}, {3, 31}}));
  EXPECT_EQ(report.field_count, 4);
  EXPECT_EQ(report.sequence, 4);

  const std::string rd = rd_bytes();
  // The original has record 15 and its three copies 16 to 18. The count at offset 4 is then 13
  // reserved records plus 4 fields, 17.
  EXPECT_EQ(int16_at(record_of(rd, 1), 2), 18);
  EXPECT_EQ(int16_at(record_of(rd, 1), 4), 17);
  for (int record : {16, 17, 18}) {
    const std::string b = record_of(rd, record);
    EXPECT_EQ(b[0], 1) << record;
    EXPECT_EQ(b.substr(1, 10), std::string("QTY") + std::string(7, '\0'));
    EXPECT_EQ(b.substr(36, 2), "AN");
    EXPECT_EQ(b[55], 5);                                // layout width
    EXPECT_EQ(int16_at(b, 66), record - 14) << record;  // sequence 2, 3, 4
  }
}

TEST_F(LineCommandsTest, RepeatFieldAcrossMayEndInTheLastColumnButNotPassIt) {
  struct Case {
    int count;
    const char* message;  // nullptr: allowed
  };
  // With no gap, copies of the five-wide field at 66 start at 71 and 76, and the second ends
  // exactly in column 80. A third would need columns 81-85, and then not even the first two are
  // made.
  for (const Case& c : {Case{2, nullptr}, Case{3, "Repeat function will exceed line width"}}) {
    SCOPED_TRACE(c.count);
    open_editor(80, 3, 3, 66);
    report.placements = {};
    report.field_count = 0;
    place_field(3, 66, 5);
    keys("A{Enter}0{Enter}" + std::to_string(c.count) + "{Enter}");
    painter::repeat_field(*editor);
    if (c.message) {
      EXPECT_TRUE(log.showed_centred(24, c.message));
      EXPECT_EQ(placed(), (Pairs{{3, 66}}));
      EXPECT_TRUE(cells(3, 71, 10) == std::string(10, ' '));
    } else {
      EXPECT_EQ(placed(), (Pairs{{3, 66}, {3, 71}, {3, 76}}));
      EXPECT_EQ(cells(3, 76, 5), picture(5));
    }
  }
}

TEST_F(LineCommandsTest, RepeatFieldDownUsesTheFollowingLinesAndRaisesTheCount) {
  open_editor(80, 3, 3, 20);
  place_field(3, 20, 4);
  keys("D{Enter}0{Enter}2{Enter}");
  painter::repeat_field(*editor);
  EXPECT_TRUE(log.showed_centred(24, "Enter the number of lines to be left between each field"));
  EXPECT_EQ(placed(), (Pairs{{3, 20}, {4, 20}, {5, 20}}));
  EXPECT_EQ(cells(5, 20, 4), picture(4));
  EXPECT_EQ(report.last_line, 5);
}

// In both cases the earlier copies would fit and only the third fails, so blank lines below the
// original prove that checking is finished before the first copy is painted.
TEST_F(LineCommandsTest, RepeatFieldChecksEveryCopyBeforeMakingAny) {
  struct Case {
    int line;
    const char* script;
    const char* message;
  };
  for (const Case& c :
       {Case{98, "D{Enter}0{Enter}3{Enter}", "Repeat function will exceed 100 lines"},
        Case{10, "D{Enter}1{Enter}3{Enter}", "Repeat function will overwrite existing information"}}) {
    SCOPED_TRACE(c.message);
    open_editor(80, 98, c.line, 20);
    report.placements = {};
    report.field_count = 0;
    place_field(c.line, 20, 4);
    place_field(16, 22, 2);  // in the way of the third copy from line 10
    keys(c.script);
    painter::repeat_field(*editor);
    EXPECT_TRUE(log.showed_centred(24, c.message));
    EXPECT_EQ(report.field_count, 2);
    EXPECT_TRUE(report.line_blank(c.line + 1));
    EXPECT_TRUE(report.line_blank(c.line + 2));
  }
}

TEST_F(LineCommandsTest, RepeatFieldPromptRefusals) {
  open_editor(80, 3, 3, 10);
  place_field(3, 10, 2);
  // Setting the counter by hand brings the report near the field limit without painting that many
  // fields; three more copies then go over it.
  report.field_count = 98;
  // A negative gap is refused and Escape returns to the direction prompt. After "D" and a gap of
  // 0, the repeat counts 0 and 3 are both refused, and the last three Escapes step back through
  // the count, the gap and the direction.
  keys(
      "X{Enter}{Wait 5}A{Enter}-1{Enter}{Wait 5}{Esc}"  // back to the direction
      "D{Enter}0{Enter}0{Enter}{Wait 5}3{Enter}{Wait 5}{Esc}{Esc}{Esc}");
  painter::repeat_field(*editor);
  EXPECT_TRUE(log.showed_centred(24, "ERROR: Reply must be A or D"));
  EXPECT_TRUE(log.showed_centred(24, "Number cannot be negative"));
  EXPECT_TRUE(log.showed_centred(24, "ERROR: Must be at least once"));
  EXPECT_TRUE(log.showed_centred(24, "Repeat function will exceed the maximum no. of fields allowed"));
  EXPECT_EQ(placed(), (Pairs{{3, 10}}));
  EXPECT_EQ(tm.keyboard.pending(), 0u);  // the three Escapes walked back out of the command
}

TEST_F(LineCommandsTest, RepeatFieldNeedsAFieldStartAndRefusesMemoFields) {
  // Column 11 is the second cell of the field at 10. The command answers with a beep alone and
  // asks nothing, so no keys are queued.
  open_editor(80, 3, 3, 11);
  place_field(3, 10, 3);
  const int beeps = tm.sound.beeps;
  painter::repeat_field(*editor);  // inside the field, not on its start
  EXPECT_EQ(tm.sound.beeps, beeps + 1);

  place_field(3, 20, 3, "NOTES", "MO");
  editor->column = 20;
  painter::repeat_field(*editor);
  EXPECT_EQ(row(24), centred("Memo fields cannot be repeated"));
  EXPECT_EQ(report.field_count, 2);
}

TEST_F(LineCommandsTest, RepeatFieldIncrementsArrayElements) {
  open_editor(80, 3, 3, 10);
  place_field(3, 10, 3, "BUCKET", "NU", 2);  // not in any system
  // A field with an array element gets a fourth prompt, for the increment. After the refused 0, an
  // increment of 5 from element 2 gives the copies elements 7 and 12, read back from offset 41 of
  // their records.
  keys("D{Enter}0{Enter}2{Enter}0{Enter}{Wait 5}5{Enter}");
  painter::repeat_field(*editor);
  EXPECT_TRUE(log.showed_at(23, 40, "Increment array no. by[1__]"));  // reply at column 63
  EXPECT_TRUE(log.showed_centred(24, "ERROR: Must be at least 1"));
  const std::string rd = rd_bytes();
  EXPECT_EQ(record_of(rd, 16)[41], 7);
  EXPECT_EQ(record_of(rd, 17)[41], 12);
}

TEST_F(LineCommandsTest, RepeatFieldKeepsArrayCopiesInsideTheSystemDeclaration) {
  struct Case {
    const char* name;
    const char* file;
    int count;
    const char* message;  // nullptr: allowed
  };
  // ADDRESS of CUSTOMER has 3 elements; ACCTYPE is no array.
  for (const Case& c : {Case{"ADDRESS", "CUSTOMER", 2, nullptr},
                        Case{"ADDRESS", "CUSTOMER", 3, "Repeat will exceed the no. of elements declared"},
                        Case{"ACCTYPE", "CUSTOMER", 1, "Field is not declared as an array"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.count));
    open_editor(80, 3, 3, 10);
    // The demo system is created and opened on the first pass only; open_demo_system fills in
    // report.system, which marks it as done for the later cases.
    if (report.system.empty()) open_demo_system();
    report.placements = {};
    report.field_count = 0;
    place_field(3, 10, 3, c.name, "AN", 1, c.file);
    // The copies count up by 1 from element 1, so two copies reach element 3, the last one ADDRESS
    // has, and a third copy would be element 4.
    keys("D{Enter}0{Enter}" + std::to_string(c.count) + "{Enter}1{Enter}");
    painter::repeat_field(*editor);
    if (c.message) {
      EXPECT_EQ(row(24), centred(c.message));
      EXPECT_EQ(report.field_count, 1);
    } else {
      EXPECT_EQ(placed(), (Pairs{{3, 10}, {4, 10}, {5, 10}}));
    }
  }
}

// ---- Repeat character ----

TEST_F(LineCommandsTest, RepeatCharacterWritesOverTextAndRaisesTheCount) {
  open_editor(80, 2, 5, 10);
  put_text(5, 1, "ABCDEFGHIJKLMNOP");
  // An empty reply is refused, then "*" is taken; 0 and 72 fall outside 1 to 71 and 5 is accepted.
  // Columns 10-14, "JKLMN", are overwritten without shifting "OP".
  keys("{Enter}{Wait 5}*{Enter}0{Enter}{Wait 5}72{Enter}{Wait 5}5{Enter}");
  painter::repeat_character(*editor);
  EXPECT_TRUE(log.showed_at(23, 1, "COMMAND: Repeat character: [_]"));
  EXPECT_TRUE(log.showed_centred(24, "Enter the character you wish to be repeated"));
  EXPECT_TRUE(log.showed_centred(24, "ERROR - A character must be entered"));
  EXPECT_TRUE(log.showed_at(23, 28, "       for how many columns?[71_]"));  // count at 57, default all
  EXPECT_TRUE(log.showed_centred(24, "Enter the number of times the character is to be repeated, 1 to 71"));
  EXPECT_TRUE(log.showed_centred(24, "ERROR - Must be in the range 1 to 71"));
  EXPECT_EQ(cells(5, 1, 16), "ABCDEFGHI*****OP");
  EXPECT_EQ(report.last_line, 5);
}

TEST_F(LineCommandsTest, RepeatCharacterRefusesToCoverAField) {
  open_editor(80, 5, 5, 10);
  put_text(5, 10, "AB");
  place_field(5, 14, 3);
  // Columns 10-80 include the field in 14-16. The whole command is refused, so not even the "AB"
  // before the field is overwritten.
  keys("={Enter}{Enter}");  // all 71 columns
  painter::repeat_character(*editor);
  EXPECT_EQ(row(24), centred("ERROR - Function will overwrite a field definition. Command ignored"));
  EXPECT_EQ(cells(5, 10, 7), "AB  " + picture(3));
}

// ---- Centre and right-justify ----

TEST_F(LineCommandsTest, CentreAndRightJustifyMoveTheTextRightOfTheCursor) {
  struct Case {
    bool centre;
    int column, text_at;
    const char* text;
    int expected_at;
  };
  // In the second case the blank under the cursor is part of the moved stretch: INT((80 - 5) / 2)
  // = 37 is where column 30 goes, so the text itself starts one further on, at 38.
  for (const Case& c :
       {Case{true, 1, 1, "ABC", 38},     // INT((80 - 3) / 2)
        Case{true, 30, 31, "ABCD", 38},  // t = 34 - 30 + 1 = 5 counts from the cursor
        Case{true, 50, 50, "ABC", 50},   // INT(77 / 2) is left of the cursor: stays
        Case{false, 1, 1, "ABC", 78}, Case{false, 10, 20, "XY", 79}, Case{false, 1, 77, "LAST", 77}}) {
    SCOPED_TRACE(c.text_at);
    open_editor(80, 3, 3, c.column);
    put_text(3, c.text_at, c.text);
    c.centre ? painter::centre_text(*editor) : painter::right_justify_text(*editor);
    // Comparing the whole 80-character line also catches remains of the text at its old place and
    // a line whose length has changed.
    std::string expected(80, ' ');
    expected.replace(c.expected_at - 1, std::string(c.text).size(), c.text);
    EXPECT_EQ(report.lines[3], expected);
  }
}

TEST_F(LineCommandsTest, CentringCarriesAFieldAndItsPlacement) {
  open_editor(80, 3, 3, 1);
  put_text(3, 1, "AB");
  place_field(3, 4, 3);  // text 1-6: starts at INT((80 - 6) / 2) = 37
  // The stretch moves from column 1 to 37, a shift of 36, so the placement must go from 4 to 40 to
  // stay with its painted cells.
  painter::centre_text(*editor);
  EXPECT_EQ(cells(3, 37, 6), "AB " + picture(3));
  EXPECT_EQ(placed(), (Pairs{{3, 40}}));
}

// ---- Change width ----

TEST_F(LineCommandsTest, ChangeWidthCutsOrPadsEveryLineRebuildsThePanesAndGoesHome) {
  struct Case {
    int from, to;
    std::vector<std::pair<int, int>> panes;
  };
  for (const Case& c : {Case{132, 80, {{1, 80}}}, Case{80, 100, {{1, 80}, {53, 100}}}}) {
    SCOPED_TRACE(c.to);
    open_editor(c.from, 3, 5, 7);
    editor->top = 3;
    put_text(3, 1, "START");
    // "END" fills the last three columns of the old width: 130-132 are cut off when narrowing to
    // 80, while 78-80 survive widening to 100.
    put_text(3, c.from - 2, "END");
    place_field(2, 10, 5);
    const int beeps = tm.sound.beeps;
    keys(std::to_string(c.to) + "{Enter}");
    painter::change_width(*editor);
    EXPECT_TRUE(
        log.showed_at(23, 1, "COMMAND: Change line width, enter new width:[" + std::to_string(c.from)));
    EXPECT_TRUE(log.showed_centred(24, "Enter no. of columns required, 1 to 254"));
    EXPECT_EQ(report.width, c.to);
    // All 100 lines must take the new width, not just the three stored ones. The assertion stops
    // the test here because the later checks cut pieces out of these lines.
    for (int line = 1; line <= 100; ++line) ASSERT_EQ(report.lines[line].size(), std::size_t(c.to)) << line;
    EXPECT_EQ(cells(3, 1, 5), "START");
    EXPECT_EQ(report.lines[3].find("END") != std::string::npos, c.to > c.from);
    EXPECT_EQ(cells(2, 10, 5), picture(5));
    EXPECT_EQ(editor->panes, c.panes);
    EXPECT_EQ(editor->line, 2);
    EXPECT_EQ(editor->column, 1);
    EXPECT_EQ(editor->top, 1);
    EXPECT_EQ(editor->pane, 1);
    EXPECT_EQ(tm.sound.beeps, beeps);  // "Changing line width - please wait" is silent
    report.placements = {};
  }
}

TEST_F(LineCommandsTest, ChangeWidthRefusals) {
  open_editor(132, 4, 5, 7);
  // The field crosses the requested right edge at 80, so narrowing would keep only its first six
  // cells. The width is refused as a whole and no line is cut.
  place_field(4, 75, 8);  // columns 75-82
  keys("0{Enter}{Wait 5}255{Enter}{Wait 5}80{Enter}");
  painter::change_width(*editor);
  EXPECT_TRUE(log.showed_centred(24, "ERROR - Must be in the range 1 to 254"));
  EXPECT_EQ(row(24), centred("A field definition will be corrupted. Command ignored"));
  EXPECT_EQ(report.width, 132);
  EXPECT_EQ(cells(4, 75, 8), picture(8));
  EXPECT_EQ(editor->line, 5);  // no change, no homing

  keys("{Wait 5}132{Enter}");  // the same width: nothing happens
  painter::change_width(*editor);
  EXPECT_EQ(report.width, 132);
  // A change of width would have sent the cursor to column 1; still being in column 7 shows that
  // entering the current width skips the homing too.
  EXPECT_EQ(editor->column, 7);
}

}  // namespace
