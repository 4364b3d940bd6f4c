// A fixture for sessions in tmux on a fresh disk: a folder of the test's own
// under the temporary directory, with a disk in "disk" laid out by this
// build's launcher and "run.sh", which runs the program given as its
// argument in the disk, prints how it ended and keeps the pane for a
// minute, so that its last screen can still be read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/e2e/tmux_session.h"
#include "tests/support/test_helpers.h"

namespace e2e {

class DiskSession : public ::testing::Test {
 protected:
  // Lays out the folder "<prefix>-<random>" with its disk (with the demo
  // definitions when `demo`) and run.sh, which ends with "<ended> ended
  // <status>".
  void make_disk(const std::string& prefix, bool demo, const std::string& ended = "session") {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    disk_ = dir_ / "disk";
    ASSERT_TRUE(init_disk(disk_, demo));
    write_run_script(ended);
  }
  void write_run_script(const std::string& ended) {
    std::ofstream(dir_ / "run.sh") << "cd disk && \"$1\"\n"
                                   << "echo \"" << ended << " ended $?\"\n"
                                   << "sleep 60\n";
  }
  void TearDown() override { remove_folder(dir_); }

  // The command line that runs the built `program` through run.sh.
  static std::string run_command(const std::string& program) {
    return "sh run.sh " + TmuxSession::quote(bin(program));
  }
  std::string disk_file(const std::string& name) const { return testing_support::contents(disk_ / name); }

  std::filesystem::path dir_, disk_;
};

// From VANDOR's program prompt, where a session starts, to the main menu.
inline ::testing::AssertionResult leave_to_main_menu(TmuxSession& s) {
  if (!s.wait_for("PROGRAM GENERATION")) return ::testing::AssertionFailure() << s.capture();
  if (!s.send_keys({"Escape"})) return ::testing::AssertionFailure() << "tmux took no keys";
  if (!s.wait_for("X. End Session")) return ::testing::AssertionFailure() << s.capture();
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
