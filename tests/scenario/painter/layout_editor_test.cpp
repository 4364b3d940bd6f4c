// The layout editor driven by scripted keys over a report held in memory:
// panes, cursor wrap and limits, scrolling, the status rows, typing and its
// refusals, placeholders, tab, the help list and the section tags that stay
// visible in every pane.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/messages.h"
#include "tests/scenario/painter/layout_editor_fixture.h"

namespace layout_editor_test {
namespace {

using Panes = std::vector<std::pair<int, int>>;

std::string status_row24(int shown_line) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", shown_line);
  std::string row = std::string("LINE: ") + number + " of 100";
  row.resize(23, ' ');
  row += std::string(1, '\xBA') + "       Press  Alt & H for a list of commands       " + '\xBA';
  row.resize(80, ' ');
  return row;
}

// Like row 24, the column is displayed less one and so is the width: column 13 of a 132-column
// report gives "COL :  12 of 131".
std::string status_row25(int shown_column, int width) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", shown_column);
  std::string row = std::string("COL : ") + number + " of " + std::to_string(width - 1);
  row.resize(80, ' ');
  return row;
}

// Pairs are the first and last report column of a pane. The widths sit on both sides of the steps
// where a pane is added: one pane up to 80, two up to 132, three up to 159, four up to 220, then
// five. A pane that would pass the report width ends at the width, so at 160 the third is 102-160
// where 181 columns give 102-181.
TEST_F(LayoutEditorFixture, PaneTableOfEveryWidthClass) {
  const struct {
    int width;
    Panes panes;
  } cases[] = {
      {1, {{1, 1}}},
      {80, {{1, 80}}},
      {81, {{1, 80}, {53, 81}}},
      {132, {{1, 80}, {53, 132}}},
      {133, {{1, 80}, {41, 120}, {80, 133}}},
      {159, {{1, 80}, {41, 120}, {80, 159}}},
      {160, {{1, 80}, {51, 130}, {102, 160}, {141, 160}}},  // held to the line end
      {181, {{1, 80}, {51, 130}, {102, 181}, {141, 181}}},
      {220, {{1, 80}, {51, 130}, {102, 181}, {141, 220}}},
      {221, {{1, 80}, {50, 129}, {90, 169}, {130, 209}, {175, 221}}},
      {254, {{1, 80}, {50, 129}, {90, 169}, {130, 209}, {175, 254}}},
  };
  for (const auto& c : cases) {
    set_width(c.width);
    EXPECT_EQ(editor.panes, c.panes) << "width " << c.width;
  }
}

TEST_F(LayoutEditorFixture, NewReportStartsWithHeaderAndStatusRows) {
  run("");
  EXPECT_EQ(screen_text(1, 1, 8), "@HEADER ");
  EXPECT_EQ(report.lines[1].substr(0, 7), "@HEADER");
  EXPECT_EQ(report.last_line, 1);
  EXPECT_EQ(row(24), status_row24(1));
  EXPECT_EQ(row(25), status_row25(0, 132));
  EXPECT_EQ(tm.video.cursor_row, 2);
  EXPECT_EQ(tm.video.cursor_col, 1);
}

TEST_F(LayoutEditorFixture, StatusRowsFollowTheCursor) {
  run("{Down}{Down}" + repeat("{Right}", 12));
  EXPECT_EQ(row(24), status_row24(3));
  EXPECT_EQ(row(25), status_row25(12, 132));
  EXPECT_EQ(tm.video.cursor_row, 4);
  EXPECT_EQ(tm.video.cursor_col, 13);
}

// The first key is read only after the message has had its four seconds, and by then row 24
// already holds the status text again. The small allowance absorbs floating-point rounding in the
// time difference.
TEST_F(LayoutEditorFixture, StatusRowsWaitForAMessageToStandFourSeconds) {
  framework::show_message(p, "Report does not exist", "", false, true);
  const double shown = tm.clock.monotonic();
  run("{Right}");
  ASSERT_FALSE(keyboard.seen.empty());
  EXPECT_GE(keyboard.seen[0].time - shown, 4.0 - 1e-9);
  EXPECT_EQ(keyboard.seen[0].video.row_text(24), status_row24(1));
}

TEST_F(LayoutEditorFixture, CursorMovesAndStaysWithinTheLayout) {
  const struct {
    const char* what;
    std::string keys;
    int line, column;
  } cases[] = {
      {"up from line 1 stays", "{Up}{Up}{Up}", 1, 1},
      {"down from line 100 stays", repeat("{PgDn}", 25) + "{Down}", 100, 1},
      {"left on column 1 of pane 1: last column of the line before", "{Left}", 1, 132},
      {"left at line 1 column 1 stays on line 1", "{Up}{Left}", 1, 132},
      {"right on the last column: column 1 of the next line", "{Left}{Right}", 2, 1},
      {"right at line 100, last column, stays on line 100", repeat("{PgDn}", 20) + "{Left}{Down}{Right}", 100,
       1},
      {"five down and up", "{PgDn}{PgDn}{PgUp}", 7, 1},
      {"ten right and left", "{CtrlRight}{CtrlRight}{CtrlRight}{CtrlLeft}", 2, 21},
      {"ten left from column 1 wraps", "{CtrlLeft}", 1, 123},
      {"return: column 1 of the next line", "{Right}{Right}{Enter}", 3, 1},
      {"second newline key", "{Right}{Ctrl+N}", 3, 1},
      {"home", "{PgDn}{PgDn}" + repeat("{CtrlRight}", 9) + "{CtrlHome}", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set_width(132);
    run(c.keys);
    EXPECT_EQ(editor.line, c.line);
    EXPECT_EQ(editor.column, c.column);
    // Stopping at a limit of the layout is silent, unlike a refused edit.
    EXPECT_EQ(beeps(), 0);
  }
}

// Sixteen steps of ten reach column 161 and the seventeenth would reach 171, one past the width of
// 170, so the cursor goes to column 1 of the next line and back to pane 1.
TEST_F(LayoutEditorFixture, RightOnTheLastColumnWrapsWhereAPaneWouldPassTheLineEnd) {
  set_width(170);
  run(repeat("{CtrlRight}", 17));  // through pane 3 (columns 102-181) to column 171
  EXPECT_EQ(editor.line, 3);
  EXPECT_EQ(editor.column, 1);
  EXPECT_EQ(editor.pane, 1);
}

TEST_F(LayoutEditorFixture, ScrollingKeepsTheCursorLineInView) {
  put(6, 1, "LINE SIX");
  put(28, 1, "LINE TWENTY-EIGHT");
  put(100, 1, "LAST LINE");
  // Line 24, one below the viewport; then line 5, one above it; then down
  // past the end.
  run(repeat("{Down}", 22) + repeat("{Up}", 19) + repeat("{PgDn}", 25));
  // Key 22 is the first {Up}, so this screen shows the result of the 22 downs before it; key 41 is
  // likewise the first {PgDn}.
  const platform::Video& scrolled_down = at_key(22);
  EXPECT_EQ(scrolled_down.row_text(1).substr(0, 8), "LINE SIX");  // top line 6
  EXPECT_EQ(scrolled_down.row_text(23).substr(0, 17), "LINE TWENTY-EIGHT");
  EXPECT_EQ(scrolled_down.cursor_row, 19);
  const platform::Video& scrolled_up = at_key(41);
  EXPECT_EQ(scrolled_up.row_text(6).substr(0, 8), "LINE SIX");  // top line 1
  EXPECT_EQ(scrolled_up.cursor_row, 5);

  EXPECT_EQ(editor.line, 100);
  EXPECT_EQ(editor.top, 78);
  EXPECT_EQ(editor.bottom, 100);
  EXPECT_EQ(screen_text(23, 1, 9), "LAST LINE");
  EXPECT_EQ(row(24), status_row24(99));
  // Text beyond the last-line count raises it (line 100 holds some).
  EXPECT_EQ(report.last_line, 100);
}

TEST_F(LayoutEditorFixture, TypingWritesTheCellAndMovesRight) {
  run("Hello");
  EXPECT_EQ(report.lines[2].substr(0, 6), "Hello ");
  EXPECT_EQ(screen_text(2, 1, 6), "Hello ");
  EXPECT_EQ(editor.column, 6);
  EXPECT_EQ(report.last_line, 2);
  EXPECT_EQ(row(25), status_row25(5, 132));
}

TEST_F(LayoutEditorFixture, PrintableKeysTypeEvenWhenTheyMatchAScanCode) {
  // P is the scan code of Down, H of Up, K and M of Left and Right, G of
  // Home, Q and I of the paging keys, ; of F1, # of Alt+H.
  run("PHKMGQI;#");
  EXPECT_EQ(report.lines[2].substr(0, 10), "PHKMGQI;# ");
  EXPECT_EQ(editor.line, 2);
  EXPECT_EQ(editor.column, 10);
  EXPECT_EQ(beeps(), 0);
}

// The picture covers columns 5-8. "abcd" fills the four free cells before it; X and Y are then
// both refused at column 5, with one beep each and no cursor movement.
TEST_F(LayoutEditorFixture, TypingOverAFieldPictureBeepsAndChangesNothing) {
  put_picture(2, 5, 4);
  const std::string before = report.lines[2];
  run("abcdXY");
  std::string expected = before;
  expected.replace(0, 4, "abcd");
  EXPECT_EQ(report.lines[2], expected);
  EXPECT_EQ(editor.column, 5);
  EXPECT_EQ(beeps(), 2);
}

// The first two backspaces blank y in column 5 and x in column 4. The third meets the last picture
// cell in column 3: it beeps and keeps the cell, yet the cursor still moves onto it.
TEST_F(LayoutEditorFixture, BackspaceBlanksTheCellBeforeButNotAFieldCell) {
  put_picture(2, 1, 3);
  put(2, 4, "xy");
  run(to_column(6) + "{BS}{BS}{BS}");
  EXPECT_EQ(report.lines[2].substr(0, 6),
            std::string(1, start_char()) + std::string(2, continue_char()) + "   ");
  EXPECT_EQ(editor.column, 3);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(LayoutEditorFixture, ExtendedKeysNeverType) {
  run("{F10}{F8}");  // no command
  EXPECT_EQ(report.lines[2], std::string(132, ' '));
  EXPECT_EQ(editor.column, 1);
  EXPECT_EQ(beeps(), 2);
  // The command mark was shown while the key was looked up, and only then.
  const char mark = p.key_definitions.item(painter::kCursorMark)[0];
  EXPECT_NE(tm.video.at(2, 1).ch, static_cast<unsigned char>(mark));
}

// A placeholder is accepted when its last character falls within the width, that is when column +
// length - 1 is at most 132. After one that ends exactly in column 132 the cursor wraps to the
// next line; a refused one leaves the cursor where it was.
TEST_F(LayoutEditorFixture, PlaceholdersNeedRoomBeforeTheLineEnd) {
  const struct {
    const char* key;
    int text_item;
    int column;
    bool accepted;
  } cases[] = {
      {"{F3}", painter::kDatePlaceholder, 125, true},  // DD/MM/YY: c + 7 = 132
      {"{F3}", painter::kDatePlaceholder, 126, false},
      {"{F4}", painter::kTimePlaceholder, 125, true},  // HH:MM:SS
      {"{F4}", painter::kTimePlaceholder, 126, false},
      {"{F1}", painter::kPagePlaceholder, 129, true},  // PPPP: c + 3 = 132
      {"{F1}", painter::kPagePlaceholder, 130, false},
      {"{F1}", painter::kPagePlaceholder, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at column " + std::to_string(c.column));
    set_width(132);
    // The report and the sound device are shared by all the cases, so the count and the beeps are
    // cleared to keep one case from satisfying the checks of the next.
    report.last_line = 0;
    tm.sound.beeps = 0;
    run(to_column(c.column) + c.key);
    const std::string text = p.key_definitions.item(c.text_item);
    if (c.accepted) {
      EXPECT_EQ(report.lines[2].substr(c.column - 1, text.size()), text);
      EXPECT_EQ(beeps(), 0);
      const int after = c.column + static_cast<int>(text.size());
      EXPECT_EQ(editor.line, after > 132 ? 3 : 2);
      EXPECT_EQ(editor.column, after > 132 ? 1 : after);
      // The line counts although the cursor has left it.
      EXPECT_EQ(report.last_line, 2);
    } else {
      EXPECT_EQ(report.lines[2], std::string(132, ' '));
      EXPECT_EQ(beeps(), 1);
      EXPECT_EQ(editor.column, c.column);
    }
  }
}

// One field cell under the text is enough to refuse the whole placeholder: columns 7-9 are free,
// but none of them is written.
TEST_F(LayoutEditorFixture, PlaceholderMayNotCoverAFieldCharacter) {
  put_picture(2, 10, 3);
  const std::string before = report.lines[2];
  run(to_column(7) + "{F1}");  // would cover columns 7-10
  EXPECT_EQ(report.lines[2], before);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(LayoutEditorFixture, TypingInTheLastColumnWrapsAndTheLineStillCounts) {
  run("{Down}{Left}X");  // line 2, column 132
  EXPECT_EQ(report.cell(2, 132), 'X');
  EXPECT_EQ(editor.line, 3);
  EXPECT_EQ(editor.column, 1);
  EXPECT_EQ(report.last_line, 2);
}

// Cell c holds the digit c mod 10, so a slice shifted by one column would not match. Pane 2 has 81
// - 53 + 1 = 29 columns, which puts column 81 on screen column 29; the other 51 screen columns
// must be blank.
TEST_F(LayoutEditorFixture, SecondPaneOfAnEightyOneColumnReportShowsColumns53To81) {
  set_width(81);
  std::string digits;
  for (int c = 1; c <= 81; ++c) digits += static_cast<char>('0' + c % 10);
  put(3, 1, digits);
  run("{Down}{Left}");  // line 2, column 81
  EXPECT_EQ(editor.pane, 2);
  EXPECT_EQ(screen_text(3, 1, 29), digits.substr(52, 29));
  EXPECT_EQ(screen_text(3, 30, 51), std::string(51, ' '));
  EXPECT_EQ(tm.video.cursor_col, 29);
  EXPECT_EQ(row(25), status_row25(80, 81));
}

TEST_F(LayoutEditorFixture, SectionTagsStayVisibleInEveryPane) {
  put(5, 1, "@TOTAL");
  put(5, 70, "SUBTOTAL");
  put(7, 1, "@TOTAL");
  put(7, 55, "XY");
  put(9, 1, "abc");
  run("{Left}");  // line 1, column 132: pane 2, columns 53-132
  EXPECT_EQ(screen_text(1, 1, 10), "@HEADER   ");
  EXPECT_EQ(screen_text(5, 1, 10), "@TOTAL    ");
  EXPECT_EQ(screen_text(5, 18, 8), "SUBTOTAL");
  // A slice that does not begin with 10 blanks shows as it is.
  EXPECT_EQ(screen_text(7, 1, 4), "  XY");
  EXPECT_EQ(row(9), std::string(80, ' '));
}

// The search runs on from the cursor and stops at `last_line`, which is set by hand because the
// pictures are put straight into the report. With no field left, the third tab leaves the cursor
// in place without a beep.
TEST_F(LayoutEditorFixture, TabFindsTheNextFieldUpToTheLastLine) {
  put_picture(2, 10, 3);
  put_picture(40, 5, 2);
  report.last_line = 40;
  run("{Ctrl+T}{Ctrl+T}{Ctrl+T}");  // the third after the last field
  EXPECT_EQ(at_key(1).row_text(25), status_row25(9, 132));
  EXPECT_EQ(at_key(1).cursor_row, 2);
  EXPECT_EQ(at_key(1).cursor_col, 10);
  EXPECT_EQ(at_key(2).row_text(24), status_row24(39));
  EXPECT_EQ(at_key(2).cursor_row, 1);  // scrolled: line 40 at the top
  EXPECT_EQ(editor.top, 40);
  EXPECT_EQ(editor.line, 40);
  EXPECT_EQ(editor.column, 5);
  EXPECT_EQ(beeps(), 0);
}

TEST_F(LayoutEditorFixture, TabWithoutFieldsLeavesTheCursor) {
  put(2, 1, "text only");
  run("{Right}{Ctrl+T}");
  EXPECT_EQ(editor.line, 2);
  EXPECT_EQ(editor.column, 2);
}

TEST_F(LayoutEditorFixture, HelpListShowsTheCommandsAndEscapeRunsNone) {
  const std::vector<std::string> expected = {
      "C. Cancel a field              [CTRL + C]", "D. Delete line(s)              [CTRL + D]",
      "E. Save Report, Exit           [CTRL + E]", "F. Define a field              [CTRL + F]",
      "I. Insert line(s)              [CTRL + I]", "J. Repeat a field              [CTRL + J]",
      "L. Move line left              [CTRL + L]", "P. Print Report                [CTRL + P]",
      "Q. Quit Report                 [CTRL + Q]", "R. Move line right             [CTRL + R]",
      "S. Save Report, Continue       [CTRL + S]", "T. Tab to next field           [CTRL + T]",
      "W. Change Report Width         [CTRL + W]", "Z. Re-display report           [CTRL + Z]",
      "1. Define PAGE NUMBER          [F1]",       "3. Define DATE                 [F3]",
      "4. Define TIME                 [F4]",       "5. Center justify text         [F5]",
      "6. Right justify text          [F6]",       "7. Repeat a character          [F7]",
  };
  put(2, 1, "some text on the layout");
  // The screen kept for key 0 is the layout before the list opens, and the one for key 1 is the
  // list while it waits for a choice.
  run("{Alt+H}{Esc}");
  ASSERT_EQ(keyboard.seen.size(), 2u);
  const platform::Video& list = keyboard.seen[1].video;
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(list.row_text(static_cast<int>(i) + 2).substr(20, expected[i].size()), expected[i])
        << "entry " << i + 1;
  // Beside the box the layout stays, with the command mark at the cursor.
  EXPECT_EQ(list.row_text(2).substr(0, 18),
            p.key_definitions.item(painter::kCursorMark) + "ome text on the l");
  // Escape puts the screen back as it was and runs nothing.
  EXPECT_EQ(tm.video.cells, keyboard.seen[0].video.cells);
  EXPECT_EQ(editor.line, 2);
  EXPECT_EQ(editor.column, 1);
}

TEST_F(LayoutEditorFixture, HelpListRunsTheChosenCommand) {
  put_picture(5, 20, 4);
  report.last_line = 5;
  // T chosen by its letter, then "1. Define PAGE NUMBER" with the cursor keys.
  run("{Alt+H}T{Home}{Alt+H}" + repeat("{Down}", 14) + "{Enter}");
  EXPECT_EQ(at_key(2).row_text(24), status_row24(4));
  EXPECT_EQ(at_key(2).row_text(25), status_row25(19, 132));
  EXPECT_EQ(report.lines[2].substr(0, 4), p.key_definitions.item(painter::kPagePlaceholder));
  EXPECT_EQ(editor.column, 5);
  EXPECT_EQ(screen_text(2, 1, 4), "PPPP");
}

// The change is made just before key 1 is read and touches the report only, so the screen kept for
// that key still shows the old text. The blank after "after" covers the last letter of "before".
TEST_F(LayoutEditorFixture, RedisplayDrawsTheViewportAgain) {
  put(3, 1, "before");
  keyboard.before_key[1] = [&] { put(3, 1, "after "); };  // behind the editor's back
  run("{Right}{Ctrl+Z}");
  EXPECT_EQ(at_key(1).row_text(3).substr(0, 6), "before");
  EXPECT_EQ(screen_text(3, 1, 6), "after ");
}

// {Ins} opens a blank at the cursor, the first {Del} removes it again and the second removes the
// a; the cursor stays in column 1 throughout.
TEST_F(LayoutEditorFixture, InsertAndDeleteKeysShiftTheRestOfTheLine) {
  put(2, 1, "abc");
  run("{Ins}{Del}{Del}");
  EXPECT_EQ(at_key(1).row_text(2).substr(0, 5), " abc ");
  EXPECT_EQ(report.lines[2].substr(0, 5), "bc   ");
  EXPECT_EQ(editor.column, 1);
}

TEST_F(LayoutEditorFixture, QuitEndsTheKeyLoopOnlyWhenConfirmed) {
  // The keys are typed directly because run() reports a failure when the editor ends. Here it must
  // end before the script runs out, which would throw.
  tm.keyboard.type("{Ctrl+Q}N{Enter}{Right}{Ctrl+Q}Y{Enter}");
  ASSERT_NO_THROW(painter::run_editor(editor));
  EXPECT_TRUE(editor.done);
  EXPECT_EQ(editor.column, 2);  // the refused quit went back to the key loop
  EXPECT_EQ(screen_text(25, 32, 18), " Quit in progress ");
}

TEST_F(LayoutEditorFixture, CursorIsABlock) {
  const struct {
    bool monochrome;
    int bottom;
  } cases[] = {{false, 6}, {true, 11}};
  // The display kind is set before the editor runs, since the cursor shape is chosen to suit it:
  // 0-6 in colour, 0-11 in monochrome.
  for (const auto& c : cases) {
    tm.video.monochrome = c.monochrome;
    run("");
    EXPECT_EQ(tm.video.cursor_top, 0);
    EXPECT_EQ(tm.video.cursor_bottom, c.bottom) << (c.monochrome ? "monochrome" : "colour");
    EXPECT_TRUE(tm.video.cursor_visible);
  }
}

}  // namespace
}  // namespace layout_editor_test

namespace layout_editor_test {

// The entry screen leaves the clock at row 2, column 72; over the layout no
// clock may run, neither in key waits nor in the editor's own questions.
TEST_F(LayoutEditorFixture, NoClockRunsOverTheLayout) {
  p.editor.clock_row = 2;
  p.editor.clock_col = 72;
  put(3, 70, "ABCDEFGHIJ");  // line 3 is on screen row 3; line 2 on row 2
  // These letters fill columns 70-79, so a clock drawn from column 72 would overwrite them from M
  // onwards.
  put(2, 70, "KLMNOPQRST");
  // The waits give a clock time to tick in three places: at the first key, inside the quit
  // question, and back in the key loop after the N.
  run("{Wait 3}{Ctrl+Q}{Wait 3}N{Enter}{Wait 3}");
  EXPECT_EQ(screen_text(2, 70, 10), "KLMNOPQRST");
  for (const Seen& s : keyboard.seen) EXPECT_EQ(s.video.row_text(2).substr(69, 10), "KLMNOPQRST");
}

}  // namespace layout_editor_test
