// Statement validation as a table of statements and their messages, with
// the tilde as loop marker and "@" as the first key definition; the joining
// of lines that end in ";"; and the pure parts of the statement window and
// the block files (moves, Insert, Delete, the text read into a block).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "progdef/statement_editor.h"

namespace {

using progdef::FieldKind;
using progdef::StatementBlock;
using progdef::StatementWindow;

// AMOUNT not an array, MONTHS an array; in the second system AMOUNT is one.
const std::map<std::string, bool> kPlainAmount = {{"AMOUNT", false}, {"MONTHS", true}, {"NAME", false}};
// The same name with the other kind, so that one statement can be expected to pass in one system
// and fail in the other.
const std::map<std::string, bool> kArrayAmount = {{"AMOUNT", true}};

// The returned function holds the map by reference, so the map must outlive it; the tables here
// are constants that last for the whole run. A name that is absent gives a default FieldKind,
// which stands for not found. Names are matched in exact case, so lower-case references pass only
// because the validator raises them first.
progdef::FieldLookup lookup_in(const std::map<std::string, bool>& fields) {
  return [&fields](const std::string& name) {
    const auto it = fields.find(name);
    return it == fields.end() ? FieldKind{} : FieldKind{true, it->second};
  };
}

// The system is a pointer, so that many rows can share one field table and each row chooses its
// own.
struct Case {
  const char* statement;
  const std::map<std::string, bool>* system;
  const char* message;  // "" = passes
};

// Some rows fix the order of the checks as well as their result. Quotes are counted over the whole
// line, comment included. Next the markers are counted: "~NAME~~AMOUNT~~" has five, an odd number,
// and is unmatched, while "~NAME~~AMOUNT~" has four and gets as far as the '~~' message.
const Case kCases[] = {
    {"REPLACE ~AMOUNT~ WITH 0", &kPlainAmount, ""},
    {"REPLACE ~AMOUNT~ WITH 0", &kArrayAmount, "Field AMOUNT is defined as an array"},
    {"REPLACE ~AMOUNT~(3) WITH 0", &kArrayAmount, ""},
    {"REPLACE ~AMOUNT~(3) WITH 0", &kPlainAmount, "Field AMOUNT is not an array"},
    {"replace ~amount~ with 0", &kPlainAmount, ""},  // capitals before the look-up
    {"REPLACE ~TOTAL~ WITH 0", &kPlainAmount, "Field TOTAL not defined in the System"},
    {"X = SUM(~MONTHS~)", &kPlainAmount, ""},
    {"X = @S(~MONTHS~)", &kPlainAmount, ""},
    {"X = sum(~MONTHS~)", &kPlainAmount, ""},
    {"X = ~MONTHS~ + SUM(Y)", &kPlainAmount, ""},  // "SUM(" anywhere frees every array
    {"X = ~MONTHS~ + S(Y)", &kPlainAmount, "Field MONTHS is defined as an array"},
    {"X = ~NAME~ + ~MONTHS~", &kPlainAmount,
     "Field MONTHS is defined as an array"},                                     // every pair is looked up
    {"X = ~MONTHS~ (1)", &kPlainAmount, "Field MONTHS is defined as an array"},  // directly followed only
    {"? \"~ (unbalanced\"", &kPlainAmount, ""},  // quoted text is not examined
    {"? \"a\" + ~NAME~ + \"~\"", &kPlainAmount, ""},
    {"? ~NAME~ && ~ ( comment", &kPlainAmount, ""},                        // nor anything after "&&"
    {"? \"&&\" + ~NAME", &kPlainAmount, "Unmatched field delimiter '~'"},  // "&&" inside quotes is text
    {"&& only a comment", &kPlainAmount, ""},
    {"", &kPlainAmount, ""},
    {"? \"open", &kPlainAmount, "Unmatched quotes \"\""},
    {"? \"a\" + \"b", &kPlainAmount, "Unmatched quotes \"\""},
    {"&& \"odd quote in a comment", &kPlainAmount, "Unmatched quotes \"\""},  // quotes are counted first
    {"? ~NAME", &kPlainAmount, "Unmatched field delimiter '~'"},
    {"? (1 + 2", &kPlainAmount, "Unmatched brackets ()"},
    {"? 1 + 2)", &kPlainAmount, "Unmatched brackets ()"},
    {"? )(", &kPlainAmount, ""},  // counts only
    {"? ~~", &kPlainAmount, "'~~' Syntax not valid in program statements"},
    {"? ~NAME~~AMOUNT~", &kPlainAmount, "'~~' Syntax not valid in program statements"},
    {"? ~NAME~~AMOUNT~~", &kPlainAmount, "Unmatched field delimiter '~'"},  // counted before the pairs
    {"? ~ NAME~", &kPlainAmount, "Field  NAME not defined in the System"},
    {"? ~AMOUNTXXXXX~", &kPlainAmount, "Field AMOUNTXXXXX not defined in the System"},
    {"IF X > 1;ENDIF", &kPlainAmount, ""},
};

TEST(StatementValidation, TableOfStatements) {
  for (const Case& c : kCases) {
    // A passing statement returns an empty message. All rows share this one line, so the statement
    // is added to the output to tell which row failed.
    EXPECT_EQ(progdef::validate_statement(c.statement, '~', "@", lookup_in(*c.system)), c.message)
        << "statement: " << c.statement;
  }
}

TEST(StatementValidation, FieldReferenceWithoutASystem) {
  const auto lookup = lookup_in(kPlainAmount);
  // NAME is in the lookup, yet the missing system is what gets reported. A statement without any
  // field reference needs no system and passes.
  EXPECT_EQ(progdef::validate_statement("? ~NAME~", '~', "@", lookup, false),
            "No system has been associated with this screen");
  EXPECT_EQ(progdef::validate_statement("? 1", '~', "@", lookup, false), "");
}

TEST(StatementValidation, AnotherMarker) {
  const auto lookup = lookup_in(kPlainAmount);
  EXPECT_EQ(progdef::validate_statement("? #NAME#", '#', "@", lookup), "");
  EXPECT_EQ(progdef::validate_statement("? #NAME", '#', "@", lookup), "Unmatched field delimiter '#'");
  EXPECT_EQ(progdef::validate_statement("? ##", '#', "@", lookup),
            "'##' Syntax not valid in program statements");
  // With another marker the tilde is ordinary text, so a single one is no longer unmatched.
  EXPECT_EQ(progdef::validate_statement("? ~NAME", '#', "@", lookup), "");
}

TEST(StatementValidation, LinesEndingInSemicolonAreJoined) {
  StatementBlock b;
  b.lines[1] = "STORE 1 TO X";
  b.lines[2] = "IF X > 1;";
  b.lines[3] = "X = 2;";
  EXPECT_EQ(progdef::joined_statement(b, 4, "ENDIF"), "IF X > 1;X = 2;ENDIF");
  EXPECT_EQ(progdef::joined_statement(b, 2, "? 1"), "? 1");
  EXPECT_EQ(progdef::joined_statement(b, 1, "? 1"), "? 1");
}

// ---- the window ----

TEST(StatementWindowMoves, PageDownStopsWithLine100AtTheBottom) {
  StatementWindow w;
  for (int i = 0; i < 30; ++i) progdef::window_page_down(w);
  EXPECT_EQ(w.top, 93);
  progdef::window_page_up(w);
  EXPECT_EQ(w.top, 87);
  for (int i = 0; i < 30; ++i) progdef::window_page_up(w);
  EXPECT_EQ(w.top, 1);
}

TEST(StatementWindowMoves, DownScrollsAndStopsAtLine100) {
  StatementWindow w;
  for (int i = 0; i < 7; ++i) progdef::window_down(w);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.row, 8);
  progdef::window_down(w);
  EXPECT_EQ(w.top, 2);
  EXPECT_EQ(w.line(), 9);
  for (int i = 0; i < 200; ++i) progdef::window_down(w);
  EXPECT_EQ(w.line(), 100);
  EXPECT_EQ(w.top, 93);
  progdef::window_up(w);
  EXPECT_EQ(w.line(), 99);
  EXPECT_EQ(w.top, 93);
}

TEST(StatementWindowMoves, EndGoesToTheFirstEmptyLine) {
  StatementBlock b;
  for (int l = 1; l <= 3; ++l) b.lines[l] = "X";
  StatementWindow w;
  progdef::window_end(b, w);  // line 4, the window cannot start above line 1
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.line(), 4);
  for (int l = 1; l <= 100; ++l) b.lines[l] = "X";
  b.lines[40].clear();
  progdef::window_end(b, w);
  EXPECT_EQ(w.line(), 40);
  EXPECT_EQ(w.row, 8);
  b.lines[40] = "X";
  progdef::window_end(b, w);  // a full block: line 100
  EXPECT_EQ(w.line(), 100);
  EXPECT_EQ(w.top, 93);
}

TEST(StatementWindowMoves, HomeDropsTheMarking) {
  StatementWindow w;
  w.top = 20;
  w.row = 4;
  w.marked = true;
  // The marking began at 30, below the current line, which is 20 + 4 - 1 = 23. First and last must
  // therefore be put in order and not taken as start and cursor.
  w.mark_start = 30;
  EXPECT_EQ(w.block_first(), 23);  // the block runs to the current line, top to bottom
  EXPECT_EQ(w.block_last(), 30);
  progdef::window_home(w);
  EXPECT_EQ(w.line(), 1);
  EXPECT_FALSE(w.marked);
}

TEST(StatementLines, InsertAndDeleteMoveTextNotKeys) {
  StatementBlock b;
  b.lines[1] = "A";
  b.lines[2] = "B";
  b.loaded_keys[1] = "key 1";
  b.loaded_keys[2] = "key 2";
  ASSERT_TRUE(progdef::insert_line(b, 1));
  EXPECT_EQ(b.lines[1], "");
  EXPECT_EQ(b.lines[2], "A");
  EXPECT_EQ(b.lines[3], "B");
  EXPECT_EQ(b.loaded_keys[1], "key 1");
  EXPECT_EQ(b.loaded_keys[3], "");
  progdef::delete_line(b, 1);
  progdef::delete_line(b, 1);
  EXPECT_EQ(b.lines[1], "B");
  EXPECT_EQ(b.lines[2], "");
  EXPECT_EQ(b.loaded_keys[2], "key 2");
}

TEST(StatementLines, InsertIsRefusedWhenLine100WouldBeLost) {
  StatementBlock b;
  b.lines[100] = "LAST";
  EXPECT_FALSE(progdef::insert_line(b, 5));
  EXPECT_EQ(b.lines[100], "LAST");
  EXPECT_EQ(b.lines[6], "");
  b.lines[100].clear();
  EXPECT_FALSE(progdef::insert_line(b, 100));
  b.lines[99] = "NEXT TO LAST";
  EXPECT_TRUE(progdef::insert_line(b, 99));
  EXPECT_EQ(b.lines[100], "NEXT TO LAST");
}

TEST(StatementLines, DeleteEmptiesLine100) {
  StatementBlock b;
  b.lines[100] = "LAST";
  // No line lies below 100 to move up, so its text is simply cleared. When a line further up is
  // deleted, 100 must be cleared after its text has gone to 99, or it would stand there twice.
  progdef::delete_line(b, 100);
  EXPECT_EQ(b.lines[100], "");
  b.lines[100] = "LAST";
  progdef::delete_line(b, 1);
  EXPECT_EQ(b.lines[99], "LAST");
  EXPECT_EQ(b.lines[100], "");
}

// ---- block text ----

TEST(BlockText, ReadLinesGoInFrontOfTheLinesFromTheCursor) {
  StatementBlock b;
  b.lines[1] = "ONE";
  b.lines[2] = "TWO";
  b.lines[3] = "";
  b.lines[4] = "FOUR";
  // Two lines are read in, so the old ones move down by two: TWO from 2 to 4 and FOUR from 4 to 6.
  // The empty line between them is part of the block and moves along, unlike the empty line in the
  // file.
  progdef::insert_block_text(b, 2, "X\r\n\r\nY\r\n");
  EXPECT_EQ(b.lines[1], "ONE");
  EXPECT_EQ(b.lines[2], "X");  // the empty file line is skipped
  EXPECT_EQ(b.lines[3], "Y");
  EXPECT_EQ(b.lines[4], "TWO");
  EXPECT_EQ(b.lines[5], "");
  EXPECT_EQ(b.lines[6], "FOUR");
  EXPECT_EQ(b.lines[7], "");
}

TEST(BlockText, OnlyTheEmptyLinesAtTheEndGiveRoom) {
  StatementBlock b;
  for (int l = 1; l <= 98; ++l) b.lines[l] = "L" + std::to_string(l);
  progdef::insert_block_text(b, 10, "A\r\nB\r\nC\r\n");
  EXPECT_EQ(b.lines[10], "A");
  EXPECT_EQ(b.lines[11], "B");
  EXPECT_EQ(b.lines[12], "L10");
  EXPECT_EQ(b.lines[100], "L98");
}

TEST(BlockText, LinesLoseControlBytesAndAreCutTo90) {
  StatementBlock b;
  const std::string long_line(95, 'Z');
  // The length 6 is given because the constructor would otherwise stop at the NUL and lose the C.
  // The second line is cut from 95 characters to 90.
  progdef::insert_block_text(b, 1, std::string("A\tB\0C\x1b", 6) + "\r\n" + long_line + "\r\n\x01\x02\r\n");
  EXPECT_EQ(b.lines[1], "ABC");
  EXPECT_EQ(b.lines[2], std::string(90, 'Z'));
  EXPECT_EQ(b.lines[3], "");  // nothing was left of the third
}

TEST(BlockNames, OneToEightOfCapitalsAndDigitsButNotBmf) {
  // Both ends of the length are here, one character and eight. BMF is refused only as the whole
  // name, so BMF1 and BM pass.
  for (const char* name : {"BLOCK", "A", "B1234567", "BMF1", "BM"})
    EXPECT_TRUE(progdef::valid_block_name(name)) << name;
  // Nine characters are one too many. Small letters are refused and not raised to capitals, so a
  // caller has to do that first.
  for (const char* name : {"", "BMF", "BLOCK.X", "..\\X", "A B", "block", "B12345678", "A/B"})
    EXPECT_FALSE(progdef::valid_block_name(name)) << name;
}

}  // namespace
