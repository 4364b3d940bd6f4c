// A program that the menu finds but the system cannot start (a text file
// with the execute bit: "Exec format error"), in a real terminal: the running
// program takes its terminal back and stays in the main menu with a message,
// and the next choice starts the chosen program as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/disk_session.h"

namespace fs = std::filesystem;

namespace {

class FailedStart : public e2e::DiskSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_disk("quorva-failed-start-e2e", false, "program"));
    // Option A's program on the disk: found, but no executable of this machine.
    std::ofstream(disk_ / "VELDA") << "System configuration notes\n";
    fs::permissions(disk_ / "VELDA", fs::perms::owner_all);
  }
};

TEST_F(FailedStart, TheMenuSaysSoAndStays) {
  e2e::TmuxSession s(run_command("VANDOR"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));

  ASSERT_TRUE(s.send_keys({"a"}));
  ASSERT_TRUE(s.wait_for("Selection cannot be started: Exec format error")) << s.capture();
  EXPECT_NE(s.capture().find("A. System Configuration"), std::string::npos) << s.capture();
  EXPECT_EQ(s.pane_value("#{pane_dead}"), "0");

  // The next choice starts the painter from the installation; leaving it
  // comes back to the menu, and X ends the session there.
  ASSERT_TRUE(s.send_keys({"e"}));
  ASSERT_TRUE(s.wait_for("REPORT LAYOUTS")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Escape"}));
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
  ASSERT_TRUE(s.send_keys({"x"}));
  ASSERT_TRUE(s.wait_for("program ended 0")) << s.capture();
  EXPECT_EQ(disk_file("QUORVA1.BAT"), "QUORVA3\r\n");
}

}  // namespace
