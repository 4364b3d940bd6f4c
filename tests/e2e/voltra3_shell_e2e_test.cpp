// VOLTRA3 started from the shell on the demo disk, in a real terminal: a
// command line it cannot start from is a usage error, printed before the
// screen is taken, with status 2; a program definition that is not there is
// refused on the screen and, after the fatal stop, ends with status 1; a
// valid start shows the report formats of the program.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/disk_session.h"

namespace {

using e2e::TmuxSession;

class Voltra3FromTheShell : public e2e::DiskSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_disk("voltra3-shell-e2e", true));
    // Runs VOLTRA3 in the disk with the arguments given to the script, then
    // says how it ended and keeps the pane.
    std::ofstream(dir_ / "run.sh") << "cd disk && " << TmuxSession::quote(e2e::bin("VOLTRA3")) << " \"$@\"\n"
                                   << "echo \"voltra3 ended $?\"\n"
                                   << "sleep 60\n";
  }
  static std::string command(const std::vector<std::string>& arguments) {
    std::string line = "sh run.sh";
    for (const std::string& a : arguments) line += " " + TmuxSession::quote(a);
    return line;
  }
};

TEST_F(Voltra3FromTheShell, CommandLineErrorsAreUsageErrorsBeforeTheScreen) {
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{}, "VOLTRA3: Name the program definition: VOLTRA3 PROGRAM [STAGE]"},
      {{"CUSTRPT", "4", "X"}, "VOLTRA3: Too many arguments: VOLTRA3 PROGRAM [STAGE]"},
      {{"../X"}, "VOLTRA3: The program name must be 1 to 8 characters, A to Z and 0 to 9"},
      {{"CUSTRPT", "256"}, "VOLTRA3: The stage code must be a number 0 to 255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    TmuxSession s(command(c.arguments), dir_.string());
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.wait_for("voltra3 ended")) << s.capture();
    const std::string screen = s.capture();
    EXPECT_NE(screen.find(std::string(c.reason) + "\nUsage: VOLTRA3 PROGRAM [STAGE]\n"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("voltra3 ended 2"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Press E to end program"), std::string::npos) << screen;
  }
}

TEST_F(Voltra3FromTheShell, MissingProgramDefinitionEndsWithAFailureStatus) {
  TmuxSession s(command({"NOSUCH"}), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("Program definition NOSUCH.PD not found")) << s.capture();
  ASSERT_TRUE(s.wait_for("Press E to end program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"E", "Enter"}));
  ASSERT_TRUE(s.wait_for("voltra3 ended")) << s.capture();
  EXPECT_NE(s.capture().find("voltra3 ended 1"), std::string::npos) << s.capture();
}

TEST_F(Voltra3FromTheShell, ValidStartShowsTheReportFormats) {
  TmuxSession s(command({"custrpt"}), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION - REPORT FORMATS")) << s.capture();
  ASSERT_TRUE(s.wait_for("CUSTRPT")) << s.capture();
}

}  // namespace
