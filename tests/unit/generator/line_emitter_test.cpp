// The line emitter, one generated line at a time: numbers, indentation,
// blank lines, the comment column, brackets of dialect "F", the prefix of
// the procedure statement, the code count, the Code Size display and the
// abort key.
#include "generator/line_emitter.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using generator::Dialect;
using generator::EmitterHooks;
using generator::LineEmitter;

// Byte 254 parts code from comment in a text handed to emit; what follows it comes out behind
// "&&". The cast is there because 254 does not fit a signed char.
const std::string kMarker(1, static_cast<char>(254));
const std::string kStars(79, '*');
std::string blanks(std::size_t n) { return std::string(n, ' '); }

// A row is run through an emitter of its own, so its numbers and counts do not depend on the rows
// before it. Rows can be added or moved freely.
struct LineCase {
  const char* name;
  Dialect dialect;
  const char* prefix;
  int indent;
  int number;
  std::string text;
  std::string written;  // everything the line put into the file
  // Line number, indentation, comment and CR LF are left out of the count. "PROCEDURE menu_0"
  // gives 16, and 17 once prefix B turns it into "PROCEDURE Bmenu_0".
  long counted;         // what it added to the code size
  // Normally two more than number. When the comment moves to a line of its own, that line takes a
  // number too: 2010 and 2012 are used up, so 2014 comes next.
  int next_number;      // the line number after it
};

// Comments start at column 40, counted from 0 behind the line number. Indentation 2 plus the 13
// characters of "screen_no = 0" leaves 25 blanks to fill; 2 + 37 leaves one; 2 + 38 reaches the
// column, so the comment goes to the next line behind 40 blanks.
const std::vector<LineCase> kLines = {
    {"set-up line", Dialect::C, "", 0, 64, "@ 0,0 CLEAR", "00064@ 0,0 CLEAR\r\n", 11, 66},
    {"empty line at indentation 0 is one blank", Dialect::C, "", 0, 2000, "", "02000 \r\n", 1, 2002},
    {"empty indented line counts nothing", Dialect::C, "", 2, 2008, "", "02008  \r\n", 0, 2010},
    {"rule of asterisks counts nothing", Dialect::C, "", 0, 2002, kStars, "02002" + kStars + "\r\n", 0, 2004},
    {"procedure without prefix", Dialect::C, "", 0, 2004, "PROCEDURE menu_0", "02004PROCEDURE menu_0\r\n", 16,
     2006},
    {"prefix B renames the procedure", Dialect::C, "B", 0, 2004, "PROCEDURE menu_0",
     "02004PROCEDURE Bmenu_0\r\n", 17, 2006},
    {"prefix only in the procedure statement", Dialect::C, "C", 2, 2032, "@ 3,4 SAY \"PROCEDURE X\"",
     "02032  @ 3,4 SAY \"PROCEDURE X\"\r\n", 23, 2034},
    {"indentation is not counted", Dialect::C, "", 2, 2006, "PARAMETERS menu_no_0",
     "02006  PARAMETERS menu_no_0\r\n", 20, 2008},
    {"comment in the comment column", Dialect::C, "", 2, 2010, "screen_no = 0" + kMarker + "Set menu number",
     "02010  screen_no = 0" + blanks(25) + "&&Set menu number\r\n", 13, 2012},
    {"code of 39 characters keeps its comment", Dialect::C, "", 2, 2010,
     std::string(37, 'x') + kMarker + "note", "02010  " + std::string(37, 'x') + " &&note\r\n", 37, 2012},
    {"code of 40 characters moves the comment to a line of its own", Dialect::C, "", 2, 2010,
     std::string(38, 'x') + kMarker + "note",
     "02010  " + std::string(38, 'x') + "\r\n02012" + blanks(40) + "&&note\r\n", 38, 2014},
    {"dialect F subscripts", Dialect::F, "", 2, 2014, "@ 0,2 SAY std_text[73]",
     "02014  @ 0,2 SAY std_text(73)\r\n", 22, 2016},
    {"dialect C keeps brackets", Dialect::C, "", 2, 2014, "@ 0,2 SAY std_text[73]",
     "02014  @ 0,2 SAY std_text[73]\r\n", 22, 2016},
    {"dialect F brackets inside texts too", Dialect::F, "", 2, 2040, "menu_msg = CENTRE(\"[a] ]b[\", 79)",
     "02040  menu_msg = CENTRE(\"(a) )b(\", 79)\r\n", 32, 2042},
    {"negative indentation is none", Dialect::C, "", -3, 2050, "DO CASE", "02050DO CASE\r\n", 7, 2052},
    {"indented asterisks are code", Dialect::C, "", 2, 2060, "***", "02060  ***\r\n", 3, 2062},
};

TEST(LineEmitter, WritesEachLineAsTheTableSays) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.name);
    std::string out;
    LineEmitter e(out, c.dialect, c.prefix);
    e.set_line_number(c.number);
    e.set_increment(2);
    e.set_indent(c.indent);
    EXPECT_TRUE(e.emit(c.text));
    EXPECT_EQ(out, c.written);
    EXPECT_EQ(e.code_size(), c.counted);
    EXPECT_EQ(e.line_number(), c.next_number);
    EXPECT_EQ(e.indent(), c.indent < 0 ? 0 : c.indent);  // a negative one becomes 0
  }
}

// The number is written first and raised afterwards, so the first line gets exactly the number
// that was set: 7, then 7 + 5 = 12, padded to five digits.
TEST(LineEmitter, LineNumbersFollowTheIncrement) {
  std::string out;
  LineEmitter e(out, Dialect::C, "");
  e.set_line_number(7);
  e.set_increment(5);
  e.emit("A");
  e.emit("B");
  EXPECT_EQ(out, "00007A\r\n00012B\r\n");
}

TEST(LineEmitter, ShowsTheCodeSizeWhenTheThousandsGrow) {
  std::vector<long> shown;
  EmitterHooks hooks;
  hooks.show_code_size = [&](long k) { shown.push_back(k); };
  std::string out;
  LineEmitter e(out, Dialect::C, "", hooks);
  const std::string hundred(100, 'x');
  // Nine lines of 100 and one of 99 stop at 999, so the single character after them makes exactly
  // 1000.
  for (int i = 0; i < 9; ++i) e.emit(hundred);
  e.emit(std::string(99, 'x'));
  EXPECT_TRUE(shown.empty()) << "999 characters show nothing";
  e.emit("x");
  EXPECT_EQ(shown, std::vector<long>{1});
  for (int i = 0; i < 9; ++i) e.emit(hundred);
  EXPECT_EQ(shown, std::vector<long>{1}) << "1900 still shows 1";
  e.emit(hundred);
  EXPECT_EQ(shown, (std::vector<long>{1, 2}));

  // Counting again from 0 shows nothing until the figure passes the one shown.
  e.reset_code_size();
  // Twenty lines reach 2000 again and one more 2100, but the figure 2 is not above the 2 already
  // shown. Nine more make 3000, and the hook is called with 3.
  for (int i = 0; i < 20; ++i) e.emit(hundred);
  EXPECT_EQ(shown, (std::vector<long>{1, 2}));
  e.emit(hundred);
  EXPECT_EQ(shown, (std::vector<long>{1, 2}));
  for (int i = 0; i < 9; ++i) e.emit(hundred);
  EXPECT_EQ(shown, (std::vector<long>{1, 2, 3}));
}

// Keys that arrive before given lines are emitted.
struct QueuedKeys {
  std::deque<std::string> keys;
  int polls = 0;
  // The hook captures this, so the QueuedKeys object has to outlive the emitter and stay where it
  // is. A call hands out one key; nullopt tells the emitter that nothing is waiting.
  EmitterHooks hooks() {
    EmitterHooks h;
    h.poll_key = [this]() -> std::optional<std::string> {
      ++polls;
      if (keys.empty()) return std::nullopt;
      std::string k = keys.front();
      keys.pop_front();
      return k;
    };
    return h;
  }
};

TEST(LineEmitter, TheAbortKeyAmongWaitingKeysEndsTheGeneration) {
  QueuedKeys q;
  std::string out;
  LineEmitter e(out, Dialect::C, "", q.hooks());
  e.set_line_number(2000);
  EXPECT_TRUE(e.emit("A"));
  EXPECT_FALSE(e.aborted());
  // The Tab stands between two other keys to show that reading goes on past it. The line being
  // emitted at that moment is still written and returns true; the refusal starts with the next
  // one.
  q.keys = {"x", "\t", "y"};
  EXPECT_TRUE(e.emit("B"));
  EXPECT_TRUE(e.aborted());
  EXPECT_TRUE(q.keys.empty()) << "every waiting key is read";
  EXPECT_FALSE(e.emit("C"));
  EXPECT_EQ(out, "02000A\r\n02002B\r\n");
}

TEST(LineEmitter, OtherKeysAreReadAndDropped) {
  QueuedKeys q;
  // Two-byte keys begin with a zero byte, so the strings need an explicit length. The second one
  // ends in byte 9, the same value as Tab, and must still not abort.
  q.keys = {"a", std::string("\0\x0F", 2), std::string("\0\x09", 2), "\r"};
  std::string out;
  LineEmitter e(out, Dialect::C, "", q.hooks());
  EXPECT_TRUE(e.emit("A"));
  EXPECT_FALSE(e.aborted());
  EXPECT_TRUE(q.keys.empty());
  EXPECT_TRUE(e.emit("B"));
  EXPECT_FALSE(e.aborted());
}

}  // namespace
