// The field editor driven by scripted keys: key roles, the first-key rule,
// insert and overwrite, scrolling, right-justify, help lines, numeric and
// date checks, and the three operations.
#include "framework/field_editor.h"

#include <gtest/gtest.h>

#include "framework/dates.h"
#include "framework/numeric_input.h"
#include "framework/run_error.h"
#include "tests/unit/framework/editor_fixture.h"

namespace framework {
namespace {

// Queues a script of keys, runs one edit and compares the returned value, the result flags, the
// screen row and the beeps. The field starts in column 11, with its left bracket in column 10.
// Options such as decimals, list_key or the help texts are set in p.editor before the call. Some
// are used up by one edit, as list_key and the help texts are, while decimals stays for the next
// one. Messages that are gone by the end of an edit are looked up in the fixture's log.
constexpr int kRow = 10, kCol = 11;

class FieldEditor : public editor_test::EditorFixture {
 protected:
  // The keys are queued before the edit starts, so a script has to hold the key that ends it. With
  // max_length 0 the width is also the greatest length, as the full-field cases show.
  FieldResult edit(int type, int width, const std::string& value, const std::string& script,
                   int max_length = 0) {
    type_keys(script);
    return edit_field(p, kRow, kCol, type, width, value, max_length);
  }
  // Needed because the parameter named type in edit hides the fixture's type().
  void type_keys(const std::string& script) { type(script); }
  // The field row from the left bracket column.
  std::string field(int width) const { return row(kRow).substr(kCol - 2, width + 2); }
};

// The scripts in this table end by accepting, which is why the loop can expect escaped to be false
// throughout.
struct KeyCase {
  const char* name;
  int type, width;
  const char* value;
  const char* keys;
  const char* result;
};

// P, H and u are tried as plain letters because the PC keyboard reports cursor down, cursor up and
// Ctrl+End as a zero byte followed by these same letters. A test of the letter alone would confuse
// them.
TEST_F(FieldEditor, KeyRoles) {
  // The first key decides what happens to the old value: 7 on 1234 gives 7, but after a move right
  // it gives 1734. A refused key does not count as the first, so PgDn and then 7 still gives 7.
  // Tab goes from position 1 to 11, where X replaces the k.
  const KeyCase cases[] = {
      {"typing first replaces the value", kFieldText, 8, "1234", "7{Enter}", "7"},
      {"moving first keeps the value", kFieldText, 8, "1234", "{Right}7{Enter}", "1734"},
      {"return keeps the value", kFieldText, 8, "1234", "{Enter}", "1234"},
      {"cursor down accepts", kFieldText, 8, "1234", "{Down}", "1234"},
      {"delete at the cursor, then typing keeps the rest", kFieldText, 8, "1234", "{Del}9{Enter}", "934"},
      {"delete after the end deletes the last character", kFieldText, 8, "1234", "{End}{Del}{Enter}", "123"},
      {"backspace", kFieldText, 8, "1234", "{End}{BS}{BS}{Enter}", "12"},
      {"second delete key", kFieldText, 8, "1234", "{Ctrl+G}{Enter}", "234"},
      {"second backspace key", kFieldText, 8, "1234", "{End}\x7f{Enter}", "123"},
      {"backspace at the start does nothing", kFieldText, 8, "1234", "{BS}9{Enter}", "9234"},
      {"delete to the end", kFieldText, 8, "1234", "{Right}{Right}{Ctrl+Y}{Enter}", "12"},
      {"delete to the end, second key", kFieldText, 8, "1234", "{Right}{Ctrl+K}{Enter}", "1"},
      {"home", kFieldText, 8, "1234", "{End}{Home}9{Enter}", "9234"},
      {"second home key", kFieldText, 8, "1234", "{End}{CtrlHome}9{Enter}", "9234"},
      {"left", kFieldText, 8, "1234", "{End}{Left}9{Enter}", "1239"},
      {"right stops after the text", kFieldText, 8, "12", "{Right}{Right}{Right}{Right}9{Enter}", "129"},
      {"tab moves 10 right", kFieldText, 20, "abcdefghijklmnop", "{Tab}X{Enter}", "abcdefghijXlmnop"},
      {"second tab key", kFieldText, 20, "abcdefghijklmnop", "{ShiftTab}X{Enter}", "abcdefghijXlmnop"},
      {"tab beyond the text goes to the start", kFieldText, 20, "abc", "{Tab}X{Enter}", "Xbc"},
      {"insert", kFieldText, 8, "1234", "{Ins}9{Enter}", "91234"},
      {"second insert key", kFieldText, 8, "1234", "{Ctrl+V}9{Enter}", "91234"},
      {"insert off again", kFieldText, 8, "1234", "{Ins}{Ins}9{Enter}", "9234"},
      {"insert into a full field drops the last character", kFieldText, 4, "1234", "{Ins}9{Enter}", "9123"},
      {"restore the entry value", kFieldText, 8, "1234", "{Right}5{Ctrl+U}{Enter}", "1234"},
      {"after restore typing replaces again", kFieldText, 8, "1234", "{Right}5{F8}7{Enter}", "7"},
      {"first-position key at the start", kFieldText, 8, "1234", "{Ctrl+A}7{Enter}", "7234"},
      {"first-position key elsewhere is refused", kFieldText, 8, "1234", "{Right}{Ctrl+A}{Enter}", "1234"},
      {"second first-position key", kFieldText, 8, "1234", "{CtrlPgDn}7{Enter}", "7234"},
      {"refused key", kFieldText, 8, "1234", "{PgDn}7{Enter}", "7"},
      {"capitals", kFieldCaps, 8, "", "abc-1{Enter}", "ABC-1"},
      {"capitals and digits refuse other characters", kFieldCapsDigits, 8, "", "a-b1{Enter}", "AB1"},
      {"letters only", kFieldLetters, 8, "", "a1 b{Enter}", "a b"},
      {"digits only", kFieldDigits, 8, "", "1a2{Enter}", "12"},
      {"a typed P never accepts a digits field", kFieldDigits, 8, "", "1P2{Enter}", "12"},
      {"a typed H never escapes", kFieldDigits, 8, "", "1H2{Enter}", "12"},
      {"a typed u never acts as Ctrl+End", kFieldDigits, 8, "12", "{Right}u3{Enter}", "13"},
      {"a blank default is kept", kFieldCaps, 1, " ", "{Enter}", " "},
      {"full field: another character is refused", kFieldText, 3, "", "abcd{Enter}", "abc"},
      {"full field: the erase-last key", kFieldText, 3, "",
       "abc\x7f"
       "d{Enter}",
       "abd"},
      {"full field: backspace erases the last character", kFieldText, 3, "", "abc{BS}d{Enter}", "abd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FieldResult r = edit(c.type, c.width, c.value, c.keys);
    EXPECT_EQ(r.text, c.result);
    EXPECT_FALSE(r.escaped);
    // An empty queue shows that no key before the last one ended the edit.
    EXPECT_EQ(tm.keyboard.pending(), 0u);
  }
}

TEST_F(FieldEditor, RefusedKeysBeep) {
  edit(kFieldDigits, 8, "", "1P{PgDn}{F1}{Enter}");  // F1 has no role
  // P, PgDn and F1 beep once each; the accepted 1 and the Return are silent.
  EXPECT_EQ(beeps(), 3);
}

TEST_F(FieldEditor, EditedMarkIsSetByEveryEditingKey) {
  // Backspace at the start changes no text, yet it sets the mark like the others.
  for (const char* key : {"{Del}", "{BS}", "{Ctrl+Y}", "{Tab}", "{Ins}", "{Right}", "{End}", "{Home}"}) {
    SCOPED_TRACE(key);
    edit(kFieldText, 8, "1234", std::string(key) + "{Enter}");
    EXPECT_TRUE(p.editor.edited);
  }
  edit(kFieldText, 8, "1234", "7{Enter}");
  // The loop left the mark set, so this also shows that a new edit clears it and that typing a
  // character does not set it.
  EXPECT_FALSE(p.editor.edited);
}

TEST_F(FieldEditor, EscapeReturnsTheEntryValueAndShowsIt) {
  // The buffer holds 1994 when Esc arrives. The entry value is both returned and drawn again, with
  // its brackets and underscores.
  FieldResult r = edit(kFieldText, 6, "1234", "{Right}99{Esc}");
  EXPECT_TRUE(r.escaped);
  EXPECT_TRUE(p.editor.escaped);
  EXPECT_EQ(r.text, "1234");
  EXPECT_EQ(field(6), "[1234__]");
  // Cursor up escapes just like Esc, even after the first key has replaced the whole value.
  r = edit(kFieldText, 6, "1234", "5{Up}");
  EXPECT_TRUE(r.escaped);
  EXPECT_EQ(r.text, "1234");
}

TEST_F(FieldEditor, AcceptDrawsWithoutBrackets) {
  edit(kFieldText, 6, "ab", "{End}c{Enter}");
  // On accept the brackets and the underscores all turn into blanks, so the field still takes up
  // eight columns.
  EXPECT_EQ(field(6), " abc    ");
}

TEST_F(FieldEditor, OverwriteTypingShowsEachCharacter) {
  // The list key leaves the field as it stands on the screen.
  p.editor.list_key = true;
  // Right moves to b, x replaces it and steps on to c, Right passes c, and y replaces d: abcd
  // becomes axcy.
  FieldResult r = edit(kFieldText, 6, "abcd", "{Right}x{Right}y{F2}");
  EXPECT_EQ(r.text, "axcy");
  EXPECT_EQ(field(6), "[axcy__]");
  // Set again because the list key clears it when used.
  p.editor.list_key = true;
  r = edit(kFieldText, 6, "abcd", "x{F2}");  // the first-key rule clears the old rest
  EXPECT_EQ(field(6), "[x_____]");
}

TEST_F(FieldEditor, RightJustifyWithAFillCharacter) {
  // With "10" the value is pushed right and filled with zeros, 42 becoming 000042; with "0",
  // further down, it is left as typed.
  p.editor.right_justify = "10";
  FieldResult r = edit(kFieldDigits, 6, "42", "{Enter}");
  EXPECT_EQ(r.text, "000042");
  EXPECT_EQ(field(6), " 000042 ");
  r = edit(kFieldCaps, 6, "42", "{Enter}");  // capitals are never justified
  EXPECT_EQ(r.text, "42");
  p.editor.right_justify = "0";
  EXPECT_EQ(edit(kFieldDigits, 6, "42", "{Enter}").text, "42");
}

TEST_F(FieldEditor, LongValuesScrollInTheWindow) {
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  // Width 20, maximum 30: past the last column the window follows the cursor.
  p.editor.list_key = true;
  edit(kFieldText, 20, "", text.substr(0, 25) + "{F2}", 30);
  // After 25 characters the cursor is at position 26 and is held in the last of the 20 columns.
  // The window therefore starts at the 7th character and shows 19 of them and one underscore.
  EXPECT_EQ(field(20), "[" + text.substr(6, 19) + "_]");
  EXPECT_EQ(tm.video.cursor_col, kCol + 19);

  // At the maximum length the cursor stands on the right bracket.
  p.editor.list_key = true;
  edit(kFieldText, 20, "", text.substr(0, 30) + "{F2}", 30);
  // At 30 characters there is no further position to show, so the window holds characters 11 to 30
  // and the cursor moves onto the bracket.
  EXPECT_EQ(field(20), "[" + text.substr(10, 20) + "]");
  EXPECT_EQ(tm.video.cursor_col, kCol + 20);

  // Home brings the window back; accept draws the value from its start.
  FieldResult r = edit(kFieldText, 20, "",
                       text.substr(0, 30) +
                           "z\x7f"
                           "Z{Home}{Enter}",
                       30);
  // The z is a 31st character and is refused, the erase key removes the 30th, and Z takes its
  // place.
  EXPECT_EQ(r.text, text.substr(0, 29) + "Z");
  EXPECT_EQ(field(20), " " + text.substr(0, 20) + " ");
}

TEST_F(FieldEditor, StatementWidthFieldScrollsPastColumn79) {
  std::string text;
  for (int i = 0; i < 90; ++i) text += static_cast<char>('a' + i % 26);
  p.editor.list_key = true;
  type(text.substr(0, 80) + "{F2}");
  // Starts in column 2 so that 79 columns reach the right edge of the screen; the right bracket
  // would fall in column 81.
  FieldResult r = edit_field(p, kRow, 2, kFieldText, 79, "", 90);
  EXPECT_EQ(r.text, text.substr(0, 80));
  // The cursor stands in the last column after the 80th character; the
  // bracket beyond column 80 is not shown.
  EXPECT_EQ(row(kRow), "[" + text.substr(2, 78) + "_");
  // The bracket that does not fit must not wrap to the next row.
  EXPECT_EQ(row(kRow + 1), std::string(80, ' '));
}

TEST_F(FieldEditor, ListFormAndExitKeysOnlyWhenEnabled) {
  FieldResult r = edit(kFieldText, 8, "1234", "{F2}{F9}{F10}{Enter}");
  EXPECT_FALSE(r.list || r.form_exit || r.exited);
  // While their options are off, these three keys are refused with a beep each, and the edit goes
  // on until Return.
  EXPECT_EQ(beeps(), 3);

  p.editor.list_key = true;
  // The list key hands back the text as edited so far, 1534. The form and exit keys below return
  // the entry value 1234, so the same change is lost there.
  r = edit(kFieldText, 8, "1234", "{Right}5{F2}");
  EXPECT_TRUE(r.list);
  EXPECT_TRUE(p.editor.list_asked);
  EXPECT_FALSE(p.editor.list_key);  // used
  EXPECT_EQ(r.text, "1534");        // the buffer

  p.editor.form_keys = true;
  r = edit(kFieldText, 8, "1234", "{Right}5{Alt+J}");
  EXPECT_TRUE(r.form_exit);
  EXPECT_TRUE(p.editor.form_exit);
  EXPECT_EQ(r.text, "1234");  // the entry value

  p.editor.exit_key = true;
  r = edit(kFieldText, 8, "1234", "{Right}5{F10}");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.text, "1234");
}

TEST_F(FieldEditor, HelpLinesAreCentredAndEmptiedAfterTheEdit) {
  p.screen.locate(25, 1);
  p.screen.PRT("KEEP");
  p.editor.help1 = "Enter the report name";
  // Leaving by Esc matters here: an accept would blank row 25 and wipe KEEP.
  edit(kFieldText, 8, "", "{Esc}");
  // The text has 21 characters, and half of the other 59 columns, rounded down, gives 29 blanks
  // before it.
  EXPECT_TRUE(log.showed(std::string(29, ' ') + "Enter the report name"));
  EXPECT_EQ(row(25).substr(0, 4), "KEEP");  // an empty help text leaves its row alone
  // A help text serves one edit only, so the caller has to set it again before the next.
  EXPECT_EQ(p.editor.help1, "");

  p.editor.help2 = "second";
  edit(kFieldText, 8, "", "{Enter}");
  EXPECT_TRUE(log.showed("second"));
  EXPECT_EQ(row(24), std::string(80, ' '));  // accept clears both rows
  EXPECT_EQ(row(25), std::string(80, ' '));
}

TEST_F(FieldEditor, HelpLinesWaitForAYoungMessage) {
  show_message(p, "Record not found", "");
  // Times are taken from the test clock, which the program's own waits move forward.
  double shown = tm.clock.mono;
  p.editor.help1 = "Enter a name";
  edit(kFieldText, 8, "", "{Enter}");
  // The help lines use the same rows as the message, so they hold off until it has been up for at
  // least 4 seconds.
  EXPECT_GE(tm.clock.mono - shown, 4.0);

  show_message(p, "Record not found", "");
  shown = tm.clock.mono;
  edit(kFieldText, 8, "", "{Enter}");  // no help text: no wait
  EXPECT_LT(tm.clock.mono - shown, 1.0);
}

TEST_F(FieldEditor, TheTimeIsShownAtTheClockPosition) {
  p.editor.clock_row = 2;
  p.editor.clock_col = 72;
  edit(kFieldText, 8, "", "{Enter}");
  // The fixture's clock stands at nine o'clock; offset 71 is column 72.
  EXPECT_EQ(row(2).substr(71, 8), "09:00:00");
}

struct NumberCase {
  const char* typed;
  int width, decimals;
  bool ok;
  double value;
  const char* message;
};

TEST(NumericCheck, TypedNumbers) {
  // At width 6 with 2 decimals, the point, the decimals and the sign take four places, which
  // leaves two whole digits: 12.34 fits and 123.45 does not. At width 4 without decimals three
  // digits are left. A minus may also follow the number, a point with nothing after it is
  // accepted, and an empty field is 0.
  const NumberCase cases[] = {
      {"-12.5", 6, 2, true, -12.5, ""},
      {"12-", 6, 2, true, -12, ""},
      {"12.34", 6, 2, true, 12.34f, ""},
      {"1.234", 6, 2, false, 0, "1.234 : Numeric input error- Too many decimals"},
      {"1234", 6, 2, false, 0, "1234 : Numeric input error- Too many significant digits"},
      {"1.2.3", 6, 2, false, 0, "1.2.3 : Numeric input error- Extra decimal point"},
      {"12.5", 6, 0, false, 0, "12.5 : Numeric input error- No decimals allowed"},
      {"12.", 6, 0, true, 12, ""},
      {"", 4, 0, true, 0, ""},
      {"999", 4, 0, true, 999, ""},
      // The whole digits are limited to what the picture shows (##.##- at width 6).
      {"123.45", 6, 2, false, 0, "123.45 : Numeric input error- Too many significant digits"},
      {"9999", 4, 0, false, 0, "9999 : Numeric input error- Too many significant digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    NumericCheck r = check_numeric(c.typed, c.width, c.decimals, false);
    EXPECT_EQ(r.ok, c.ok);
    // Compared in single precision, since 12.34 has no exact binary value.
    if (c.ok) EXPECT_FLOAT_EQ(r.value, static_cast<float>(c.value));
    else EXPECT_EQ(r.message, c.message);
  }
}

TEST(NumericCheck, SignBeforeGivesPositivesOneMoreDigit) {
  // With the sign in front, a positive number can use the sign's place: 123.45 fills the six
  // positions exactly, while -123.45 would need seven.
  EXPECT_TRUE(check_numeric("123.45", 6, 2, true).ok);
  EXPECT_FALSE(check_numeric("-123.45", 6, 2, true).ok);  // the sign needs that position
  EXPECT_TRUE(check_numeric("-12.5", 6, 2, true).ok);
}

TEST(NumericPicture, PicturesAndHints) {
  // The place kept for a trailing minus costs one digit, ###.## against ##.##-. The hint gives the
  // size that a negative number can have, so it shows two whole digits as well.
  EXPECT_EQ(numeric_picture(6, 2, true), "###.##");
  EXPECT_EQ(numeric_picture(6, 2, false), "##.##-");
  EXPECT_EQ(numeric_picture(4, 0, false), "###-");
  EXPECT_EQ(numeric_hint(6, 2), "Input should be (-)99.99");
  EXPECT_EQ(numeric_hint(4, 0), "Input should be (-)999");
}

TEST_F(FieldEditor, NumberIsShownThroughThePicture) {
  p.editor.decimals = 2;
  // A puts the minus after the digits and B puts it before them. This affects only the display,
  // since -12.5 is typed the same way both times.
  p.keys.negative_sign = "A";
  FieldResult r = edit(kFieldNumber, 6, "", "-12.5{Enter}");
  EXPECT_FLOAT_EQ(static_cast<float>(r.number), -12.5f);
  EXPECT_EQ(field(6), " 12.50- ");

  p.keys.negative_sign = "B";
  r = edit(kFieldNumber, 6, "", "-12.5{Enter}");
  EXPECT_EQ(field(6), " -12.50 ");
}

TEST_F(FieldEditor, RefusedNumberShowsATimedMessageAndEditingGoesOn) {
  p.editor.decimals = 2;
  // The first Return is refused and the text stays in the field. The wait keeps the later keys
  // from being thrown away with the message; backspace then cuts 1.234 to 1.23, which is accepted.
  FieldResult r = edit(kFieldNumber, 6, "", "1.234{Enter}{Wait 1}{BS}{Enter}");
  EXPECT_TRUE(log.showed("1.234 : Numeric input error- Too many decimals"));
  EXPECT_TRUE(log.showed("Input should be (-)99.99"));
  EXPECT_FLOAT_EQ(static_cast<float>(r.number), 1.23f);
  EXPECT_EQ(r.text, "1.23");
  EXPECT_EQ(beeps(), 1);
}

TEST_F(FieldEditor, NumericEntryValueLosesItsLeadingBlank) {
  // The blank is dropped before editing starts, so End stands after 12 and the 3 makes 123.
  FieldResult r = edit(kFieldNumber, 4, " 12", "{End}3{Enter}");
  EXPECT_FLOAT_EQ(static_cast<float>(r.number), 123.0f);
}

TEST_F(FieldEditor, DateFieldEditsEightDigitsAndShowsTen) {
  // The value passed in is a day number as text. It is edited as 31121999, and on accept it comes
  // back with slashes in text and as a day number in number.
  FieldResult r = edit(kFieldDate, 10, "730547", "{Enter}");
  EXPECT_EQ(r.text, "31/12/1999");
  EXPECT_EQ(r.number, 730547);
  EXPECT_EQ(field(10), " 31/12/1999 ");

  r = edit(kFieldDate, 10, "", "28022002{Enter}");
  EXPECT_EQ(r.text, "28/02/2002");
  EXPECT_EQ(r.number, day_number(28, 2, 2002));

  int before = beeps();
  // A date past the limit is not refused: the edit ends with the last allowed date, and one beep
  // tells the user of the change.
  r = edit(kFieldDate, 10, "", "01012800{Enter}");
  EXPECT_EQ(r.text, "25/09/2737");
  EXPECT_EQ(r.number, 999999);
  EXPECT_EQ(beeps(), before + 1);

  // Deleting from the start empties the field, which means no date: number 0 and a blank row,
  // including the two bracket columns.
  r = edit(kFieldDate, 10, "730547", "{Ctrl+Y}{Enter}");
  EXPECT_EQ(r.text, "");
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(field(10), std::string(12, ' '));
}

TEST_F(FieldEditor, RefusedDatesKeepTheCursorInTheField) {
  // The refused text stays in the field, so Home and 30 change only the day: 31042001 becomes
  // 30042001.
  FieldResult r = edit(kFieldDate, 10, "", "31042001{Enter}{Wait 1}{Home}30{Enter}");
  EXPECT_TRUE(log.showed("31042001 : Invalid date"));
  EXPECT_EQ(r.text, "30/04/2001");

  r = edit(kFieldDate, 10, "", "290200{Enter}{Wait 1}{Home}28{Enter}");
  EXPECT_TRUE(log.showed("29021900 : Invalid date"));
  EXPECT_EQ(r.text, "28/02/1900");

  // Four digits are too few; End and 1999 complete them to 01011999 without retyping.
  r = edit(kFieldDate, 10, "", "0101{Enter}{Wait 1}{End}1999{Enter}");
  EXPECT_TRUE(log.showed("Date must be 6 or 8 characters ie. ddmmyy or ddmmyyyy"));
  EXPECT_EQ(r.text, "01/01/1999");
}

TEST_F(FieldEditor, DateOrderA) {
  p.keys.date_order = "A";
  FieldResult r = edit(kFieldDate, 10, "", "12311999{Enter}");
  EXPECT_EQ(r.text, "12/31/1999");
  // The order changes how the date is typed and shown, not its day number, which is the same as in
  // order E.
  EXPECT_EQ(r.number, 730547);
}

TEST_F(FieldEditor, DisplayAndClear) {
  p.editor.decimals = 2;
  p.keys.negative_sign = "A";
  // Display alone keeps the brackets, unlike an accepted edit. The last column stays blank because
  // sign order A reserves it for a minus.
  display_field(p, kRow, kCol, kFieldNumber, 6, " 12.5");
  EXPECT_EQ(field(6), "[12.50 ]");
  display_field(p, kRow, kCol, kFieldDate, 10, " 730547");
  EXPECT_EQ(field(10), "[31/12/1999]");
  // Day number 0 is shown as ten blanks, whereas a short text gets underscores.
  display_field(p, kRow, kCol, kFieldDate, 10, "0");
  EXPECT_EQ(field(10), "[          ]");
  display_field(p, kRow, kCol, kFieldText, 6, "abc");
  EXPECT_EQ(field(6), "[abc___]");
  clear_field(p, kRow, kCol, kFieldText, 6);
  EXPECT_EQ(field(6), "[______]");
  // The width of 6 is not used for a date: ten columns are cleared.
  clear_field(p, kRow, kCol, kFieldDate, 6);
  EXPECT_EQ(field(10), "[__________]");
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

TEST_F(FieldEditor, BadOperationIsASeriousErrorThatEndsTheRun) {
  // Keys typed before a message are discarded by it, so the reply comes later.
  type("{Wait 1}{Enter}e{Enter}");  // a blank reply is refused; E ends the program
  FieldRequest rq;
  // Only the operation is set, and 4 is not one that field_input accepts, so the serious-error
  // message comes up instead of an edit.
  rq.operation = 4;
  // The reply E ends the run through an exception, so field_input does not return to its caller.
  EXPECT_THROW(field_input(p, rq), ProgramEnd);
  EXPECT_TRUE(log.showed("INVALID INPUT/OUTPUT REQUEST"));
  EXPECT_TRUE(log.showed("SERIOUS ERROR"));
  EXPECT_TRUE(log.showed("Press E to end program"));
}

}  // namespace
}  // namespace framework
