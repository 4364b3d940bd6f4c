// A program that the menu finds but the system cannot start (a text file
// with the execute bit: "Exec format error"), in a real terminal: the running
// program takes its terminal back and stays in the main menu with a message,
// and the next choice starts the chosen program as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

using e2e::bin;

class FailedStart : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("quorva-failed-start-e2e-" + std::to_string(rd()));
    fs::create_directories(dir_);
    disk_ = dir_ / "disk";
    ASSERT_TRUE(e2e::init_disk(disk_, false));
    // Option A's program on the disk: found, but no executable of this machine.
    std::ofstream(disk_ / "VELDA") << "System configuration notes\n";
    fs::permissions(disk_ / "VELDA", fs::perms::owner_all);
    std::ofstream(dir_ / "run.sh") << "cd disk && \"$1\"\n"
                                   << "echo \"program ended $?\"\n"
                                   << "sleep 60\n";
  }
  void TearDown() override { e2e::remove_folder(dir_); }

  std::string read_disk_file(const std::string& name) {
    std::ifstream in(disk_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_, disk_;
};

TEST_F(FailedStart, TheMenuSaysSoAndStays) {
  e2e::TmuxSession s("sh run.sh " + e2e::TmuxSession::quote(bin("VANDOR")), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("PROGRAM GENERATION")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Escape"}));
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();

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
  EXPECT_EQ(read_disk_file("QUORVA1.BAT"), "QUORVA3\r\n");
}

}  // namespace
