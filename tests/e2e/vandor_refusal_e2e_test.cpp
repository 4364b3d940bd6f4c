// VANDOR in a real terminal with a batch in progress whose next module
// cannot be loaded: the batch SALES lists the demo program CUSTMNT and then
// a module without a usable definition, and "bmf.$$$" says CUSTMNT was
// started last. A new session resumes the batch, shows why the module
// cannot be loaded and waits at the program prompt, where keys are taken
// again; the progress file stays until the user leaves to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/disk_session.h"

namespace fs = std::filesystem;

namespace {

using testing_support::make_file;

constexpr const char* kProgramPrompt = "Enter a defined program name or Batch Mode File(.BMF) name";
constexpr const char* kProgress = "\"SALES\",\"CUSTMNT\"\r\n";

class VandorRefusalE2e : public e2e::DiskSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(make_disk("vandor-refusal-e2e", true)); }

  void batch_with_second_module(const std::string& module) {
    make_file(disk_ / "SALES.BMF", "CUSTMNT,,,\r\n" + module + ",,,\r\n");
    make_file(disk_ / "bmf.$$$", kProgress);
  }

  // From the prompt to the main menu: the batch in progress ends there.
  void leave(e2e::TmuxSession& s) {
    ASSERT_TRUE(s.send_keys({"Escape"}));
    ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
    EXPECT_FALSE(fs::exists(disk_ / "bmf.$$$"));
  }
};

TEST_F(VandorRefusalE2e, MissingModuleStopsTheBatchAtThePrompt) {
  batch_with_second_module("GONE");
  e2e::TmuxSession s(run_command("VANDOR"), dir_.string());
  ASSERT_TRUE(s.started());
  // The message stands on the screen until the prompt's help lines follow it.
  ASSERT_TRUE(s.wait_for("Program definition not found on development data disk")) << s.capture();
  EXPECT_NE(s.capture().find("PROGRAM GENERATION"), std::string::npos) << s.capture();
  ASSERT_TRUE(s.wait_for(kProgramPrompt)) << s.capture();
  EXPECT_EQ(disk_file("bmf.$$$"), kProgress);
  EXPECT_FALSE(fs::exists(disk_ / "GONE.GEN"));
  // The prompt takes keys again: Escape leaves.
  leave(s);
}

// A damaged definition: the keyed-file fault's reverse line on row 22 and
// the load message; the fault line is still there once the prompt waits.
TEST_F(VandorRefusalE2e, DamagedModuleKeepsItsFaultLineInView) {
  batch_with_second_module("BROKEN");
  make_file(disk_ / "BROKEN.PD", "not a keyed file\r\n");
  e2e::TmuxSession s(run_command("VANDOR"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("Header record on program definition not found")) << s.capture();
  ASSERT_TRUE(s.wait_for(kProgramPrompt)) << s.capture();
  const std::string screen = s.capture();
  EXPECT_NE(screen.find("FATAL ERROR IN GENERATION CYCLE ISAM ERROR - File specified is not a Varnok"),
            std::string::npos)
      << screen;
  EXPECT_EQ(disk_file("BROKEN.GEN"),
            "ISAM ERROR - File specified is not a Varnok index file IN PROGRAM VANDOR\r\n");
  EXPECT_EQ(disk_file("bmf.$$$"), kProgress);
  leave(s);
}

}  // namespace
