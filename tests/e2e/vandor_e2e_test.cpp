// The launcher on a demo disk starts VANDOR in a real terminal: the
// PROGRAM GENERATION screen with its prompt; Esc leaves to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/disk_session.h"

namespace fs = std::filesystem;

namespace {

class VandorE2e : public e2e::DiskSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(make_disk("vandor-e2e", true)); }
};

TEST_F(VandorE2e, LauncherShowsProgramGeneration) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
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
