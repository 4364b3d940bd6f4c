// VOLTRA3's report loops screen and its statement editor: the loops of the
// layout, the database and key path questions with their refusals, the ways
// back, the statement lines with their validation, Insert and Delete, the
// window, the block files, and the bytes of the "J" and "J1" entries stored.
#include "tests/scenario/progdef/progdef_fixture.h"

namespace progdef_test {
namespace {

using progdef::Leave;

// Expected keys lose their trailing NULs because the entries read back for comparison have none.
// For a string of NULs alone, find_last_not_of gives npos, npos + 1 wraps to 0 and the result is
// empty.
std::string trimmed_key(std::string k) {
  k.erase(k.find_last_not_of('\0') + 1);
  return k;
}

// The loop entry: report 2-11, loop byte 12, database 13-22, key path byte 23.
std::string loop_entry(int loop, const std::string& database, int key_path) {
  // The trim runs over the finished key, so it can take the key path byte as well: loop 2 on
  // SALESLOG with key path 0 loses that byte and the two pad bytes of the database, which leaves 1
  // + 10 + 1 + 8 = 20 bytes.
  return trimmed_key("J" + nul_padded(kReport, 10) + byte(loop) + nul_padded(database, 10) + byte(key_path));
}

// A statement line: "J1", loop, block, line, the text as typed.
std::string line_entry(int loop, int block, int line, const std::string& text) {
  return "J1" + byte(loop) + byte(block) + byte(line) + text;
}

std::string format_entry() {
  std::string k = "I" + nul_padded(kReport, 10) + nul_padded("STANDARD", 10) + byte(66) + byte(60);
  // The length is given because the literal begins with NUL bytes; built from the pointer alone,
  // the string would be empty.
  return k + std::string("\x00\x00\x00\x84", 4);  // 8.0
}

constexpr const char* kToBlock1 = "CUSTOMER{Enter}1{Enter}";

// A test puts its entries into pd_keys, calls start_loops(), queues its steps with then() and
// plays them with run(). A check given to then() is made on the screen as it stands before the
// keys of the same call are taken. Queueing carries nothing out, so variables that a check
// captures by reference must still be alive during run().
class ReportLoops : public ProgdefFixture {
 protected:
  // The format entry goes into pd_keys before start() is called, as do the entries a test stores
  // itself. Stage code 13 is the one that selects the loops screen. With back_out set, Esc on the
  // first loop gives Leave::Back instead of Leave::Previous.
  void start_loops(int back_out = 0) {
    pd_keys.push_back(format_entry());
    start(13, back_out);
  }
  // "J" followed by the report name does not match the "J1" statement lines, so an empty result
  // means that no loop was stored, even when its statements were.
  std::vector<std::string> loop_entries() { return entries("J" + nul_padded(kReport, 10)); }
  std::vector<std::string> block_lines(int loop, int block) {
    return entries("J1" + byte(loop) + byte(block));
  }
  void store_lines(int loop, int block, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      pd_keys.push_back(line_entry(loop, block, static_cast<int>(i) + 1, lines[i]));
  }
  // The statement shown on window row r (1-8).
  std::string window_row(int r) const { return trimmed(tm.row(13 + r).substr(1)); }
  // A row of blanks has no last non-blank character; npos is then answered with an empty string,
  // which is what the tests compare an empty window line with.
  static std::string trimmed(const std::string& t) {
    const std::size_t last = t.find_last_not_of(' ');
    return last == std::string::npos ? "" : t.substr(0, last + 1);
  }
  // The normal attribute is read from row 23, column 1, below the window's rows 14 to 21. The
  // result says that a cell differs from that one, not which attribute it has.
  bool reverse(int row, int col) const { return tm.attr(row, col) != tm.attr(23, 1); }
};

// Marker lines 5, 6 and 9 are two loops; each gets its database and key
// path, and Return in its second block stores its loop entry.
TEST_F(ReportLoops, MarkerLinesFiveSixAndNineAreTwoLoops) {
  start_loops();
  then(
      [&] {
        EXPECT_NE(tm.row(3).find("PROGRAM DEFINITION - REPORT LOOP DETAILS"), std::string::npos) << tm.dump();
        EXPECT_EQ(text_at(7, 25, 14), "Program name :");
        EXPECT_EQ(text_at(7, 42, 4), "RPT1");
        EXPECT_EQ(text_at(8, 25, 14), "Report name  :");
        EXPECT_EQ(text_at(8, 42, 7), kReport);
        EXPECT_EQ(text_at(9, 25, 14), "Loop Number  :");
        EXPECT_EQ(text_at(9, 42, 3), "  1");
        EXPECT_EQ(text_at(10, 25, 14), "Database     :");
        EXPECT_EQ(text_at(11, 25, 14), "Key Number   :");
        // In code page 437, 0xDA and 0xD9 are the upper left and lower right corners of a single
        // frame, so the box spans rows 6 to 12 and columns 23 to 57.
        EXPECT_EQ(tm.video.at(6, 23).ch, 0xDA);
        EXPECT_EQ(tm.video.at(12, 57).ch, 0xD9);
        EXPECT_NE(tm.row(24).find("Enter the name of a database defined to this program"), std::string::npos);
        EXPECT_EQ(tm.video.cursor_row, 10);
        EXPECT_EQ(tm.video.cursor_col, 42);
      },
      "CUSTOMER{Enter}");
  // Key path 2 is answered, then one Return leaves block 1 and another leaves block 2. The second
  // one stores the loop and brings up the next.
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Enter the key path number, 1 to 14, or 0 for default primary key"),
                  std::string::npos)
            << tm.dump();
      },
      "2{Enter}{Enter}{Enter}");
  then([&] { EXPECT_EQ(text_at(9, 42, 3), "  2") << tm.dump(); }, "SALESLOG{Enter}0{Enter}{Enter}{Enter}");
  const Outcome o = run(progdef::report_loops);
  EXPECT_EQ(o.leave, Leave::Forward) << tm.dump();
  EXPECT_EQ(loop_entries(),
            (std::vector<std::string>{loop_entry(1, "CUSTOMER", 2), loop_entry(2, "SALESLOG", 0)}));
}

TEST_F(ReportLoops, StoredLoopIsShownAndKept) {
  // Four Returns accept the stored database, the stored key path and both blocks, which keeps loop
  // 1 as a single entry and shows loop 2. From there one Esc goes back to loop 1 and the next
  // leaves the screen.
  pd_keys.push_back(loop_entry(1, "SALESLOG", 3));
  start_loops();
  then(
      [&] {
        EXPECT_EQ(text_at(10, 42, 8), "SALESLOG") << tm.dump();
        EXPECT_EQ(text_at(11, 42, 3), "  3");
      },
      "{Enter}{Enter}{Enter}{Enter}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(loop_entries(), std::vector<std::string>{loop_entry(1, "SALESLOG", 3)});
}

TEST_F(ReportLoops, DatabaseRefusals) {
  start_loops();
  then("NOSUCH{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Database not defined")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 10);
        message_rows.clear();
      },
      "CUSTEXT{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Extension files cannot be used")) << tm.dump(); }, "{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_TRUE(loop_entries().empty());
}

TEST_F(ReportLoops, KeyPathRange) {
  start_loops();
  then("CUSTOMER{Enter}15{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Range is 0 to 14")) << tm.dump();
        // Both values are refused in the same words, so the first message has to be cleared or it
        // would satisfy the check for -1 as well.
        message_rows.clear();
      },
      "-1{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Range is 0 to 14")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 11);
      },
      "14{Enter}");
  then([&] { EXPECT_NE(tm.row(13).find("STATEMENTS BEFORE LOOP STARTS"), std::string::npos) << tm.dump(); },
       "{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

TEST_F(ReportLoops, EscapeOnLoopTwoGoesBackToLoopOne) {
  start_loops();
  then(std::string(kToBlock1) + "{Enter}{Enter}{Esc}");
  then(
      [&] {
        EXPECT_EQ(text_at(9, 42, 3), "  1") << tm.dump();
        EXPECT_EQ(text_at(10, 42, 8), "CUSTOMER");  // loaded again
      },
      "{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

TEST_F(ReportLoops, EscapeOnTheFirstLoopWhileBackingOut) {
  // Leave::Back hands over to the stage program before this one, while Leave::Previous would show
  // the formats screen of the same stage. With back_out set, Esc on loop 1 has to give the first.
  start_loops(1);
  then("{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Back);
}

TEST_F(ReportLoops, WithoutAReportFormatTheStageFails) {
  // start() is called directly because start_loops() would add the format entry. The run ends by
  // replacing the program, so the outcome is checked by its next program and by the stage code 0
  // handed over.
  start(13);
  const Outcome o = run(progdef::report_loops);
  EXPECT_EQ(o.next, "VOLTRA");
  EXPECT_EQ(progdef::parse_stage_values(p.chain.stage_values).stage_code, 0);
  EXPECT_TRUE(message_shown("No report layout defined"));
}

TEST_F(ReportLoops, WithoutTheReportDefinitionTheStageFails) {
  ASSERT_TRUE(platform::delete_file(std::string(kReport) + ".RD"));
  start_loops();
  const Outcome o = run(progdef::report_loops);
  EXPECT_EQ(o.next, "VOLTRA");
  EXPECT_TRUE(message_shown("The report layout is not on the data disk"));
}

TEST_F(ReportLoops, LayoutWithoutLoops) {
  write_report(kReport, "Customer report", kSystem, {"@HEADER", " no loop here", "@TOTAL"}, 80);
  // No keys are queued, since a layout without loops leaves nothing to ask. A screen that waited
  // for a key here would run out of script instead of returning Forward.
  start_loops();
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Forward);
}

TEST_F(ReportLoops, LayoutWithoutLoopsWhileBackingOut) {
  write_report(kReport, "Customer report", kSystem, {"@HEADER"}, 80);
  start_loops(1);
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Back);
}

// ---- the statement editor ----

TEST_F(ReportLoops, BlockScreenAndTheWaysBetweenTheBlocks) {
  start_loops();
  then(kToBlock1);
  then(
      [&] {
        EXPECT_NE(tm.row(13).find("STATEMENTS BEFORE LOOP STARTS"), std::string::npos) << tm.dump();
        EXPECT_TRUE(reverse(13, 1));
        // In code page 437 \x18, \x19, \x1a and \x1b are the arrows up, down, right and left, and
        // \xd9 completes the Return sign. A hex escape swallows the hex digits that follow it, so
        // these are ended by a blank or another escape.
        EXPECT_NE(tm.row(24).find(
                      "Move cursor by using \x18 \x19 Home End Pgup Pgdn. Use \x1a to enter statement."),
                  std::string::npos);
        EXPECT_NE(tm.row(25).find("ESC to quit   INSert a line   DELete a line   \x1b\xd9 to update"),
                  std::string::npos);
        EXPECT_EQ(tm.video.cursor_row, 14);
        EXPECT_EQ(tm.video.cursor_col, 1);
      },
      "{Enter}");
  then(
      [&] {
        EXPECT_NE(tm.row(13).find("STATEMENTS BEFORE A LOOP RECORD IS PRINTED"), std::string::npos)
            << tm.dump();
      },
      "{Esc}");
  then([&] { EXPECT_NE(tm.row(13).find("STATEMENTS BEFORE LOOP STARTS"), std::string::npos) << tm.dump(); },
       "{Esc}");
  then(
      [&] {
        EXPECT_EQ(tm.video.cursor_row, 10) << tm.dump();  // the database again
        EXPECT_EQ(tm.video.cursor_col, 42);
      },
      "{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_TRUE(loop_entries().empty());
}

// With the tilde as marker, an array field needs its element.
TEST_F(ReportLoops, StatementsAreValidatedAsTheyAreEntered) {
  start_loops();
  then(std::string(kToBlock1) + "{Right}REPLACE ~MONTHS~ WITH 0{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Field MONTHS is defined as an array")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 14);  // still in the line
        EXPECT_GT(tm.video.cursor_col, 1);
      },
      "REPLACE ~MONTHS~(3) WITH 0{Enter}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 15) << tm.dump(); },
       "{Right}REPLACE ~AMOUNT~ WITH 0{Enter}{Enter}{Esc}");
  then("{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(block_lines(1, 1), (std::vector<std::string>{line_entry(1, 1, 1, "REPLACE ~MONTHS~(3) WITH 0"),
                                                         line_entry(1, 1, 2, "REPLACE ~AMOUNT~ WITH 0")}));
  EXPECT_TRUE(block_lines(1, 2).empty());
  EXPECT_TRUE(loop_entries().empty());  // block 2 was not left with Return
}

// A line ending in ";" is taken as it is and validated with the next.
TEST_F(ReportLoops, LinesEndingInSemicolonAreValidatedWithTheNext) {
  start_loops();
  then(std::string(kToBlock1) + "{Right}IF ~MONTHS~ > 1;{Enter}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 15) << tm.dump(); }, "{Right}ENDIF{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("Field MONTHS is defined as an array")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 15);
      },
      "{Esc}{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(block_lines(1, 1), std::vector<std::string>{line_entry(1, 1, 1, "IF ~MONTHS~ > 1;")});
}

TEST_F(ReportLoops, ALineOfBlanksIsDeleted) {
  store_lines(1, 1, {"? 1", "? 2", "? 3"});
  start_loops();
  then(std::string(kToBlock1) + "{Right}   {Enter}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "? 2") << tm.dump();
        EXPECT_EQ(window_row(2), "? 3");
        EXPECT_EQ(window_row(3), "");
      },
      "{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(block_lines(1, 1),
            (std::vector<std::string>{line_entry(1, 1, 1, "? 2"), line_entry(1, 1, 2, "? 3")}));
}

TEST_F(ReportLoops, InsertAndDeleteKeys) {
  store_lines(1, 1, {"? 1", "? 2"});
  start_loops();
  then(std::string(kToBlock1) + "{Down}{Ins}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "? 1") << tm.dump();
        EXPECT_EQ(window_row(2), "");
        EXPECT_EQ(window_row(3), "? 2");
      },
      "{Up}{Del}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "") << tm.dump();
        EXPECT_EQ(window_row(2), "? 2");
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  // Esc left the block without saving.
  EXPECT_EQ(block_lines(1, 1),
            (std::vector<std::string>{line_entry(1, 1, 1, "? 1"), line_entry(1, 1, 2, "? 2")}));
}

// The control characters the key table gives Insert and Delete (items 43 and
// 28) act as those keys; a printable character never does.
TEST_F(ReportLoops, TheControlKeysOfInsertAndDeleteAct) {
  store_lines(1, 1, {"? 1", "? 2"});
  start_loops();
  then(std::string(kToBlock1) + "{Down}{Ctrl+V}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "? 1") << tm.dump();
        EXPECT_EQ(window_row(2), "");
        EXPECT_EQ(window_row(3), "? 2");
      },
      "{Up}{Ctrl+G}R");
  // R is character 82, the number a PC keyboard reports for Insert as an extended key. Typed as a
  // character it must not insert, so the rows stay as Ctrl+G left them.
  then(
      [&] {
        EXPECT_EQ(window_row(1), "") << tm.dump();
        EXPECT_EQ(window_row(2), "? 2");
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

TEST_F(ReportLoops, InsertOnAFullBlockBeeps) {
  std::vector<std::string> lines;
  for (int l = 1; l <= 100; ++l) lines.push_back("L" + std::to_string(l));
  store_lines(1, 1, lines);
  start_loops();
  then(kToBlock1);
  int beeps = 0;
  // The count is taken when the script reaches this step during run(), just before Ins, so that
  // beeps from earlier keys do not matter.
  then([&] { beeps = tm.sound.beeps; }, "{Ins}");
  then(
      [&] {
        EXPECT_EQ(tm.sound.beeps, beeps + 1) << tm.dump();
        EXPECT_EQ(window_row(1), "L1");
        EXPECT_EQ(window_row(2), "L2");
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

TEST_F(ReportLoops, HomeAndEnd) {
  std::vector<std::string> lines;
  for (int l = 1; l <= 50; ++l) lines.push_back("L" + std::to_string(l));
  store_lines(1, 1, lines);
  start_loops();
  then(std::string(kToBlock1) + "{PgDn}{PgDn}");
  then([&] { EXPECT_EQ(window_row(1), "L11") << tm.dump(); }, "{Home}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "L1") << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 14);
      },
      "{End}");
  then(
      [&] {
        EXPECT_EQ(window_row(8), "") << tm.dump();  // line 51, the first empty one, at the bottom
        EXPECT_EQ(window_row(7), "L50");
        EXPECT_EQ(tm.video.cursor_row, 21);
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

// The window never runs past line 100: the last page shows lines 93-100.
TEST_F(ReportLoops, LastPageShowsLines93To100) {
  std::vector<std::string> lines;
  for (int l = 1; l <= 100; ++l) lines.push_back("L" + std::to_string(l));
  store_lines(1, 1, lines);
  start_loops();
  std::string keys = kToBlock1;
  for (int i = 0; i < 25; ++i) keys += "{PgDn}";
  then(keys);
  then(
      [&] {
        EXPECT_EQ(window_row(1), "L93") << tm.dump();
        EXPECT_EQ(window_row(8), "L100");
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

// A block marked from line 3 up to line 1 is written top to bottom.
TEST_F(ReportLoops, CopyingABlockMarkedUpwards) {
  store_lines(1, 1, {"? 1", "? 2", "? 3", "? 4"});
  start_loops();
  then(std::string(kToBlock1) + "{Down}{Down}{Tab}{Up}{Up}");
  then(
      [&] {
        EXPECT_TRUE(reverse(14, 2)) << tm.dump();
        EXPECT_TRUE(reverse(16, 2));
        EXPECT_FALSE(reverse(17, 2));
      },
      "{Tab}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Name of file to copy block to :"), std::string::npos) << tm.dump();
        EXPECT_EQ(text_at(24, 37, 5), "BLOCK");
      },
      "BLK{Enter}");
  then([&] { EXPECT_FALSE(reverse(14, 2)) << tm.dump(); }, "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(testing_support::contents("BLK.$$$"), "? 1\r\n? 2\r\n? 3\r\n");
}

TEST_F(ReportLoops, BlockFileNamesAreChecked) {
  store_lines(1, 1, {"? 1"});
  start_loops();
  // Two Tabs without a move between them mark the one line under the cursor. BMF is refused as a
  // reserved name and A.B for its dot.
  then(std::string(kToBlock1) + "{Tab}{Tab}BMF{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown("BMF is the name of the batch progress file and cannot be used"))
            << tm.dump();
        EXPECT_NE(tm.row(24).find("Name of file to copy block to :"), std::string::npos);
      },
      "A.B{Enter}");
  then(
      [&] {
        EXPECT_TRUE(
            message_shown("Enter at least 1 character up to a maximum of 8, A to Z and 0 to 9 allowed"))
            << tm.dump();
      },
      "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_FALSE(platform::file_exists("BMF.$$$"));
  EXPECT_FALSE(platform::file_exists("A.B.$$$"));
}

TEST_F(ReportLoops, CopyThatCannotBeWritten) {
  // A directory of that name cannot be opened as a file for writing, so the copy fails.
  std::filesystem::create_directory("BLK.$$$");
  store_lines(1, 1, {"? 1"});
  start_loops();
  then(std::string(kToBlock1) + "{Tab}{Tab}BLK{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Block Copy Failed")) << tm.dump(); }, "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

// Read at line 2: the file's lines come in there and lines 2 on follow them.
TEST_F(ReportLoops, ReadingABlockFile) {
  testing_support::make_file("RD.$$$", std::string("X\r\n\r\nY\x07Z\r\n") + std::string(95, 'W') + "\r\n");
  store_lines(1, 1, {"? 1", "? 2"});
  start_loops();
  then(std::string(kToBlock1) + "{Down}{ShiftTab}");
  then(
      [&] {
        EXPECT_NE(tm.row(24).find("Name of file to block copy from :"), std::string::npos) << tm.dump();
      },
      "RD{Enter}");
  then(
      [&] {
        EXPECT_EQ(window_row(1), "? 1") << tm.dump();
        EXPECT_EQ(window_row(2), "X");
        EXPECT_EQ(window_row(3), "YZ");
        EXPECT_EQ(window_row(5), "? 2");
      },
      "{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(block_lines(1, 1),
            (std::vector<std::string>{line_entry(1, 1, 1, "? 1"), line_entry(1, 1, 2, "X"),
                                      line_entry(1, 1, 3, "YZ"), line_entry(1, 1, 4, std::string(90, 'W')),
                                      line_entry(1, 1, 5, "? 2")}));
}

TEST_F(ReportLoops, ReadingAMissingBlockFile) {
  start_loops();
  then(std::string(kToBlock1) + "{ShiftTab}NONE{Enter}");
  then([&] { EXPECT_TRUE(message_shown("Block Read Failed")) << tm.dump(); }, "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

// The list key shows the system's fields for reference; the line is then
// edited again as it was typed, and nothing is put into it.
TEST_F(ReportLoops, FieldListWhileEditingALine) {
  start_loops();
  then(std::string(kToBlock1) + "{Right}? {F2}");
  then(
      [&] {
        EXPECT_EQ(tm.video.at(2, 25).ch, 0xC9) << tm.dump();  // the double-framed list
        EXPECT_NE(tm.row(3).find("AMOUNT"), std::string::npos);
      },
      "{Enter}");
  // End puts the cursor behind the "? " typed before the list came up, and 1 completes it to "?
  // 1". The first Return takes the line, the second saves the block.
  then(
      [&] {
        EXPECT_EQ(tm.video.cursor_row, 14) << tm.dump();
        EXPECT_EQ(text_at(14, 2, 2), "? ");
        EXPECT_NE(tm.row(25).find("Enter your DBASE/QUORVA DB statement"), std::string::npos);
      },
      "{End}1{Enter}{Enter}{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
  EXPECT_EQ(block_lines(1, 1), std::vector<std::string>{line_entry(1, 1, 1, "? 1")});
}

TEST_F(ReportLoops, OtherOneCharacterKeysBeep) {
  start_loops();
  then(kToBlock1);
  int beeps = 0;
  then([&] { beeps = tm.sound.beeps; }, "x");
  then([&] { EXPECT_EQ(tm.sound.beeps, beeps + 1) << tm.dump(); }, "{Esc}{Esc}{Esc}");
  EXPECT_EQ(run(progdef::report_loops).leave, Leave::Previous);
}

}  // namespace
}  // namespace progdef_test
