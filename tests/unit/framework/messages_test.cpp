// The message routine on the virtual clock: the 4-second rule per row and
// across midnight, centring in reverse colours, beep and keyboard flush
// unless silent, the timed clear after the key table's seconds, and the
// switches it resets.
#include "framework/messages.h"

#include <gtest/gtest.h>

#include "framework/program.h"
#include "tests/support/test_machine.h"

namespace {

constexpr int kNormal = 7;     // 7 on 0
// The attribute is background times 16 plus foreground, so 0 on 7 gives 7 * 16 + 0 = 112.
constexpr int kReverse = 112;  // 0 on 7

class MessagesTest : public ::testing::Test {
 protected:
  // The 3 seconds set here are what the timed message test later finds among the recorded waits.
  // COLNORMAL turns the colour pair into the current attribute before a message is shown.
  MessagesTest() {
    p.keys.message_seconds = 3;
    p.screen.COLNORMAL();
  }
  // Adds up the recorded waits, so a test can check the total however the routine divides it. Time
  // moved on with advance() is not part of the sum.
  double total_wait() const {
    double sum = 0;
    for (double w : tm.clock.waits) sum += w;
    return sum;
  }
  // Must stay ahead of p, which is built from its machine; members are constructed in the order of
  // their declaration.
  testing_support::TestMachine tm;
  framework::Program p{tm.machine};
};

TEST_F(MessagesTest, CentresTheTextInReverseOnTheWholeRow) {
  framework::show_message(p, "Disk full", "");  // 9 characters: 35 blanks before, 36 after
  EXPECT_EQ(tm.row(24), std::string(35, ' ') + "Disk full" + std::string(36, ' '));
  // One cell of the left margin, the first letter of the text and one cell of the right margin:
  // the reverse bar spans the row, not just the words.
  for (int col : {1, 36, 80}) EXPECT_EQ(tm.attr(24, col), kReverse) << col;
  EXPECT_EQ(p.screen.attribute, kNormal);  // back to normal colours
  EXPECT_TRUE(p.messages.row24_busy);
  EXPECT_FALSE(p.messages.row25_busy);
  EXPECT_EQ(tm.row(25), std::string(80, ' '));  // an empty text leaves its row alone
}

TEST_F(MessagesTest, CutsALongTextTo80Columns) {
  std::string text(90, 'x');
  // The ten characters beyond column 80 are made digits, so a cut at the wrong end would show up
  // in the row.
  text.replace(80, 10, "0123456789");
  framework::show_message(p, "", text);
  EXPECT_EQ(tm.row(25), std::string(80, 'x'));
}

TEST_F(MessagesTest, ASecondMessageOnTheSameRowWaitsUntilTheFirstHasStoodFourSeconds) {
  framework::show_message(p, "first", "");
  // The first message has stood 1 of its 4 seconds, which leaves the 3 seconds expected below.
  tm.clock.advance(1);
  framework::show_message(p, "second", "");
  EXPECT_DOUBLE_EQ(total_wait(), 3);
  EXPECT_NE(tm.row(24).find("second"), std::string::npos);

  // Once four seconds have passed nothing is waited for.
  tm.clock.waits.clear();
  tm.clock.advance(5);
  framework::show_message(p, "third", "");
  EXPECT_TRUE(tm.clock.waits.empty());
}

TEST_F(MessagesTest, AMessageOnTheOtherRowDoesNotWait) {
  framework::show_message(p, "first", "");
  framework::show_message(p, "", "second");
  EXPECT_TRUE(tm.clock.waits.empty());
  EXPECT_NE(tm.row(24).find("first"), std::string::npos);
  EXPECT_NE(tm.row(25).find("second"), std::string::npos);
}

TEST_F(MessagesTest, NoWaitWhenMidnightHasPassedSinceTheLastMessage) {
  // 23:59:59. Two seconds later the time of day is smaller than when the first message appeared.
  // Within one day the same gap would still cost a wait of 2 seconds.
  tm.clock.now = 86400 - 1;
  framework::show_message(p, "before midnight", "");
  tm.clock.advance(2);  // 00:00:01
  framework::show_message(p, "after midnight", "");
  EXPECT_TRUE(tm.clock.waits.empty());
}

TEST_F(MessagesTest, BeepsAndDiscardsWaitingKeysUnlessSilent) {
  tm.keyboard.type("abc");
  // The last two arguments are timed and silent.
  framework::show_message(p, "silent", "", false, true);
  EXPECT_EQ(tm.sound.beeps, 0);
  EXPECT_EQ(tm.keyboard.pending(), 3u);

  tm.clock.advance(5);
  framework::show_message(p, "loud", "");
  EXPECT_EQ(tm.sound.beeps, 1);
  EXPECT_EQ(tm.keyboard.pending(), 0u);
}

TEST_F(MessagesTest, ATimedMessageIsClearedAfterTheKeyTableSeconds) {
  framework::show_message(p, "line one", "line two", true);
  // Both rows share a single wait. The assertion also guards the index on the next line.
  ASSERT_EQ(tm.clock.waits.size(), 1u);
  EXPECT_DOUBLE_EQ(tm.clock.waits[0], 3);
  for (int row : {24, 25}) {
    EXPECT_EQ(tm.row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(tm.attr(row, 1), kNormal) << row;
  }
  EXPECT_FALSE(p.messages.row24_busy);
  EXPECT_FALSE(p.messages.row25_busy);

  // Rows freed: the next message does not wait.
  tm.clock.waits.clear();
  // Only 3 seconds have passed since the timed message, so a row still marked busy would cost
  // another second here.
  framework::show_message(p, "next", "");
  EXPECT_TRUE(tm.clock.waits.empty());
}

TEST_F(MessagesTest, AnUntimedMessageStays) {
  framework::show_message(p, "stays", "");
  EXPECT_TRUE(tm.clock.waits.empty());
  EXPECT_NE(tm.row(24).find("stays"), std::string::npos);
  EXPECT_TRUE(p.messages.row24_busy);
}

TEST_F(MessagesTest, EmptiesTheTextsAndSwitchesAndTheFormKeys) {
  p.editor.form_keys = true;
  p.messages.line1 = "one";
  p.messages.line2 = "two";
  p.messages.timed = true;
  p.messages.silent = true;
  // The fields above were given the opposite of the values expected below, so one that the routine
  // failed to reset would be noticed.
  framework::show_message(p);
  EXPECT_EQ(p.messages.line1, "");
  EXPECT_EQ(p.messages.line2, "");
  EXPECT_FALSE(p.messages.timed);
  EXPECT_FALSE(p.messages.silent);
  EXPECT_FALSE(p.editor.form_keys);
}

}  // namespace
