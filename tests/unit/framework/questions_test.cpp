// The choice question, the numeric question and the fatal stop, driven by
// scripted keys.
#include "framework/questions.h"

#include <gtest/gtest.h>

#include "framework/messages.h"
#include "framework/run_error.h"
#include "tests/unit/framework/editor_fixture.h"

namespace framework {
namespace {

class Questions : public editor_test::EditorFixture {
 protected:
  // A message row as the message routine centres it.
  static std::string row25_with(const std::string& text) {
    // An odd remainder puts the extra blank on the right: "second line" has 11 characters, so 34
    // blanks go before it and 35 after. The text may not exceed 80 characters, because the
    // subtraction is unsigned and would wrap.
    std::size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(80 - text.size() - left, ' ');
  }
};

TEST_F(Questions, ChoicePromptIsRightJustifiedIn75Columns) {
  type("d{Enter}");
  // The first letter of "AADPR" is the default, the others are the replies allowed and listed in
  // the prompt. The last argument says whether Esc may leave the question.
  auto reply = ask_choice(p, "Amend, Delete, Print report or Re-enter name", "AADPR", false);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, 'D');  // lower case accepted
  // The prompt starts at column 20; the reply field covers columns 74-76.
  EXPECT_TRUE(log.showed(std::string(19, ' ') + "Amend, Delete, Print report or Re-enter name (A/D/P/R)[A]"));
}

TEST_F(Questions, ChoiceAcceptsTheDefaultAndRefusesOtherReplies) {
  type("{Enter}");
  EXPECT_EQ(ask_choice(p, "Continue", "YYN", false), 'Y');
  // Empty and unlisted replies ask again without a message.
  type("{Del}{Enter}x{Enter}n{Enter}");
  EXPECT_EQ(ask_choice(p, "Continue", "YYN", false), 'N');
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

TEST_F(Questions, ChoiceUpperCasesTheDefault) {
  type("{Enter}");
  EXPECT_EQ(ask_choice(p, "Continue", "yyn", false), 'Y');
}

TEST_F(Questions, ReturnKeyToContinueAcceptsReturn) {
  type("{Enter}");
  // Two blanks make the blank both the default and the one allowed reply, so Enter alone and a
  // typed space give the same result.
  EXPECT_EQ(ask_choice(p, "Press the return key to continue", "  ", false), ' ');
  type(" {Enter}");
  EXPECT_EQ(ask_choice(p, "Press the return key to continue", "  ", false), ' ');
}

TEST_F(Questions, EscapeOnlyWhenAllowed) {
  type("{Esc}");
  EXPECT_EQ(ask_choice(p, "Delete", "NYN", true), std::nullopt);
  // The permission is withdrawn once the question ends, so it does not carry over to the next
  // field.
  EXPECT_FALSE(p.editor.escape_allowed);
  type("{Esc}{Esc}y{Enter}");
  EXPECT_EQ(ask_choice(p, "Delete", "NYN", false), 'Y');
}

TEST_F(Questions, ChoiceClearsTheFirstHelpText) {
  p.editor.help1 = "would cover the question";
  type("{Enter}");
  ask_choice(p, "Continue", "YYN", false);
  EXPECT_FALSE(log.showed("would cover the question"));
}

TEST_F(Questions, ChoiceWaitsForAYoungMessageThenClearsBothRows) {
  show_message(p, "File FIELD DEFINITIONS is now FULL", "second line");
  double shown = tm.clock.mono;
  // The script accounts for one second only; the rest of the 4.0 has to come from the question
  // holding back until the message has stood its time.
  type("{Wait 1}{Enter}");
  ask_choice(p, "Press the return key to continue", "  ", false);
  EXPECT_GE(tm.clock.mono - shown, 4.0);
  // When the question was asked, row 25 no longer held the message.
  EXPECT_TRUE(log.showed_over("Press the return key to continue", std::string(80, ' ')));
  EXPECT_FALSE(log.showed_over("Press the return key to continue", row25_with("second line")));
}

TEST_F(Questions, NumberPromptAndValue) {
  type("12{Enter}");
  auto n = ask_number(p, "Number of copies");
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 12);
  // " :" ends at column 73, where the four-column field starts.
  EXPECT_TRUE(log.showed(std::string(73 - 18 - 1, ' ') + "Number of copies[" + "12__]"));
}

TEST_F(Questions, NumberWithDecimalsFromTheEditorState) {
  // The number of decimals is not an argument: the caller sets it in the editor state before
  // asking.
  p.editor.decimals = 1;
  type("2.5{Enter}");
  EXPECT_EQ(ask_number(p, "Inches"), 2.5);
}

TEST_F(Questions, NegativeNumberIsRefused) {
  // The refused -5 leaves nothing behind in the field, so the second entry is read as plain 3.
  type("-5{Enter}{Wait 1}3{Enter}");
  EXPECT_EQ(ask_number(p, "Copies"), 3);
  EXPECT_TRUE(log.showed("Positive values only"));
}

TEST_F(Questions, NumberEscape) {
  // Esc discards the digit already typed. Unlike the choice question, this one takes no argument
  // to permit it.
  type("7{Esc}");
  EXPECT_EQ(ask_number(p, "Copies"), std::nullopt);
}

TEST_F(Questions, FatalStopEndsOnlyWithE) {
  p.editor.help1 = "help";
  p.editor.help2 = "more help";
  // The default is a blank, which is not an allowed reply, so Enter alone does not end the
  // program; neither do Esc and "x". The empty keyboard at the end shows that the stop held out
  // until the final "e".
  type("{Enter}{Esc}x{Enter}e{Enter}");
  EXPECT_THROW(fatal_stop(p), ProgramEnd);
  EXPECT_TRUE(log.showed("Press E to end program (E)[ ]"));
  EXPECT_FALSE(log.showed("more help"));
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

}  // namespace
}  // namespace framework
