// The main menu: its screen, the keys of the menu loop, and the three ways
// out (end of session with "QUORVA1.BAT", restart of the running program,
// another program in its place) plus the refusal of a program not on disk
// and the report of one that could not be started.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using framework::ProgramEnd;
using testing_support::ScriptExhausted;

constexpr int kNormal = 0x07, kReverse = 0x70, kBright = 0x0F;

// A virtual clock that notes row 25 whenever the program waits, so a timed
// message can be read before it is cleared.
struct SnapshotClock : testing_support::VirtualClock {
  platform::Video* video = nullptr;
  std::vector<std::string> row25_at_wait;
  void wait(double seconds) override {
    if (video) row25_at_wait.push_back(video->row_text(25));
    VirtualClock::wait(seconds);
  }
};

std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class MainMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.video = &tm.video;
    p.identity = "VESKAR";
    p.keys.message_seconds = 3;
    p.keys.items[framework::kEscape] = "\x1b";
    p.keys.items[framework::kReturn] = "\r";
    p.keys.items[framework::kUp] = "H";     // scan 72
    p.keys.items[framework::kDown] = "P";   // scan 80
    p.keys.items[framework::kHome] = "G";   // scan 71
    p.keys.items[framework::kEnd] = "O";    // scan 79
    p.keys.items[framework::kHome2] = "w";  // Ctrl+Home, scan 119
    p.keys.items[framework::kEnd2] = "u";   // Ctrl+End, scan 117
    p.config.date_text = "22 December 2026";
    p.config.installation_title = "Test Installation";
  }

  // Runs the menu on `keys`: how it ended, or nothing when it was still
  // waiting for a key when the script ran out.
  std::optional<ProgramEnd> run(const std::string& keys) {
    keyboard.type(keys);
    try {
      framework::main_menu(p);
    } catch (const ProgramEnd& end) {
      return end;
    } catch (const ScriptExhausted&) {
    }
    return std::nullopt;
  }

  // The option the menu bar stands on (by its reverse first cell), 0 for none.
  int bar_option() const {
    int found = 0;
    for (int i = 0; i < framework::kMenuOptionCount; ++i) {
      const auto& o = framework::menu_options()[i];
      if (tm.attr(o.row, o.col - 1) == kReverse) {
        EXPECT_EQ(found, 0) << "two options highlighted";
        found = i + 1;
      }
    }
    return found;
  }

  void make_program(const std::string& name) {
    std::ofstream(name) << "#!/bin/sh\n";
    fs::permissions(name, fs::perms::owner_all);
  }

  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  SnapshotClock clock;
  testing_support::ScriptedKeyboard keyboard{clock};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

TEST_F(MainMenu, DrawsTheMenuScreen) {
  std::ofstream("QUORVA1.BAT") << "kestrun N  OLD Y PLINK86\r\n";
  std::ofstream("bmf.$$$") << "\"OLD\",\"A\"\r\n";
  EXPECT_FALSE(run(""));
  EXPECT_FALSE(fs::exists("QUORVA1.BAT"));
  EXPECT_FALSE(fs::exists("bmf.$$$"));
  EXPECT_EQ(p.chain.chain_indicator, 1);

  EXPECT_EQ(tm.row(1), "   Date" + std::string(66, ' ') + "Time   ") << tm.dump();
  EXPECT_EQ(tm.row(2).substr(1, 16), "22 December 2026");
  EXPECT_EQ(tm.row(2).substr(71, 8), "09:00:00");  // the clock at once

  const std::string title =
      " QUORVA\xFA"
      "DB - Test Installation ";
  const int title_col = (80 - static_cast<int>(title.size())) / 2;
  EXPECT_EQ(tm.row(3).substr(title_col - 1, title.size()), title);
  EXPECT_EQ(tm.attr(3, title_col), kBright);
  EXPECT_EQ(tm.attr(3, title_col + static_cast<int>(title.size()) - 1), kBright);

  const struct {
    int row, col;
    const char* text;
  } options[] = {{7, 7, "A. System Configuration"},
                 {9, 7, "B. System-Database-Field Def."},
                 {11, 7, "C. Screen Definition"},
                 {12, 7, "D. Screen Processing"},
                 {14, 7, "E. Report Definition"},
                 {15, 7, "F. Report Processing"},
                 {7, 42, "G. Program Definition"},
                 {8, 42, "H. Generate/Compile a Program"},
                 {10, 42, "I. Create Database Structure"},
                 {12, 42, "J. Statement Library"},
                 {14, 42, "X. End Session"}};
  for (const auto& o : options) {
    EXPECT_EQ(tm.row(o.row).substr(o.col - 1, std::string(o.text).size()), o.text) << o.text;
  }
  // The bar starts on option 1: a blank and the text padded to 34, reversed.
  EXPECT_EQ(tm.row(7).substr(5, 34), " A. System Configuration" + std::string(10, ' '));
  EXPECT_EQ(tm.attr(7, 6), kReverse);
  EXPECT_EQ(tm.attr(7, 39), kReverse);
  EXPECT_EQ(tm.attr(9, 6), kNormal);
  EXPECT_FALSE(tm.video.cursor_visible);

  auto ch = [&](int r, int c) { return static_cast<unsigned char>(tm.row(r)[c - 1]); };
  EXPECT_EQ(ch(6, 5), 201);
  EXPECT_EQ(ch(6, 75), 187);
  EXPECT_EQ(ch(16, 5), 200);
  EXPECT_EQ(ch(16, 75), 188);
  EXPECT_EQ(ch(6, 20), 205);
  EXPECT_EQ(ch(11, 5), 186);
  EXPECT_EQ(ch(11, 75), 186);
  EXPECT_EQ(ch(6, 40), 203);
  for (int r = 7; r <= 15; ++r) EXPECT_EQ(ch(r, 40), 186) << "row " << r;
  EXPECT_EQ(ch(16, 40), 202);
}

TEST_F(MainMenu, ALongInstallationTitleIsCutToTheRow) {
  p.config.installation_title = std::string(75, 'T');
  EXPECT_FALSE(run(""));
  EXPECT_EQ(tm.row(3).substr(0, 13),
            " QUORVA\xFA"
            "DB - ");
  EXPECT_EQ(tm.row(3).substr(13), std::string(67, 'T'));
}

TEST_F(MainMenu, EndSessionLeavesTheClosingProcedure) {
  for (const char* keys : {"x", "X", "{Esc}", "{End}{Enter}", "{CtrlEnd}{Enter}", "{Up}{Enter}"}) {
    fs::remove("QUORVA1.BAT");
    tm.video.cells.fill({'?', 0x1E});
    ASSERT_EQ(p.files.open(3, "WORK.TXT", platform::FileMode::Output), 0);
    auto end = run(keys);
    EXPECT_FALSE(p.files.is_open(3)) << keys << ": every file is closed";
    ASSERT_TRUE(end) << keys;
    EXPECT_EQ(end->kind, ProgramEnd::Kind::ToSystem) << keys;
    EXPECT_EQ(read_file("QUORVA1.BAT"), "QUORVA3\r\n") << keys;
    EXPECT_EQ(tm.row(7), std::string(80, ' ')) << keys;
    EXPECT_EQ(tm.attr(7, 7), kNormal) << keys;
    EXPECT_TRUE(tm.video.cursor_visible) << keys;
  }
}

TEST_F(MainMenu, KeysThatChooseNothingLeaveTheMenuWaiting) {
  // "Z" and "1" begin no option; extended keys never act as the letter of
  // their scan code (F7 is 0+"A", F10 0+"D", PgUp 0+"I"; Alt+E is 0+18).
  EXPECT_FALSE(run("Z1{F7}{F10}{PgUp}{Alt+E}"));
  EXPECT_FALSE(fs::exists("QUORVA1.BAT"));
  EXPECT_EQ(bar_option(), 1);
  EXPECT_EQ(tm.sound.beeps, 0);
}

TEST_F(MainMenu, CursorKeysMoveTheBarAndWrap) {
  const struct {
    const char* keys;
    int option;
  } cases[] = {
      {"{Up}", 11},
      {"{End}{Down}", 1},
      {"{Down}", 2},
      {"{Down}{Down}{Up}", 2},
      {"{End}", 11},
      {"{End}{Home}", 1},
      {"{Down}{Down}{CtrlHome}", 1},
      {"{CtrlEnd}", 11},
      {"{Up}{Up}", 10},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(c.keys)) << c.keys;
    EXPECT_EQ(bar_option(), c.option) << c.keys << "\n" << tm.dump();
  }
}

TEST_F(MainMenu, ChoosingTheRunningProgramRestartsIt) {
  for (const char* keys : {"e", "E", "{Down}{Down}{Down}{Down}{Enter}"}) {
    auto end = run(keys);
    ASSERT_TRUE(end) << keys;
    EXPECT_EQ(end->kind, ProgramEnd::Kind::Restart) << keys;
  }
  p.identity = "VANDOR";
  auto end = run("h");
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, ProgramEnd::Kind::Restart);
}

TEST_F(MainMenu, AProgramOnTheDiskReplacesTheRunningOne) {
  make_program("VELDA");
  make_program("VISTEM");
  const struct {
    const char* keys;
    const char* program;
    int option;
  } cases[] = {{"a", "VELDA", 1}, {"{Up}{Up}{Up}{Enter}", "VISTEM", 9}};
  for (const auto& c : cases) {
    const int beeps = tm.sound.beeps;
    auto end = run(c.keys);
    ASSERT_TRUE(end) << c.keys;
    EXPECT_EQ(end->kind, ProgramEnd::Kind::Replace);
    EXPECT_EQ(end->next, c.program);
    EXPECT_EQ(p.chain.chain_indicator, 1);
    EXPECT_EQ(bar_option(), c.option) << tm.dump();
    const std::string text = "Program loading";
    EXPECT_EQ(tm.row(25).find(text), (80 - text.size()) / 2) << tm.dump();
    EXPECT_EQ(tm.attr(25, 40), kReverse);
    EXPECT_EQ(tm.sound.beeps, beeps) << "the message is silent";
    EXPECT_FALSE(fs::exists("QUORVA1.BAT"));
  }
}

TEST_F(MainMenu, AProgramNotOnTheDiskIsRefusedAndTheMenuStays) {
  // After the refusal the loop goes on from option I: two steps down reach
  // End Session.
  auto end = run("I{Wait 1}{Down}{Down}{Enter}");
  const std::string text = "Selection not found on current QUORVA disk";
  ASSERT_FALSE(clock.row25_at_wait.empty());
  const std::string& row = clock.row25_at_wait.front();
  EXPECT_EQ(row.find(text), (80 - text.size()) / 2) << row;
  EXPECT_EQ(tm.sound.beeps, 1);
  EXPECT_EQ(clock.waits.front(), 3.0) << "timed by the key table";
  EXPECT_EQ(tm.row(25), std::string(80, ' ')) << "cleared after the wait";
  ASSERT_TRUE(end);
  EXPECT_EQ(end->kind, ProgramEnd::Kind::ToSystem);
}

// A program that was found but could not be started (the run came back to
// the menu with the failure): the bar stands on its option, the menu says
// why and waits for the next choice.
TEST_F(MainMenu, AProgramThatCouldNotBeStartedIsReportedAndTheMenuStays) {
  const struct {
    int error;
    const char* program;
    const char* text;
    int option;
  } cases[] = {{ENOEXEC, "VELDA", "Selection cannot be started: Exec format error", 1},
               {EACCES, "VISTEM", "Selection cannot be started: Permission denied", 9},
               {ENOENT, "VULDEN", "Selection not found on current QUORVA disk", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    clock.row25_at_wait.clear();
    const int beeps = tm.sound.beeps;
    p.failed_start = {c.program, c.error};
    EXPECT_FALSE(run("")) << "the menu waits for a key";
    ASSERT_FALSE(clock.row25_at_wait.empty());
    const std::string text = c.text;
    EXPECT_EQ(clock.row25_at_wait.front().find(text), (80 - text.size()) / 2) << clock.row25_at_wait.front();
    EXPECT_EQ(tm.sound.beeps, beeps + 1);
    EXPECT_EQ(bar_option(), c.option) << tm.dump();
    EXPECT_EQ(p.failed_start.error, 0) << "reported once";
  }
}

TEST_F(MainMenu, AFailedWriteOfTheCommandFileGoesToTheErrorTrap) {
  fs::create_directory("QUORVA1.BAT");
  keyboard.type("x");
  EXPECT_THROW(framework::main_menu(p), framework::RuntimeError);
}

}  // namespace
