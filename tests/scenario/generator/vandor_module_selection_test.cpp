// The manual module selection window: its drawing, the keys, the rewrite of
// the batch mode file in version 2.0 form only when every line was read,
// the flag it gives back, and the driver skipping a module flagged "N".
#include "tests/scenario/generator/vandor_fixture_g3.h"

namespace {

using vandor_test::StepsFixture;
using Ending = vandor_test::VandorFixture::Ending;
using vandor_test::centred;

class VandorModuleSelection : public StepsFixture {
 protected:
  // True when the window returned (the keys did not run out).
  bool select(const std::string& keys) {
    return call(keys, [this](framework::Program& p) { flag = generator::select_modules(p, "SALES"); });
  }
  // The module names shown on the window's nine lines.
  std::string names_shown() const {
    std::string out;
    for (int r = 14; r <= 22; ++r) out += row(r).substr(42, 3) + " ";
    return out;
  }
  // A file of `n` modules M01, M02, ... in version 1 form.
  void many_modules(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
      text += std::string("M") + (i < 10 ? "0" : "") + std::to_string(i) + ",,,\r\n";
    write("SALES.BMF", text);
  }
  std::string flag = "unset";
};

const char* const kVersionOne = "A,x1,x2,\r\nB,,,E\r\nC,,,\r\n";

TEST_F(VandorModuleSelection, WindowOverTheScreenWithHeadingListAndPrompts) {
  write("SALES.BMF", kVersionOne);
  ASSERT_FALSE(select(""));  // stops at the first key wait
  EXPECT_EQ(tm.video.at(12, 41).ch, 0xDA);
  EXPECT_EQ(tm.video.at(23, 64).ch, 0xD9);
  EXPECT_EQ(row(13).substr(41, 22), " MODULE      PROCESS? ");
  EXPECT_NE(tm.attr(13, 42), tm.attr(14, 58));      // the heading in reverse
  EXPECT_EQ(row(14).substr(41, 10), " A_______]");  // the cursor line: a blank at column 42
  EXPECT_EQ(row(15).substr(41, 10), "[B_______]");
  EXPECT_EQ(row(16).substr(42, 1), "C");
  for (int r : {14, 15, 16}) EXPECT_EQ(row(r).substr(57, 1), "Y") << r;  // version 1: all "Y"
  EXPECT_EQ(row(17).substr(41, 22), std::string(22, ' '));               // no entry
  EXPECT_EQ(tm.video.cursor_row, 14);
  EXPECT_EQ(tm.video.cursor_col, 42);
  EXPECT_TRUE(tm.video.cursor_visible);
  EXPECT_EQ(tm.video.cursor_top, 0);  // a block cursor
  EXPECT_EQ(row(24), centred("Move cursor by using \x18 \x19 Home End Pgup Pgdn."));
  EXPECT_EQ(row(25),
            centred("Use \x1a to alter process flag setting,   \x1b\xd9 or ESC to end manual selection"));
  EXPECT_EQ(row(12).substr(0, 40), marker_row(12).substr(0, 40));  // only the window is drawn over
}

TEST_F(VandorModuleSelection, VersionOneFileAcceptedIsRewrittenAsVersionTwo) {
  write("SALES.BMF", kVersionOne);
  ASSERT_TRUE(select("{Down}{Right}{Enter}"));
  EXPECT_EQ(bytes("SALES.BMF"),
            "\"V2.0\"\r\n\"A\",\"x1\",\"x2\",\"\",\"Y\"\r\n\"B\",\"\",\"\",\"E\",\"N\"\r\n\"C\",\"\",\"\","
            "\"\",\"Y\"\r\n");
  EXPECT_EQ(flag, "Y");
  EXPECT_TRUE(screen_is_marked());  // restored from slot 1
}

TEST_F(VandorModuleSelection, RightSwitchesTheFlagAndMovesDown) {
  write("SALES.BMF", "\"V2.0\"\r\nA,,,,N\r\nB,,,,Y\r\n");
  ASSERT_FALSE(select("{Right}"));
  EXPECT_EQ(row(14).substr(57, 1), "Y");  // N became Y
  EXPECT_EQ(tm.video.cursor_row, 15);
  ASSERT_FALSE(select("{Down}{Right}"));
  EXPECT_EQ(row(15).substr(57, 1), "N");
  EXPECT_EQ(tm.video.cursor_row, 15);  // no next entry: the cursor stays
}

TEST_F(VandorModuleSelection, EscLeavesTheFileAsItWas) {
  const std::string v2 = "\"V2.0\"\r\nA,,,,Y\r\nB,,,E,N\r\n";
  write("SALES.BMF", v2);
  ASSERT_TRUE(select("{Right}{Right}{Esc}"));
  EXPECT_EQ(bytes("SALES.BMF"), v2);
  EXPECT_EQ(flag, "Y");
  EXPECT_TRUE(screen_is_marked());
}

TEST_F(VandorModuleSelection, TheFirstModulesFlagIsGivenBack) {
  write("SALES.BMF", kVersionOne);
  ASSERT_TRUE(select("{Right}{Enter}"));
  EXPECT_EQ(flag, "N");
  write("SALES.BMF", "\"V2.0\"\r\nA,,,,N\r\n");
  ASSERT_TRUE(select("{Esc}"));
  EXPECT_EQ(flag, "N");  // as the file holds it
}

TEST_F(VandorModuleSelection, TypingKeysBeepAndChangeNothing) {
  write("SALES.BMF", kVersionOne);
  ASSERT_TRUE(select("yN{Enter}"));
  EXPECT_EQ(tm.sound.beeps, 2);
  EXPECT_NE(bytes("SALES.BMF").find("\"A\",\"x1\",\"x2\",\"\",\"Y\""), std::string::npos);
}

TEST_F(VandorModuleSelection, PagingAndScrollingFiftyModules) {
  many_modules(50);
  struct Case {
    const char* keys;
    const char* shown;
    int cursor_row;
  };
  const std::string nine_downs = "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}";
  for (const Case& c : {
           Case{"{PgDn}", "M07 M08 M09 M10 M11 M12 M13 M14 M15 ", 14},
           Case{"{PgDn}{PgUp}", "M01 M02 M03 M04 M05 M06 M07 M08 M09 ", 14},
           Case{"{PgDn}{Up}", "M06 M07 M08 M09 M10 M11 M12 M13 M14 ", 14},
           Case{"{End}", "M42 M43 M44 M45 M46 M47 M48 M49 M50 ", 22},
           Case{"{End}{Down}{PgDn}", "M42 M43 M44 M45 M46 M47 M48 M49 M50 ", 22},
           Case{"{End}{Home}", "M01 M02 M03 M04 M05 M06 M07 M08 M09 ", 14},
           Case{"{End}{CtrlHome}", "M01 M02 M03 M04 M05 M06 M07 M08 M09 ", 14},
       }) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(select(c.keys));
    EXPECT_EQ(names_shown(), c.shown);
    EXPECT_EQ(tm.video.cursor_row, c.cursor_row);
  }
  ASSERT_FALSE(select(nine_downs));
  EXPECT_EQ(names_shown(), "M02 M03 M04 M05 M06 M07 M08 M09 M10 ");
  EXPECT_EQ(tm.video.cursor_row, 22);
}

TEST_F(VandorModuleSelection, EndOnAShortList) {
  many_modules(4);
  ASSERT_FALSE(select("{End}"));
  EXPECT_EQ(names_shown().substr(0, 16), "M01 M02 M03 M04 ");
  EXPECT_EQ(tm.video.cursor_row, 17);
}

TEST_F(VandorModuleSelection, AFileNotReadToItsEndIsNotRewritten) {
  struct Case {
    const char* what;
    int modules;       // a file of that many modules, or
    const char* text;  // this text
    const char* last_shown;
  };
  for (const Case& c : {Case{"malformed line", 0, "\"V2.0\"\r\nA,,,,Y\r\nB,,,,Y\r\nC,,\r\nD,,,,Y\r\n", "B"},
                        Case{"more than 50 modules", 51, nullptr, "M50"}}) {
    SCOPED_TRACE(c.what);
    if (c.text) write("SALES.BMF", c.text);
    else many_modules(c.modules);
    const std::string before = bytes("SALES.BMF");
    ASSERT_FALSE(select("{End}"));
    EXPECT_EQ(row(22 - (c.text ? 7 : 0)).substr(42, std::string(c.last_shown).size()), c.last_shown);
    log.seen.clear();
    ASSERT_TRUE(select("{Right}{Enter}"));
    EXPECT_EQ(bytes("SALES.BMF"), before);
    EXPECT_EQ(flag, "Y");
    EXPECT_TRUE(shown("Batch mode file not changed")) << dump_log();
  }
}

// Through the driver: All Modules "S" opens the window at once.
class VandorManualSelectionRun : public StepsFixture {
 protected:
  void SetUp() override {
    make_system("DEMO", "Demo system");
    make_program("MODA", 1, "DEMO");
    make_program("MODB", 1, "DEMO");
    make_sibling("VOSTIL");
    make_sibling("VIMBRA");
    write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  }
};

TEST_F(VandorManualSelectionRun, FirstModuleSwitchedOffIsSkipped) {
  Ending e = run("SALES{Enter}{Enter}{Enter}{Enter}S{Enter}{Right}{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::Restart);  // on to the next module
  EXPECT_EQ(bytes("SALES.BMF"),
            "\"V2.0\"\r\n\"MODA\",\"\",\"\",\"\",\"N\"\r\n\"MODB\",\"\",\"\",\"\",\"Y\"\r\n");
  EXPECT_EQ(bytes("bmf.$$$"), "\"SALES\",\"MODA\"\r\n");
}

TEST_F(VandorManualSelectionRun, EscAfterSwitchingProcessesTheFirstModule) {
  Ending e = run("SALES{Enter}{Enter}{Enter}{Enter}S{Enter}{Right}{Esc}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
  EXPECT_EQ(handoff(6), "MODA");
  EXPECT_EQ(bytes("SALES.BMF"), "MODA,,,\r\nMODB,,,\r\n");
}

}  // namespace
