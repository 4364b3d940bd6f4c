// The launcher on a demo disk starts VANDOR in a real terminal: the
// PROGRAM GENERATION screen with its prompt; Esc leaves to the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/e2e/tmux_session.h"

namespace fs = std::filesystem;

namespace {

using e2e::bin;

class VandorE2e : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("vandor-e2e-" + std::to_string(rd()));
    fs::create_directories(dir_);
    ASSERT_TRUE(e2e::init_disk(dir_ / "disk", true));
    std::ofstream(dir_ / "run.sh") << "cd disk && \"$1\"\n"
                                   << "echo \"session ended $?\"\n"
                                   << "sleep 60\n";
  }
  void TearDown() override { e2e::remove_folder(dir_); }
  fs::path dir_;
};

TEST_F(VandorE2e, LauncherShowsProgramGeneration) {
  e2e::TmuxSession s("sh run.sh " + e2e::TmuxSession::quote(bin("quorva")), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("PROGRAM GENERATION")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter a defined program name or Batch Mode File(.BMF) name")) << s.capture();
  const std::string screen = s.capture();
  for (const char* text : {"Program", "Generate", "Networked", "All Modules", "Libraries", "Code Size"})
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  ASSERT_TRUE(s.send_keys({"Escape"}));
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
  ASSERT_TRUE(s.send_keys({"x"}));
  ASSERT_TRUE(s.wait_for("session ended 0")) << s.capture();
}

}  // namespace
