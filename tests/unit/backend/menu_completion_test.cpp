// VOSTIL's completion of a menu program: the numbered menu lines put in
// order with their number column taken off, the program's head before the
// set-up line, the dispatcher after it, the support routines after the last
// menu line; and the faults of a source that cannot be completed.
#include "backend/menu_completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace {

// The faults name the source by directory, program and ".PRG", so the case expecting
// B:SALESMNU.PRG relies on the values set here.
backend::Job menu_job(backend::Dialect dialect, const std::string& prefix = "") {
  backend::Job job;
  job.system = "DEMO";
  job.program_type = 5;
  job.directory = "B:";
  job.program = "SALESMNU";
  job.prefix = prefix;
  job.dialect = dialect;
  return job;
}

std::vector<std::string> lines_of(const std::string& text) { return platform::split_text_lines(text); }

TEST(MenuCompletion, LinesInNumberOrderWithoutTheirNumbersAroundTheHeadAndTheSupport) {
  // Out of order on purpose: the numbers order the lines, not the file.
  const std::string numbered =
      "02002PROCEDURE menu_0\r\n"
      "00064@ 0,0 CLEAR\r\n"
      "02000 \r\n"
      "02102PROCEDURE menu_1\r\n"
      "02004  RETURN\r\n";
  // The title holds double quotes, so the set-up call must delimit it with single quotes while its
  // other arguments keep double ones. Colours 14 on 1 must come out as GR+/B.
  backend::MenuSettings settings{"Sales \"and\" stock", 14, 1, "dd/mm/yy"};
  const auto done = backend::complete_menu_program(menu_job(backend::Dialect::C, "B"), numbered, settings,
                                                   "STATIC PROCEDURE dbox()\r\n   RETURN\r\n");
  ASSERT_EQ(done.fault, "");
  const std::vector<std::string> expected = {
      "* SALESMNU: menu program of the system DEMO",
      "MEMVAR std_text, c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg, GetList, "
      "menu_no_0, menu_no_1, menu_no_2, menu_no_3, menu_no_4, menu_no_5, menu_no_6, menu_no_7, menu_no_8, "
      "menu_no_9",
      "PROCEDURE SALESMNU",
      "   PRIVATE std_text[73], c_screen, c_inverse, c_uline, double_box, next_prog, screen_no, menu_msg",
      "   menu_setup('Sales \"and\" stock', \"GR+/B\", \"B/GR\", \"GR+/B\", \"dd/mm/yy\")",
      "@ 0,0 CLEAR",
      "   menu_dispatch(\"B\")",
      "   RETURN",
      " ",
      "PROCEDURE menu_0",
      "  RETURN",
      "PROCEDURE menu_1",
      "STATIC PROCEDURE dbox()",
      "   RETURN",
  };
  EXPECT_EQ(lines_of(done.source), expected);
  EXPECT_EQ(done.source.substr(done.source.size() - 2), "\r\n");
}

TEST(MenuCompletion, TheSetUpLineOfTheDialect) {
  // The set-up line is expected at 80 in dialect F and at 64 in dialect C, so this one source
  // completes for F and is a fault for C.
  const std::string f_source = "00080@ 0,0 CLEAR\r\n02000 \r\n";
  EXPECT_EQ(backend::complete_menu_program(menu_job(backend::Dialect::F), f_source, {}, "").fault, "");
  EXPECT_NE(backend::complete_menu_program(menu_job(backend::Dialect::C), f_source, {}, "").fault, "");
}

TEST(MenuCompletion, SourcesThatCannotBeCompletedAreFaults) {
  struct Case {
    const char* what;
    std::string numbered;
    const char* says;
  };
  const Case cases[] = {
      {"no set-up line", "02000 \r\n", "set-up line 64"},
      {"no menu", "00064@ 0,0 CLEAR\r\n", "holds no menu"},
      {"empty source", "", "set-up line 64"},
      {"a line without its number", "00064@ 0,0 CLEAR\r\n  RETURN\r\n02000 \r\n", "line 2 of B:SALESMNU.PRG"},
      {"a short number", "0064@ 0,0 CLEAR\r\n", "line 1"},
      {"a number twice", "00064@ 0,0 CLEAR\r\n02000 \r\n02000 \r\n", "02000"},
  };
  for (const Case& c : cases) {
    const auto done = backend::complete_menu_program(menu_job(backend::Dialect::C), c.numbered, {}, "");
    // A fault comes with an empty source, so a caller cannot take half a program for a finished
    // one.
    EXPECT_EQ(done.source, "") << c.what;
    EXPECT_NE(done.fault.find(c.says), std::string::npos) << c.what << ": " << done.fault;
  }
}

// A program's name is its main procedure's: it must begin with a letter
// and must not take the place of a routine the menus call.
TEST(MenuCompletion, NamesThatCannotNameTheProgramsProcedure) {
  // The source is complete for dialect C and the support text is empty, so the name alone causes
  // the fault: DBOX is refused although no dbox routine is passed in.
  const std::string numbered = "00064@ 0,0 CLEAR\r\n02000 \r\n";
  for (const char* name : {"1MENU", "DBOX", "CENTRE", "SCN_CLR", "DATE"}) {
    backend::Job job = menu_job(backend::Dialect::C);
    job.program = name;
    const auto done = backend::complete_menu_program(job, numbered, {}, "");
    EXPECT_EQ(done.source, "") << name;
    EXPECT_NE(done.fault.find(std::string("program name ") + name), std::string::npos) << done.fault;
  }
}

TEST(MenuColours, TheConfigurationsColoursAsColourStrings) {
  struct Case {
    int fg, bg;
    const char *screen, *inverse, *underline;
  };
  // Eight and above means the bright form of the colour eight lower: 15 is 7 with "+", and a
  // background of 12 is 4 with "*". The inverse swaps the pair and drops both marks; the underline
  // keeps the background and makes the foreground bright, so 0 becomes N+.
  const Case cases[] = {
      {7, 0, "W/N", "N/W", "W+/N"},
      {15, 1, "W+/B", "B/W", "W+/B"},
      {3, 4, "BG/R", "R/BG", "BG+/R"},
      {0, 12, "N/R*", "R/N", "N+/R*"},
  };
  for (const Case& c : cases) {
    const backend::MenuColours m = backend::menu_colours(c.fg, c.bg);
    EXPECT_EQ(m.screen, c.screen) << c.fg << "/" << c.bg;
    EXPECT_EQ(m.inverse, c.inverse) << c.fg << "/" << c.bg;
    EXPECT_EQ(m.underline, c.underline) << c.fg << "/" << c.bg;
  }
}

TEST(MenuDates, TheKeyTablesDateOrder) {
  EXPECT_EQ(backend::date_format_of("E"), "dd/mm/yy");
  EXPECT_EQ(backend::date_format_of("A"), "mm/dd/yy");
}

TEST(PrgString, TheDelimiterTheTextDoesNotHold) {
  // Double quotes are tried first, then single quotes, then brackets. A text holding a double
  // quote, a single quote and a closing bracket falls back to double quotes and loses its own
  // double quotes.
  EXPECT_EQ(backend::prg_string("plain"), "\"plain\"");
  EXPECT_EQ(backend::prg_string("say \"hi\""), "'say \"hi\"'");
  EXPECT_EQ(backend::prg_string("it's \"x\""), "[it's \"x\"]");
  EXPECT_EQ(backend::prg_string("all \"'] three"), "\"all '] three\"");
  EXPECT_EQ(backend::prg_string(""), "\"\"");
}

}  // namespace
