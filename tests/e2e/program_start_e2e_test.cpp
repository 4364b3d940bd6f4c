// The built programs in a real terminal: started in a folder without the
// installation files, each shows the run-time error window and, after a key,
// ends with the terminal back in line mode: the painter and the generator
// through the main menu (status 0), VOLTRA3, started from the shell with a
// program definition, to the shell with the failure status 1. A terminal
// type the programs cannot drive is refused before anything is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

class ProgramStart : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quorva-start-e2e-" + std::to_string(rd()));
    fs::create_directories(dir_ / "empty");
    // Runs the program in the empty folder, then reports its exit status and
    // whether the terminal is in line mode with echo again.
    std::ofstream(dir_ / "run.sh")
        << "cd empty && \"$@\"\n"
        << "echo \"program ended $?\"\n"
        << "stty -a | tr ' ;' '\\n\\n' | grep -E -x -e '-?(icanon|echo)' | tr '\\n' ' '\n"
        << "echo\n"
        << "sleep 60\n";
  }
  void TearDown() override { e2e::remove_folder(dir_); }

  fs::path dir_;
};

TEST_P(ProgramStart, MissingKeyTableShowsTheErrorWindowThenEnds) {
  const std::string program = std::string(QUORVA_BIN_DIR) + "/" + GetParam();
  const bool voltra3 = std::string(GetParam()) == "VOLTRA3";
  e2e::TmuxSession s("sh run.sh " + e2e::TmuxSession::quote(program) + (voltra3 ? " CUSTRPT" : ""),
                     dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for(" A Run-Time Error Has Occurred in QUORVA ")) << s.capture();

  std::string screen = s.capture();
  std::vector<std::string> rows;
  for (std::size_t at = 0, nl; at < screen.size(); at = nl + 1) {
    nl = screen.find('\n', at);
    if (nl == std::string::npos) nl = screen.size();
    rows.push_back(screen.substr(at, nl - at));
  }
  ASSERT_GE(rows.size(), 20u) << screen;
  // Rows 6 and 20 hold the double-line frame from column 2 to column 79.
  EXPECT_EQ(rows[5].rfind(" ╔═", 0), 0u) << screen;
  EXPECT_NE(rows[5].find("═╗"), std::string::npos) << screen;
  EXPECT_EQ(rows[19].rfind(" ╚═", 0), 0u) << screen;
  // Column 6: one blank, the 3-byte frame character, three blanks before it.
  EXPECT_EQ(rows[10].find("File not found"), 7u) << screen;
  EXPECT_NE(rows[8].find(std::string(" of program ") + GetParam()), std::string::npos) << screen;

  ASSERT_TRUE(s.send_keys({"Enter"}));
  if (!voltra3) {
    // The exit path of the painter and the generator ends in the main menu;
    // X there ends the session (without a key table Esc has no role).
    ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
    ASSERT_TRUE(s.send_keys({"x"}));
  }
  ASSERT_TRUE(s.wait_for(voltra3 ? "program ended 1" : "program ended 0")) << s.capture();
  ASSERT_TRUE(s.wait_for("icanon echo")) << s.capture();
  EXPECT_EQ(s.capture().find("-icanon"), std::string::npos) << s.capture();
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramStart, testing::Values("VESKAR", "VOLTRA3", "VANDOR"));

// A terminal without cursor addressing would run every screen together into
// one line; it is refused as a terminal type without a description is: one
// message naming the type and why, status 1, the terminal untouched.
struct TerminalCase {
  const char* term;
  const char* reason;
};

class UndrivableTerminal : public testing::TestWithParam<TerminalCase> {};

TEST_P(UndrivableTerminal, IsRefusedBeforeTheScreenIsTaken) {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("quorva-term-refused-" + std::to_string(rd()));
  fs::create_directories(dir);
  std::ofstream(dir / "run.sh") << "echo before\n"
                                << "TERM=" << GetParam().term << " \"$1\"\n"
                                << "echo \"program ended $?\"\n"
                                << "sleep 60\n";
  {
    e2e::TmuxSession s("sh run.sh " + e2e::TmuxSession::quote(std::string(QUORVA_BIN_DIR) + "/VANDOR"),
                       dir.string());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("program ended ")) << s.capture();
    // Nothing but the lines of the shell and the message, whose line may
    // wrap at the pane's edge: the pane is read with wrapped rows joined.
    std::string screen;
    ASSERT_EQ(s.run({"capture-pane", "-p", "-J", "-t", s.name()}, &screen), 0);
    screen.erase(screen.find_last_not_of('\n') + 1);
    EXPECT_EQ(screen, std::string("before\nVANDOR: QUORVA cannot drive the terminal type \"") +
                          GetParam().term + "\": " + GetParam().reason + "\nprogram ended 1")
        << s.capture();
    EXPECT_EQ(s.pane_value("#{alternate_on}"), "0");
  }
  e2e::remove_folder(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Types, UndrivableTerminal,
    testing::Values(TerminalCase{"dumb", "it cannot move the cursor to a row and column"},
                    TerminalCase{"no-such-terminal", "no description of it is installed"}),
    [](const testing::TestParamInfo<TerminalCase>& info) {
      std::string name = info.param.term;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

}  // namespace
