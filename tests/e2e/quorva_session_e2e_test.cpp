// A whole session in a real terminal: `quorva init` lays out a fresh disk,
// `quorva` starts the family at VANDOR, which ends in the main menu; option I
// names a program that is not on the disk, option E starts VESKAR, whose
// Escape comes back to the menu, and X ends the session with "QUORVA1.BAT"
// holding "QUORVA3".
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/disk_session.h"

namespace fs = std::filesystem;

namespace {

using e2e::bin;

class QuorvaSession : public e2e::DiskSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(make_disk("quorva-session-e2e", false)); }

  // The process that runs the built `program` in the disk folder, once
  // there is one; 0 when none came.
  pid_t wait_for_program_pid(const std::string& program) {
    const fs::path exe = fs::canonical(bin(program));
    const fs::path disk = fs::canonical(disk_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code e1, e2;
        if (fs::read_symlink(entry.path() / "exe", e1) == exe &&
            fs::read_symlink(entry.path() / "cwd", e2) == disk)
          return static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return 0;
  }
  bool wait_for_program(const std::string& program) { return wait_for_program_pid(program) != 0; }
};

TEST_F(QuorvaSession, MenuOptionsThenEndSession) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  // Esc at VANDOR's program prompt leaves to the main menu.
  ASSERT_TRUE(e2e::leave_to_main_menu(s));
  ASSERT_TRUE(wait_for_program("VANDOR"));
  std::string menu = s.capture();
  for (const char* text : {"A. System Configuration", "E. Report Definition", "H. Generate/Compile a Program",
                           "J. Statement Library", " QUORVA\u00b7DB - "})
    EXPECT_NE(menu.find(text), std::string::npos) << text << "\n" << menu;

  ASSERT_TRUE(s.send_keys({"i"}));
  ASSERT_TRUE(s.wait_for("Selection not found on current QUORVA disk")) << s.capture();

  // E starts VESKAR; Esc at its report name goes back to the main menu.
  ASSERT_TRUE(s.send_keys({"e"}));
  ASSERT_TRUE(wait_for_program("VESKAR")) << s.capture();
  ASSERT_TRUE(s.wait_for("REPORT LAYOUTS")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Escape"}));
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();

  ASSERT_TRUE(s.send_keys({"x"}));
  ASSERT_TRUE(s.wait_for("session ended 0")) << s.capture();
  EXPECT_EQ(disk_file("QUORVA1.BAT"), "");  // the launcher has carried it out and deleted it
}

}  // namespace

namespace {

// Without the launcher the command file stays behind for whoever runs the
// family.
TEST_F(QuorvaSession, EndSessionLeavesTheCommandFile) {
  write_run_script("program");
  e2e::TmuxSession s(run_command("VANDOR"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));
  ASSERT_TRUE(s.send_keys({"Escape"}));  // Esc chooses End Session too
  ASSERT_TRUE(s.wait_for("program ended 0")) << s.capture();
  EXPECT_EQ(disk_file("QUORVA1.BAT"), "QUORVA3\r\n");
}

}  // namespace

namespace {

// A program of the session killed by a signal it cannot catch leaves the
// terminal raw, on the alternate screen, with the keypad in its application
// mode; the launcher, which saw the terminal
// before, puts it back. The shell that runs after it reads the modes.
TEST_F(QuorvaSession, AKilledProgramLeavesTheTerminalAsTheSessionFoundIt) {
  std::ofstream(dir_ / "run.sh") << "cd disk && \"$1\"\n"
                                 << "echo \"session ended $?\"\n"
                                 << "echo modes $(stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e icanon "
                                    "-e -echo -e echo -e -isig -e isig | tr '\\n' ' ')\n"
                                 << "sleep 60\n";
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));
  // VESKAR, which VANDOR's main menu put in its place: the launcher's child.
  ASSERT_TRUE(s.send_keys({"e"}));
  const pid_t veskar = wait_for_program_pid("VESKAR");
  ASSERT_NE(veskar, 0) << s.capture();
  ASSERT_TRUE(s.wait_for("REPORT LAYOUTS")) << s.capture();
  ASSERT_EQ(s.pane_value("#{alternate_on}"), "1");
  ASSERT_EQ(s.pane_value("#{keypad_cursor_flag}"), "1");

  ASSERT_EQ(::kill(veskar, SIGKILL), 0);
  ASSERT_TRUE(s.wait_for("session ended 137")) << s.capture();
  ASSERT_TRUE(s.wait_for("modes ")) << s.capture();
  const std::string screen = s.capture();
  EXPECT_NE(screen.find("modes isig icanon echo"), std::string::npos) << screen;
  EXPECT_EQ(s.pane_value("#{alternate_on}"), "0");
  EXPECT_EQ(s.pane_value("#{cursor_flag}"), "1");
  EXPECT_EQ(s.pane_value("#{keypad_cursor_flag}"), "0");
  EXPECT_EQ(screen.find("REPORT LAYOUTS"), std::string::npos) << screen;  // the shell's screen again
}

}  // namespace
