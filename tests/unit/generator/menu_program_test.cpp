// Menu programs written from a program definition: whole procedures byte
// for byte in both dialects, the three layouts and their edge cases, the
// order of the cases, the prefix, at most 21 items, menus without items and
// texts that cannot stand in the source, the Phase and Code Size fields, the
// abort key and the source file.
#include "generator/menu_program.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "definitions/definition_file.h"
#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "platform/dos_files.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_machine.h"

namespace {

using namespace std::string_literals;
using generator::Dialect;
using generator::MenuGeneration;
using generator::MenuResult;

// The count of 1 matters for b(0): it gives a string holding one zero byte, where a literal "\0"
// would convert to an empty string and shift the fields behind it.
std::string b(int value) { return std::string(1, static_cast<char>(value)); }
// Gives a field of fixed width: a shorter text is filled with zero bytes, a longer one is cut.
std::string text(const std::string& s, std::size_t width) {
  std::string out = s;
  out.resize(width, '\0');
  return out;
}
// "MENU0" becomes five characters and five zero bytes, the width of the menu name in the
// definition records.
std::string menu_name(int m) { return text("MENU" + std::to_string(m), 10); }

// An empty message means that no message record is added for the item.
struct Item {
  std::string action, text, message;
};

// The generated lines without their CR LF.
std::vector<std::string> lines_of(const std::string& source) {
  // Each round takes the text up to the next CR LF and moves two characters past it. After the
  // loop the position equals the size just when nothing follows the last CR LF, which is what the
  // check below relies on.
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t end; (end = source.find("\r\n", at)) != std::string::npos; at = end + 2)
    out.push_back(source.substr(at, end - at));
  EXPECT_EQ(at, source.size()) << "every line ends in CR LF";
  return out;
}
// The lines without their numbers.
std::vector<std::string> code_of(const std::string& source) {
  std::vector<std::string> out;
  // The line number takes up the first five characters. A line shorter than that would make substr
  // throw.
  for (const std::string& l : lines_of(source)) out.push_back(l.substr(5));
  return out;
}
// The whole line has to match, with its leading blanks, so the tests pin the indentation as well.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// The item numbers of the CASE lines, in order.
std::vector<int> case_order(const std::vector<std::string>& code) {
  // From "    CASE menu_no_0 = 2" this takes the 2 after the equals sign. The items are listed in
  // the order in which their CASE lines stand in the source.
  std::vector<int> out;
  for (const std::string& l : code)
    if (auto at = l.find("CASE menu_no_"); at != std::string::npos && l.find("DO CASE") == std::string::npos)
      out.push_back(std::stoi(l.substr(l.find("= ") + 2)));
  return out;
}

// Each test gets a simulated machine, a started program and an empty definition open on the menu
// channel. Tests add records with menu(), generate with run() and look at the returned text, the
// faults and the screen.
class MenuProgram : public ::testing::Test {
 protected:
  MenuProgram() {
    testing_support::install_disk(dir.path(), true);
    framework::ProgramTraits traits;
    traits.identity = "VANDOR";
    traits.takes_keyed_errors_over = true;
    framework::start_up(p, traits);
    // Messages of failed keyed requests are collected here, so that a test can compare them.
    p.keyed_error_handler = [this](framework::Program&, const std::string& t) { isam_errors.push_back(t); };
    p.keyed.file_name = "TEST.PD";
    // The whole record is stored as the key, so the length must hold the longest one built below:
    // 61 bytes for a menu, 74 for an item and 82 for a message.
    p.keyed.key_length = 110;
    p.keyed.duplicate_flag = "U";
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(definitions::keyed_request(p, "OC", generator::kMenuProgramChannel), 0) << p.keyed.status();
  }

  // An empty program definition in place of the one open on channel 1.
  void fresh_definition() {
    // The channel has to be closed before another file can take its place on it.
    ASSERT_EQ(definitions::keyed_request(p, "CL", generator::kMenuProgramChannel), 0);
    // The counter gives a new name each time, TEST1.PD first, so no records of an earlier
    // definition are met again.
    p.keyed.file_name = "TEST" + std::to_string(++definitions_made) + ".PD";
    p.keyed.key_length = 110;
    p.keyed.duplicate_flag = "U";
    ASSERT_EQ(definitions::keyed_request(p, "OC", generator::kMenuProgramChannel), 0) << p.keyed.status();
  }
  // A failed ASSERT in here leaves just this helper; the calling test runs on.
  void add(const std::string& key) {
    ASSERT_EQ(definitions::keyed_request(p, "SA", generator::kMenuProgramChannel, key, 1), 0)
        << p.keyed.status();
  }
  // A menu entry and its items (sequence from 1) with their messages.
  void menu(int m, const std::string& title, const std::vector<Item>& items) {
    // A menu record is the letter D, the name in 10 bytes and the title in 50.
    add("D" + menu_name(m) + text(title, 50));
    for (std::size_t i = 0; i < items.size(); ++i) {
      const int seq = static_cast<int>(i) + 1;
      // An item record is the letter E, the menu name, the sequence as one byte, the action in 10
      // bytes, two zero bytes and the text in 50. The message record below repeats name and
      // sequence, which ties the message to its item.
      add("E" + menu_name(m) + b(seq) + text(items[i].action, 10) + b(0) + b(0) + text(items[i].text, 50));
      if (!items[i].message.empty()) add("F" + menu_name(m) + b(seq) + text(items[i].message, 70));
    }
  }
  // No source file is named here, so tests that call this look at the returned text. Faults passed
  // to the callback gather in reported, in the order in which they come.
  MenuResult run(Dialect d = Dialect::C, const std::string& prefix = "",
                 const std::string& system = "Demo system") {
    MenuGeneration in;
    in.dialect = d;
    in.prefix = prefix;
    in.system_description = system;
    in.report_fault = [this](const std::string& f) { reported.push_back(f); };
    return generator::write_menu_procedures(p, in);
  }
  // `count` items "Item 1".."Item count" running programs P1..Pcount.
  static std::vector<Item> numbered_items(int count) {
    // From the tenth item on the text has 7 characters instead of 6, which changes the width of
    // the prompts.
    std::vector<Item> items;
    for (int i = 1; i <= count; ++i)
      items.push_back({"P" + std::to_string(i), "Item " + std::to_string(i), ""});
    return items;
  }

  // Members are built in this order and destroyed in reverse. The program is made from the machine
  // and so must follow it, and the directory outlives both.
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  framework::Program p{tm.machine};
  std::vector<std::string> isam_errors;
  std::vector<std::string> reported;
  int definitions_made = 0;
};

const std::string kStars(79, '*');

// The procedure of the small menu below, dialect "C", no prefix.
const std::vector<std::string> kSmallMenuC = {
    "00064@ 0,0 CLEAR",
    "02000 ",
    "02002" + kStars,
    "02004PROCEDURE menu_0",
    "02006  PARAMETERS menu_no_0",
    "02008  ",
    "02010  screen_no = 0" + std::string(25, ' ') + "&&Set menu number",
    "02012  CLEAR",
    "02014  @ 0,2 SAY std_text[73]",
    "02016  SET COLOR TO &c_inverse",
    "02018  @ 0,32 SAY ' DEMO SYSTEM '",
    "02020  SET COLOR TO &c_screen",
    "02022  @ 1,0 SAY DATE()",
    "02024  SET COLOR TO &c_uline",
    "02026  @ 2,32 SAY \"SALES AND STOCK\"",
    "02028  SET COLOR TO &c_inverse",
    "02030  SET COLOR TO &c_screen",
    "02032  menu_msg = CENTRE(\"Add, change and delete customers\", 79)",
    "02034  @ 8,30 PROMPT LEFT(\"Customer maintenance\" + SPACE(20), 20) MESSAGE menu_msg",
    "02036  @ 10,30 PROMPT LEFT(\"Product enquiry\" + SPACE(20), 20)",
    "02038  @ 12,30 PROMPT LEFT(\"Leave the system\" + SPACE(20), 20)",
    "02040  DO dbox WITH 7,28,13,51, double_box, SCN_CLR(c_screen)",
    "02042  SET COLOR TO ,&c_inverse",
    "02044  MENU to menu_no_0",
    "02046  SET COLOR TO &c_screen",
    "02048  ",
    "02050  DO CASE",
    "02052    CASE menu_no_0 = 1",
    "02054      next_prog = \"CUSTMNT\"",
    "02056    CASE menu_no_0 = 2",
    "02058      next_prog = \"PRODINQ\"",
    "02060    CASE menu_no_0 = 3",
    "02062      next_prog = ''",
    "02064    OTHERWISE",
    "02066      next_prog = ''",
    "02068  ENDCASE",
    "02070  ",
    "02072  IF LEFT(next_prog, 4) = 'MENU' .AND. LEN(next_prog) = 5",
    "02074    next_prog = RIGHT(next_prog, 1)",
    "02076  ENDIF",
    "02078  ",
    "02080  RETURN",
    "02082" + kStars,
};

const std::vector<Item> kSmallItems = {
    {"CUSTMNT", "Customer maintenance", "Add, change and delete customers"},
    {"PRODINQ", "Product enquiry", ""},
    {"RETURN", "Leave the system", ""},
};

// The longest text, "Customer maintenance", has 20 characters, which gives column (80 - 20) / 2 =
// 30. Three items start in row 8 and step by 2 to row 12. The box lies one row above and below
// them, two columns to the left and one past the right end: 7,28,13,51.
TEST_F(MenuProgram, SmallMenuInDialectC) {
  menu(0, "Sales and stock", kSmallItems);
  MenuResult r = run(Dialect::C);
  EXPECT_EQ(lines_of(r.text), kSmallMenuC);
  EXPECT_EQ(r.procedures, 1);
  EXPECT_EQ(r.code_size, 860);
  EXPECT_TRUE(r.complete());
  EXPECT_TRUE(r.faults.empty());
}

TEST_F(MenuProgram, SmallMenuInDialectF) {
  menu(0, "Sales and stock", kSmallItems);
  // The dialects differ in four lines: the set-up line's number, the parameter keyword, the
  // subscript brackets and the screen clearing argument of the box.
  std::vector<std::string> expected = kSmallMenuC;
  expected[0] = "00080@ 0,0 CLEAR";
  expected[4] = "02006  PARAMETER menu_no_0";
  expected[8] = "02014  @ 0,2 SAY std_text(73)";
  expected[21] = "02040  DO dbox WITH 7,28,13,51, double_box, c_screen";
  MenuResult r = run(Dialect::F);
  EXPECT_EQ(lines_of(r.text), expected);
  // Ten less than in dialect "C": one for the S of PARAMETERS and nine for "SCN_CLR(" with its
  // closing parenthesis.
  EXPECT_EQ(r.code_size, 850);
}

TEST_F(MenuProgram, PrefixRenamesOnlyTheProcedure) {
  menu(0, "Sales and stock", kSmallItems);
  std::vector<std::string> expected = kSmallMenuC;
  // The menu_no_0 variable keeps its name without the prefix, in the parameter line as well as in
  // the CASE lines.
  expected[3] = "02004PROCEDURE Bmenu_0";
  EXPECT_EQ(lines_of(run(Dialect::C, "B").text), expected);
}

TEST_F(MenuProgram, SourceFileHoldsTheLinesAndTheFieldsShowThePhase) {
  menu(0, "Sales and stock", kSmallItems);
  // Built by hand because run() does not set a source file.
  MenuGeneration in;
  in.system_description = "Demo system";
  in.source_file = "TEST.PRG";
  MenuResult r = generator::write_menu_procedures(p, in);
  EXPECT_EQ(platform::read_whole_file("TEST.PRG").value_or(""), r.text);
  EXPECT_EQ(tm.row(18).substr(23, 12), "Menu Screens");
  EXPECT_EQ(tm.row(19).substr(23, 8), std::string(8, ' ')) << "860 characters show nothing";
}

// The field shows whole thousands. Two procedures of this size come to between 1000 and 1999
// characters, hence a single "1".
TEST_F(MenuProgram, CodeSizeFieldShowsOneAfterAThousandCharacters) {
  menu(0, "Sales and stock", kSmallItems);
  menu(1, "Reports", kSmallItems);
  MenuResult r = run();
  EXPECT_EQ(r.procedures, 2);
  EXPECT_GE(r.code_size, 1000);
  EXPECT_LT(r.code_size, 2000);
  const std::string field = tm.row(19).substr(23, 8);
  EXPECT_EQ(field[0], '1') << field;
  EXPECT_EQ(field.find_first_not_of(field[1], 1), std::string::npos) << "then the field's fill: " << field;
  // Without this check a field of eight equal digits would also pass the one above.
  EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(field[1])));
}

TEST_F(MenuProgram, MissingMenusAreSkippedAndNumberingGoesOn) {
  // Menus 0 and 2 are left out, so the generator has to go on past a gap both before and between
  // the menus that exist.
  menu(1, "Reports", {{"CUSTLIST", "Customer list", ""}, {"MENU3", "More reports", ""}});
  menu(3, "More", {{"MENU1", "Back", ""}});
  MenuResult r = run();
  const std::vector<std::string> code = code_of(r.text);
  EXPECT_EQ(r.procedures, 2);
  EXPECT_TRUE(has_line(code, "PROCEDURE menu_1"));
  EXPECT_TRUE(has_line(code, "PROCEDURE menu_3"));
  EXPECT_FALSE(has_line(code, "PROCEDURE menu_0"));
  EXPECT_TRUE(has_line(code, "      next_prog = \"MENU3\""));
  EXPECT_TRUE(has_line(code, "      next_prog = 'MENU0'")) << "OTHERWISE of a menu other than 0";
  // The empty target would come from a RETURN item or from the OTHERWISE branch of menu 0, and
  // this definition has neither.
  EXPECT_FALSE(has_line(code, "      next_prog = ''"));
  // Line numbers run on in steps of 2 from 02000 across both procedures.
  const std::vector<std::string> lines = lines_of(r.text);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(std::stoi(lines[i].substr(0, 5)), 2000 + 2 * int(i - 1));
}

TEST_F(MenuProgram, EachItemGetsOnlyItsOwnMessage) {
  // The message belongs to the second item, with items lacking one before it and in the next menu.
  // A message kept from one item to the next, or matched by position alone, would show up in the
  // lines below.
  menu(0, "Main", {{"P1", "One", ""}, {"P2", "Two", "Second message"}});
  menu(1, "Next", {{"P3", "Three", ""}});
  const std::vector<std::string> code = code_of(run().text);
  // Two items start in row 9, and a width of 3 gives column (80 - 3) / 2 = 38, rounded down.
  EXPECT_TRUE(has_line(code, "  @ 9,38 PROMPT LEFT(\"One\" + SPACE(3), 3)"));
  EXPECT_TRUE(has_line(code, "  menu_msg = CENTRE(\"Second message\", 79)"));
  EXPECT_TRUE(has_line(code, "  @ 11,38 PROMPT LEFT(\"Two\" + SPACE(3), 3) MESSAGE menu_msg"));
  EXPECT_TRUE(has_line(code, "  @ 10,37 PROMPT LEFT(\"Three\" + SPACE(5), 5)"));
}

TEST_F(MenuProgram, ProgramWithoutMenusGetsOnlyTheSetUpLine) {
  // The set-up line does not depend on any menu, and a definition without menus is no fault.
  MenuResult r = run();
  EXPECT_EQ(r.text, "00064@ 0,0 CLEAR\r\n");
  EXPECT_EQ(r.procedures, 0);
  EXPECT_TRUE(r.faults.empty());
}

TEST_F(MenuProgram, VariableTitleIsAnExpression) {
  // After "*V " the title is taken as an expression of the generated program, in its own letter
  // case. Its length is not known here, so the centring is left to the generated line, whereas
  // "MONTH END" is placed at once: (79 - 9) / 2 = 35.
  menu(2, "*V comp_name", {{"RETURN", "Back", ""}});
  menu(4, "Month end", {{"RETURN", "Back", ""}});
  const std::vector<std::string> code = code_of(run().text);
  EXPECT_TRUE(has_line(code, "  @ 2,INT((79-LEN(comp_name))/2) SAY comp_name"));
  EXPECT_TRUE(has_line(code, "  @ 2,35 SAY \"MONTH END\""));
}

TEST_F(MenuProgram, SystemTextIsCutToTwentyFiveAndUpperCased) {
  menu(0, "Main", {{"RETURN", "Back", ""}});
  // The cut after 25 characters falls inside "of". Column 25 fits (79 - 29) / 2, where 29 counts
  // the text, its two blanks and its two quotes.
  EXPECT_TRUE(has_line(code_of(run(Dialect::C, "", "Sales and stock control of the north").text),
                       "  @ 0,25 SAY ' SALES AND STOCK CONTROL O '"));
}

TEST_F(MenuProgram, NoSystemShowsItsScreenText) {
  menu(0, "Main", {{"RETURN", "Back", ""}});
  // The text is treated like any other description. With 19 characters, two blanks and two quotes
  // it stands in column (79 - 23) / 2 = 28.
  EXPECT_TRUE(has_line(code_of(run(Dialect::C, "", "No system specified").text),
                       "  @ 0,28 SAY ' NO SYSTEM SPECIFIED '"));
}

TEST_F(MenuProgram, DialectFTurnsBracketsInTextsIntoParentheses) {
  // One bracket becomes one parenthesis, so the lengths stay the same: 11 characters still give
  // column 34.
  menu(0, "Main", {{"RETURN", "Leave [now]", "Ends the [day]"}});
  const std::vector<std::string> code = code_of(run(Dialect::F).text);
  EXPECT_TRUE(has_line(code, "  menu_msg = CENTRE(\"Ends the (day)\", 79)"));
  EXPECT_TRUE(has_line(code, "  @ 10,34 PROMPT LEFT(\"Leave (now)\" + SPACE(11), 11) MESSAGE menu_msg"));
}

TEST_F(MenuProgram, DemoMenuProgramLoadedFromItsDump) {
  // The definition is opened on the channel the generator reads, so run() works on its menus and
  // not on records added by the test.
  ASSERT_EQ(definitions::open_channel(p, generator::kMenuProgramChannel,
                                      definitions::definition_file(p, "SALESMNU", ".PD")),
            0);
  MenuResult r = run(Dialect::C, "", "Demonstration company");
  const std::vector<std::string> code = code_of(r.text);
  EXPECT_TRUE(r.complete());
  EXPECT_EQ(r.procedures, 2);
  EXPECT_TRUE(has_line(code, "  @ 2,32 SAY \"SALES AND STOCK\""));
  EXPECT_TRUE(has_line(code, "  menu_msg = CENTRE(\"Add, change and delete customers\", 79)"));
  EXPECT_TRUE(
      has_line(code, "  @ 6,30 PROMPT LEFT(\"Customer maintenance\" + SPACE(20), 20) MESSAGE menu_msg"));
  EXPECT_TRUE(has_line(code, "  @ 14,30 PROMPT LEFT(\"Leave the system\" + SPACE(20), 20)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,28,15,51, double_box, SCN_CLR(c_screen)"));
  EXPECT_TRUE(has_line(code, "      next_prog = \"MENU1\""));
  // The width of 14 comes from the longest text of this menu, which is not among the lines
  // checked; "Customer list" has 13 characters.
  EXPECT_TRUE(has_line(code, "  @ 8,33 PROMPT LEFT(\"Customer list\" + SPACE(14), 14) MESSAGE menu_msg"));
  EXPECT_TRUE(has_line(code, "  @ 12,33 PROMPT LEFT(\"Main menu\" + SPACE(14), 14)"));
}

// ---- layouts ---------------------------------------------------------------

TEST_F(MenuProgram, FiveItemsUseOneColumnFromRowSix) {
  // Five is the largest number that still fits one column. The rows run from 6 to 14 in steps of
  // 2, the column is (80 - 6) / 2 = 37, and the box reaches from row 5 to row 15.
  menu(0, "Main", numbered_items(5));
  const std::vector<std::string> code = code_of(run().text);
  EXPECT_TRUE(has_line(code, "  @ 6,37 PROMPT LEFT(\"Item 1\" + SPACE(6), 6)"));
  EXPECT_TRUE(has_line(code, "  @ 14,37 PROMPT LEFT(\"Item 5\" + SPACE(6), 6)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,35,15,44, double_box, SCN_CLR(c_screen)"));
  EXPECT_EQ(case_order(code), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MenuProgram, SixItemsSwitchToTwoColumnsOfThirtyCharacters) {
  std::vector<Item> items = numbered_items(6);
  // Longer than 30 characters, to show where the text is cut once there are six item records.
  items[0].text = "A first item text of forty characters xx";
  menu(0, "Main", items);
  const std::vector<std::string> code = code_of(run().text);
  // L = 3, first row 7, width 30, prompt column 7.
  EXPECT_TRUE(has_line(code, "  @ 7,7 PROMPT LEFT(\"A first item text of forty cha\" + SPACE(30), 30)"));
  EXPECT_TRUE(has_line(code, "  @ 11,7 PROMPT LEFT(\"Item 3\" + SPACE(30), 30)"));
  // The right column starts four places after the end of the left one: 7 + 30 + 4 = 41.
  EXPECT_TRUE(has_line(code, "  @ 7,41 PROMPT LEFT(\"Item 4\" + SPACE(30), 30)"));
  EXPECT_TRUE(has_line(code, "  @ 11,41 PROMPT LEFT(\"Item 6\" + SPACE(30), 30)"));
  // The cases go across the rows, left item before right item: 1 and 4 share the first row, 2 and
  // 5 the second, 3 and 6 the third.
  EXPECT_EQ(case_order(code), (std::vector<int>{1, 4, 2, 5, 3, 6}));
}

TEST_F(MenuProgram, SixthRecordWithoutTextStillCutsTheTexts) {
  std::vector<Item> items = numbered_items(6);
  items[0].text = "A first item text of forty characters xx";
  // The two rules count differently: the cut to 30 characters goes by the six records, the choice
  // of layout by the five items that have a text.
  items[5].text = "";
  menu(0, "Main", items);
  const std::vector<std::string> code = code_of(run().text);
  // n = 5: one column, width 30, column 25, rows 6-14.
  EXPECT_TRUE(has_line(code, "  @ 6,25 PROMPT LEFT(\"A first item text of forty cha\" + SPACE(30), 30)"));
  EXPECT_TRUE(has_line(code, "  @ 14,25 PROMPT LEFT(\"Item 5\" + SPACE(30), 30)"));
  EXPECT_EQ(case_order(code), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(MenuProgram, ItemsEndAtTheFirstEmptyText) {
  std::vector<Item> items = numbered_items(4);
  // The gap ends the menu, so items 3 and 4 are dropped although they have texts.
  items[1].text = "";
  menu(0, "Main", items);
  EXPECT_EQ(case_order(code_of(run().text)), std::vector<int>{1});
}

TEST_F(MenuProgram, SevenItemsAreAnsweredRowByRow) {
  // An odd number puts the extra item on the left, 4 against 3, so the last row holds item 4
  // alone.
  menu(0, "Main", numbered_items(7));
  EXPECT_EQ(case_order(code_of(run().text)), (std::vector<int>{1, 5, 2, 6, 3, 7, 4}));
}

TEST_F(MenuProgram, EightItemsOfTwentyFiveCharacters) {
  std::vector<Item> items = numbered_items(8);
  items[0].text = "Customer maintenance menu";
  menu(0, "Main", items);
  const std::vector<std::string> code = code_of(run().text);
  EXPECT_TRUE(has_line(code, "  @ 6,12 PROMPT LEFT(\"Customer maintenance menu\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 8,12 PROMPT LEFT(\"Item 2\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 12,12 PROMPT LEFT(\"Item 4\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 6,41 PROMPT LEFT(\"Item 5\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 12,41 PROMPT LEFT(\"Item 8\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,10,13,67, double_box, SCN_CLR(c_screen)"));
  // Left and right column are both 39, which draws the dividing line between the two columns, two
  // places before the right prompts at 41.
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,39,13,39, double_box, SCN_CLR(c_screen)"));
}

TEST_F(MenuProgram, TwelveItemsStepOneRowFromRowSeven) {
  // Above ten items the rows are stepped by 1 instead of 2. Six rows from 7 end at 12, and the box
  // runs from row 6 to row 13.
  std::vector<Item> items = numbered_items(12);
  items[0].text = "Customer maintenance menu";
  menu(0, "Main", items);
  const std::vector<std::string> code = code_of(run(Dialect::F).text);
  EXPECT_TRUE(has_line(code, "  @ 7,12 PROMPT LEFT(\"Customer maintenance menu\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 12,12 PROMPT LEFT(\"Item 6\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 7,41 PROMPT LEFT(\"Item 7\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  @ 12,41 PROMPT LEFT(\"Item 12\" + SPACE(25), 25)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 6,10,13,67, double_box, c_screen"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 6,39,13,39, double_box, c_screen"));
}

// Eleven items stand on the left and ten on the right, so each left item n is followed by item n +
// 11, and item 11 ends the list alone.
const std::vector<int> kOrderOf21 = {1,  12, 2,  13, 3,  14, 4,  15, 5,  16, 6,
                                     17, 7,  18, 8,  19, 9,  20, 10, 21, 11};

// Shared by the tests with 21 and 22 records, which must give the same menu.
void expect_twenty_one_items(const std::vector<std::string>& code) {
  // L = 11, first row 6, width 7 ("Item 10"), prompt column 30.
  EXPECT_TRUE(has_line(code, "  @ 6,30 PROMPT LEFT(\"Item 1\" + SPACE(7), 7)"));
  EXPECT_TRUE(has_line(code, "  @ 16,30 PROMPT LEFT(\"Item 11\" + SPACE(7), 7)"));
  EXPECT_TRUE(has_line(code, "  @ 6,41 PROMPT LEFT(\"Item 12\" + SPACE(7), 7)"));
  EXPECT_TRUE(has_line(code, "  @ 15,41 PROMPT LEFT(\"Item 21\" + SPACE(7), 7)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,28,17,49, double_box, SCN_CLR(c_screen)"));
  EXPECT_TRUE(has_line(code, "  DO dbox WITH 5,39,17,39, double_box, SCN_CLR(c_screen)"));
  EXPECT_EQ(case_order(code), kOrderOf21);
  // Looks at each line, prompts included, so a surplus item cannot slip in anywhere.
  for (const std::string& l : code) EXPECT_EQ(l.find("Item 22"), std::string::npos) << l;
}

TEST_F(MenuProgram, TwentyOneItems) {
  menu(0, "Main", numbered_items(21));
  MenuResult r = run();
  expect_twenty_one_items(code_of(r.text));
  EXPECT_TRUE(r.complete());
}

TEST_F(MenuProgram, TwentyTwoItemRecordsGiveTwentyOneItemsAndAFault) {
  menu(0, "Main", numbered_items(22));
  // Too many items do not cost the menu its procedure. The result still counts as incomplete, so a
  // caller can tell that something was left out.
  MenuResult r = run();
  expect_twenty_one_items(code_of(r.text));
  EXPECT_EQ(r.procedures, 1);
  ASSERT_EQ(r.faults.size(), 1u);
  EXPECT_EQ(r.faults[0], "MENU0 has more than 21 items; only the first 21 are generated");
  EXPECT_EQ(reported, r.faults);
  EXPECT_FALSE(r.complete());
}

TEST(MenuLayout, WorkedExamples) {
  struct Case {
    int n, w, columns, step, first_row, col, left;
  };
  // One column centres at (80 - w) / 2, so w = 20 gives 30, and starts at row 11 - n in these
  // cases. Two columns start at 37 - w, so w = 25 gives 12, with the left side taking half the
  // items rounded up. The pairs 5 and 6 for the columns and 10 and 11 for the row step are the
  // places where the layout changes.
  const Case cases[] = {
      {3, 20, 1, 2, 8, 30, 3}, {1, 10, 1, 2, 10, 35, 1}, {5, 6, 1, 2, 6, 37, 5},   {6, 30, 2, 2, 7, 7, 3},
      {8, 25, 2, 2, 6, 12, 4}, {10, 5, 2, 2, 5, 32, 5},  {11, 5, 2, 1, 7, 32, 6},  {12, 25, 2, 1, 7, 12, 6},
      {14, 5, 2, 1, 7, 32, 7}, {15, 5, 2, 1, 7, 32, 8},  {21, 7, 2, 1, 6, 30, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    const generator::MenuLayout l = generator::layout_menu(c.n, c.w);
    EXPECT_EQ(l.columns, c.columns);
    EXPECT_EQ(l.row_step, c.step);
    EXPECT_EQ(l.first_row, c.first_row);
    EXPECT_EQ(l.prompt_col, c.col);
    EXPECT_EQ(l.left_items, c.left);
  }
}

// ---- faults ----------------------------------------------------------------

TEST_F(MenuProgram, MenuWithoutItemsIsAFaultWithoutProcedure) {
  menu(0, "Empty", {});
  // The blank first text ends the list before it starts, so this menu counts as having no items
  // even though a usable record follows.
  menu(1, "Blank first item", {{"RETURN", "", ""}, {"RETURN", "Back", ""}});
  menu(2, "Fine", {{"RETURN", "Back", ""}});
  MenuResult r = run();
  const std::vector<std::string> code = code_of(r.text);
  EXPECT_FALSE(has_line(code, "PROCEDURE menu_0"));
  EXPECT_FALSE(has_line(code, "PROCEDURE menu_1"));
  EXPECT_TRUE(has_line(code, "PROCEDURE menu_2"));
  EXPECT_EQ(lines_of(r.text)[1], "02000 ") << "the first procedure written still starts at 02000";
  // The faults stand in the order of the menu numbers.
  EXPECT_EQ(r.faults, (std::vector<std::string>{"MENU0 has no items; no procedure is generated for it",
                                                "MENU1 has no items; no procedure is generated for it"}));
  EXPECT_FALSE(r.complete());
}

TEST_F(MenuProgram, TextsThatCannotStandInTheSourceAreFaults) {
  const std::string marker(1, static_cast<char>(254));
  struct Case {
    const char* name;
    std::string title;
    Item item;
    std::string fault;
  };
  // Item texts, messages and fixed titles are written between double quotes, so a quote would end
  // the literal, and a CR LF would begin a new source line such as "RUN x". The word PROCEDURE is
  // found in either case. Actions are compared untrimmed, so one trailing blank is refused. A
  // title of "*V" and blanks is quoted in the message with a single blank.
  const std::vector<Case> cases = {
      {"quote in an item text",
       "Main",
       {"RETURN", "Say \"hi\"", ""},
       "MENU0 item 1: the item text holds a double quote"},
      {"quote in a message",
       "Main",
       {"RETURN", "Back", "The \"end\""},
       "MENU0 item 1: the message holds a double quote"},
      {"quote in a title", "The \"main\"", {"RETURN", "Back", ""}, "MENU0: the title holds a double quote"},
      {"comment marker in a message",
       "Main",
       {"RETURN", "Back", "a" + marker + "b"},
       "MENU0 item 1: the message holds character 254"},
      {"comment marker in a variable title",
       "*V x" + marker,
       {"RETURN", "Back", ""},
       "MENU0: the title holds character 254"},
      {"line end in an item text",
       "Main",
       {"RETURN", "Back\r\nRUN x", ""},
       "MENU0 item 1: the item text holds a control character"},
      {"procedure statement in an item text",
       "Main",
       {"RETURN", "PROCEDURE x", ""},
       "MENU0 item 1: the item text holds the word PROCEDURE"},
      {"procedure statement in a title",
       "procedure x",
       {"RETURN", "Back", ""},
       "MENU0: the title holds the word PROCEDURE"},
      {"action with a sign",
       "Main",
       {"PAY-ROLL", "Back", ""},
       "MENU0 item 1: the action \"PAY-ROLL\" is not a program, a menu or RETURN"},
      {"empty action",
       "Main",
       {"", "Back", ""},
       "MENU0 item 1: the action \"\" is not a program, a menu or RETURN"},
      {"action with a quote",
       "Main",
       {"PAY\"ROLL", "Back", ""},
       "MENU0 item 1: the action \"PAY\"ROLL\" is not a program, a menu or RETURN"},
      {"action with a blank inside",
       "Main",
       {"PAY ROLL", "Back", ""},
       "MENU0 item 1: the action \"PAY ROLL\" is not a program, a menu or RETURN"},
      {"action with a trailing blank",
       "Main",
       {"PAYROLL ", "Back", ""},
       "MENU0 item 1: the action \"PAYROLL \" is not a program, a menu or RETURN"},
      {"action with a control character",
       "Main",
       {"PAY\tROLL", "Back", ""},
       "MENU0 item 1: the action \"PAY\tROLL\" is not a program, a menu or RETURN"},
      {"variable title without an expression",
       "*V ",
       {"RETURN", "Back", ""},
       "MENU0: the title \"*V \" names no expression"},
      {"variable title of blanks only",
       "*V    ",
       {"RETURN", "Back", ""},
       "MENU0: the title \"*V \" names no expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case adds records for menus 0 and 1 again, so it needs an empty definition.
    fresh_definition();
    menu(0, c.title, {c.item});
    menu(1, "Other", {{"RETURN", "Back", ""}});
    // The list belongs to the fixture and would otherwise still hold the faults of the cases
    // before.
    reported.clear();
    MenuResult r = run();
    // Exactly one fault: the good menu 1 adds none, and one bad text is not reported twice.
    EXPECT_EQ(r.faults, std::vector<std::string>{c.fault});
    EXPECT_EQ(reported, r.faults);
    const std::vector<std::string> code = code_of(r.text);
    EXPECT_FALSE(has_line(code, "PROCEDURE menu_0"));
    EXPECT_TRUE(has_line(code, "PROCEDURE menu_1")) << "the other menus are still written";
    EXPECT_FALSE(r.complete());
  }
}

// An action of up to 10 letters, digits and underscores is a name of the
// generated program and stands in next_prog as it is.
TEST_F(MenuProgram, ActionsOfTheTargetLanguageStandAsTheyAre) {
  menu(0, "Main",
       {{"PROG1", "Short", ""},
        {"prog1", "Lower case", ""},
        {"PAYROLL_01", "Ten characters", ""},
        {"MONTHEND9", "Nine characters", ""},
        {"_x", "Underscore first", ""},
        {"MENU3", "A menu", ""},
        {"RETURN", "Leave", ""}});
  MenuResult r = run();
  EXPECT_EQ(r.faults, std::vector<std::string>{});
  EXPECT_TRUE(r.complete());
  const std::vector<std::string> code = code_of(r.text);
  // Comparing whole lines shows that the letter case is kept, so "PROG1" and "prog1" stay two
  // targets, and that the ten characters of "PAYROLL_01" are not cut.
  for (const char* target : {"PROG1", "prog1", "PAYROLL_01", "MONTHEND9", "_x", "MENU3"})
    EXPECT_TRUE(has_line(code, "      next_prog = \""s + target + "\"")) << target;
  EXPECT_TRUE(has_line(code, "      next_prog = ''"));
}

TEST_F(MenuProgram, QuoteInTheSystemDescriptionStopsEveryProcedure) {
  menu(0, "Main", {{"RETURN", "Back", ""}});
  // The description stands in single quotes in the heading of each procedure, so one apostrophe
  // would break them all. Only the set-up line, which does not use it, is written.
  MenuResult r = run(Dialect::C, "", "Joe's shop");
  EXPECT_EQ(r.text, "00064@ 0,0 CLEAR\r\n");
  EXPECT_EQ(r.faults, std::vector<std::string>{
                          "The system description holds a single quote; no menu procedure is generated"});
}

TEST_F(MenuProgram, KeyedFaultIsReportedAndEndsWithWhatWasRead) {
  menu(0, "Main", {{"RETURN", "Back", ""}});
  // With the channel closed the generator's first keyed request fails, which stands in for a
  // definition that cannot be read.
  ASSERT_EQ(definitions::keyed_request(p, "CL", generator::kMenuProgramChannel), 0);
  MenuResult r = run();
  EXPECT_TRUE(r.keyed_fault);
  EXPECT_FALSE(r.complete());
  EXPECT_EQ(r.text, "00064@ 0,0 CLEAR\r\n");
  // Guards the access to the first message below.
  ASSERT_FALSE(isam_errors.empty());
  // The program name in the message is the identity set in the fixture's constructor.
  EXPECT_EQ(isam_errors[0], "ISAM ERROR - "s + framework::engine_status_text(10) + " IN PROGRAM VANDOR");
}

// ---- the abort key ---------------------------------------------------------

TEST_F(MenuProgram, AbortKeyStopsTheGenerationAndWritesNoSource) {
  menu(0, "Main", {{"RETURN", "Back", ""}});
  // The key waits in the keyboard before the generation starts, so it is met at the first look at
  // the keyboard.
  tm.keyboard.type("{Tab}");
  MenuGeneration in;
  in.system_description = "Demo system";
  in.source_file = "TEST.PRG";
  MenuResult r = generator::write_menu_procedures(p, in);
  EXPECT_TRUE(r.aborted);
  EXPECT_EQ(r.text, "00064@ 0,0 CLEAR\r\n") << "the line during which the key was read is the last";
  EXPECT_EQ(r.procedures, 0);
  // A source file was asked for, so its absence shows that an aborted run leaves no partial source
  // behind.
  EXPECT_FALSE(platform::file_exists("TEST.PRG"));
}

TEST_F(MenuProgram, TypeAheadIsDroppedWithoutAborting) {
  menu(0, "Sales and stock", kSmallItems);
  // None of these is the abort key. They are read and thrown away, so none is left pending and the
  // generated lines are the same as without them.
  tm.keyboard.type("abc{Enter}");
  MenuResult r = run();
  EXPECT_FALSE(r.aborted);
  EXPECT_EQ(lines_of(r.text), kSmallMenuC);
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

}  // namespace
