// The program frame: the start-up sequence with the installation files, the
// run-time error trap and what the run loop returns, the exit path, the
// keyed-file error display and the upper-case conversion.
#include "framework/frame.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/program.h"
#include "platform/dos_files.h"
#include "programs/vandor.h"
#include "programs/veskar.h"
#include "programs/voltra3.h"
#include "tests/support/test_machine.h"

namespace {

using framework::ProgramEnd;
using framework::ProgramTraits;
using Body = std::function<void(framework::Program&)>;

// A program's traits with `body` as its flow and `after_exit` (by default
// none: the run ends to the operating system) as its exit hook.
ProgramTraits with_flow(ProgramTraits traits, Body body, Body after_exit = {}) {
  traits.body = std::move(body);
  traits.after_exit = std::move(after_exit);
  return traits;
}

void install(const std::vector<std::string>& names) {
  for (const auto& name : names)
    std::filesystem::copy_file(std::string(QUORVA_SOURCE_DIR) + "/data/" + name, name);
}

std::string trimmed(const std::string& row) {
  auto first = row.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// The text at a row and column of the screen, as long as `expected`.
std::string text_at(const testing_support::TestMachine& m, int row, int col, const std::string& expected) {
  return m.row(row).substr(col - 1, expected.size());
}

class FrameTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
};

TEST_F(FrameTest, StartUpReadsTheFilesAndSetsCursorAndColours) {
  install({"TABLE.KYS", "SCREEN.KYS", "FD01"});
  struct Case {
    ProgramTraits traits;
    const char* identity;
    bool mono;
    std::size_t definitions;  // items read, plus the unused item 0
    int top, bottom;
  };
  for (const Case& c : {Case{programs::veskar_traits(), "VESKAR", false, 111, 6, 7},
                        Case{programs::voltra3_traits(), "VOLTRA3", true, 3, 11, 12},
                        Case{programs::vandor_traits(), "VANDOR", false, 0, 6, 7}}) {
    SCOPED_TRACE(c.identity);
    tm.video.monochrome = c.mono;
    tm.video.cursor_visible = true;
    framework::Program p(tm.machine);
    framework::start_up(p, c.traits);
    EXPECT_EQ(p.identity, c.identity);
    EXPECT_EQ(p.keys.item(15), "\r");
    EXPECT_EQ(p.key_definitions.items.size(), c.definitions);
    EXPECT_EQ(p.config.default_system, "DEMO");
    EXPECT_EQ(tm.video.cursor_top, c.top);
    EXPECT_EQ(tm.video.cursor_bottom, c.bottom);
    EXPECT_FALSE(tm.video.cursor_visible);
    // The installation FD01 asks for 7 on 1, for both colour pairs.
    EXPECT_EQ(p.screen.attribute, 1 * 16 + 7);
    EXPECT_EQ(p.screen.second_foreground, 7);
    EXPECT_EQ(p.screen.second_background, 1);
  }
}

TEST_F(FrameTest, VandorNeedsNoKeyDefinitionFile) {
  install({"TABLE.KYS", "FD01"});
  framework::Program p(tm.machine);
  EXPECT_NO_THROW(framework::start_up(p, programs::vandor_traits()));
}

TEST_F(FrameTest, AMissingStartUpFileGoesThroughTheErrorWindowInWhiteOnBlack) {
  struct Case {
    std::vector<std::string> files;
    const char* description;
  };
  for (const Case& c : {Case{{"SCREEN.KYS", "FD01"}, "File not found"},
                        Case{{"TABLE.KYS", "SCREEN.KYS"}, "File not found"}}) {
    testing_support::TempDir inner;
    testing_support::TestMachine m;
    install(c.files);
    m.keyboard.type("{Wait 1}x");  // any key but the space bar leaves the window
    bool body_ran = false;
    ProgramEnd end = framework::run_program(
        m.machine, with_flow(programs::veskar_traits(), [&](framework::Program&) { body_ran = true; }));
    EXPECT_FALSE(body_ran);
    EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
    EXPECT_EQ(m.sound.beeps, 3);
    EXPECT_EQ(text_at(m, 11, 6, c.description), c.description) << m.dump();
    EXPECT_NE(m.row(9).find(" of program VESKAR"), std::string::npos) << m.dump();
    EXPECT_EQ(m.attr(11, 6), 7);  // drawn before FD01's colours apply
  }
}

TEST_F(FrameTest, AShortKeyDefinitionFileIsInputPastEndOfFile) {
  install({"TABLE.KYS", "FD01"});
  std::ofstream("SCREEN.KYS", std::ios::binary) << "\"@\",\"~\"\r\n";
  tm.keyboard.type("{Wait 1}x");
  framework::run_program(tm.machine, with_flow(programs::veskar_traits(), [](framework::Program&) {}));
  EXPECT_EQ(text_at(tm, 11, 6, "Input past end of file"), "Input past end of file");
}

TEST_F(FrameTest, TheTrapShowsTheErrorAndClosesEverything) {
  install({"TABLE.KYS", "SCREEN.KYS", "FD01"});
  tm.keyboard.type("{Wait 1}x");
  ProgramEnd end =
      framework::run_program(tm.machine, with_flow(programs::voltra3_traits(), [](framework::Program& p) {
                               ASSERT_EQ(p.files.open(3, "WORK.DAT", platform::FileMode::Output), 0);
                               throw framework::RuntimeError{61, 1250};
                             }));
  EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
  EXPECT_EQ(tm.sound.beeps, 3);
  const std::string line = " The error is in line 1250 of program VOLTRA3";
  EXPECT_EQ(text_at(tm, 9, 3, line), line);
  EXPECT_EQ(text_at(tm, 11, 6, "Disk full"), "Disk full");
  EXPECT_TRUE(tm.engine.open_channels().empty());
  EXPECT_TRUE(platform::file_exists("WORK.DAT"));  // closed, so it took its name
}

TEST_F(FrameTest, RunLoopReturnsEndsAndReplacementsAndRestartsInProcess) {
  install({"TABLE.KYS", "FD01"});
  int runs = 0;
  ProgramEnd end =
      framework::run_program(tm.machine, with_flow(programs::vandor_traits(), [&](framework::Program&) {
                               if (++runs == 1) throw ProgramEnd{ProgramEnd::Kind::Restart, ""};
                             }));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);

  end = framework::run_program(tm.machine, with_flow(programs::vandor_traits(), [](framework::Program&) {
                                 throw ProgramEnd{ProgramEnd::Kind::Replace, "VESKAR"};
                               }));
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Replace);
  EXPECT_EQ(end.next, "VESKAR");
}

// The chain area survives an in-process restart and reaches the caller for
// the next program; the exit path continues where the caller says, also
// after a start-up that failed.
TEST_F(FrameTest, RunLoopCarriesTheChainAreaAndTheExitHook) {
  install({"TABLE.KYS", "FD01"});
  platform::ChainArea chain;
  chain.chain_indicator = 0;
  chain.stage_values = {"PAYROLL"};
  std::vector<int> indicators;
  ProgramEnd end = framework::run_program(tm.machine,
                                          with_flow(
                                              programs::vandor_traits(),
                                              [&](framework::Program& p) {
                                                indicators.push_back(p.chain.chain_indicator);
                                                if (indicators.size() == 1) {
                                                  p.chain.chain_indicator = 2;
                                                  throw ProgramEnd{ProgramEnd::Kind::Restart, ""};
                                                }
                                                p.chain.chain_indicator = 1;
                                              },
                                              [](framework::Program&) {
                                                throw ProgramEnd{ProgramEnd::Kind::Replace, "VESKAR"};
                                              }),
                                          chain);
  EXPECT_EQ(indicators, (std::vector<int>{0, 2}));
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Replace);
  EXPECT_EQ(chain.chain_indicator, 1);
  EXPECT_EQ(chain.stage_values, (std::vector<std::string>{"PAYROLL"}));

  std::filesystem::remove("TABLE.KYS");  // the start-up fails: the exit hook still runs
  tm.keyboard.type("{Wait 1}{Enter}");   // the error window flushes, then reads a key
  bool hook_ran = false;
  end = framework::run_program(tm.machine,
                               with_flow(
                                   programs::vandor_traits(), [](framework::Program&) {},
                                   [&](framework::Program&) {
                                     hook_ran = true;
                                     throw ProgramEnd{};
                                   }),
                               chain);
  EXPECT_TRUE(hook_ran);
}

TEST_F(FrameTest, ExitPathClosesFilesThenGoesOn) {
  install({"TABLE.KYS", "SCREEN.KYS", "FD01"});
  for (const ProgramTraits& traits : {programs::vandor_traits(), programs::veskar_traits()}) {
    SCOPED_TRACE(traits.identity);
    std::ofstream("bmf.$$$") << "BATCH,MOD\r\n";
    bool files_closed_first = false;
    ProgramEnd end =
        framework::run_program(tm.machine, with_flow(traits, [&](framework::Program& p) {
                                 ASSERT_EQ(p.files.open(4, "KEEP.DAT", platform::FileMode::Random, 10), 0);
                                 p.after_exit = [&](framework::Program& q) {
                                   files_closed_first = !q.files.is_open(4);
                                   throw ProgramEnd{ProgramEnd::Kind::Replace, "VELDA"};
                                 };
                               }));
    EXPECT_TRUE(files_closed_first);
    EXPECT_EQ(end.next, "VELDA");
    // Only the generator deletes its batch progress file.
    EXPECT_EQ(platform::file_exists("bmf.$$$"), traits.identity != "VANDOR");
  }
}

// Notes rows 24 and 25 at the first wait: the fatal stop's question waits
// out the 4-second rule while the keyed-file error message stands.
class SnoopClock : public platform::Clock {
 public:
  SnoopClock(testing_support::TestMachine& tm) : tm_(tm) {}
  double time_of_day() override { return tm_.clock.time_of_day(); }
  double monotonic() override { return tm_.clock.monotonic(); }
  int year() override { return tm_.clock.year(); }
  int month() override { return tm_.clock.month(); }
  int day() override { return tm_.clock.day(); }
  void wait(double seconds) override {
    if (row24.empty()) {
      row24 = trimmed(tm_.row(24));
      row25 = trimmed(tm_.row(25));
    }
    tm_.clock.wait(seconds);
  }
  std::string row24, row25;

 private:
  testing_support::TestMachine& tm_;
};

TEST_F(FrameTest, KeyedFileErrorDisplayShowsTheStatusThenStops) {
  install({"TABLE.KYS", "SCREEN.KYS", "FD01"});
  struct Case {
    int status;  // 0: an unknown operation code sent through keyed_call
    const char* text;
  };
  for (const Case& c : {Case{27, "ISAM ERROR - File Locked"}, Case{15, "ISAM ERROR -"},
                        Case{0, "ISAM ERROR - Unknown isam function call"}}) {
    SCOPED_TRACE(c.text);
    SnoopClock clock(tm);
    platform::Machine machine{tm.video, tm.keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
    framework::Program p(machine);
    framework::start_up(p, programs::veskar_traits());
    tm.keyboard.type("{Wait 1}E{Enter}");
    if (c.status) {
      EXPECT_THROW(framework::keyed_error_display(p, c.status), ProgramEnd);
    } else {
      p.keyed.op = "KS";  // straddles two operation codes
      EXPECT_THROW(framework::keyed_call(p), ProgramEnd);
    }
    EXPECT_EQ(clock.row24, c.text);
    EXPECT_EQ(clock.row25, "SEEK ADVICE BEFORE PROCEEDING");
    EXPECT_EQ(tm.keyboard.pending(), 0u);  // E answered "Press E to end program"
  }
}

TEST_F(FrameTest, VandorHandsKeyedFileErrorsToItsHandler) {
  install({"TABLE.KYS", "FD01"});
  framework::Program p(tm.machine);
  framework::start_up(p, programs::vandor_traits());
  std::vector<std::string> handed;
  p.keyed_error_handler = [&](framework::Program&, const std::string& text) { handed.push_back(text); };
  framework::keyed_error_display(p, 27);
  p.keyed.op = "KS";
  EXPECT_EQ(framework::keyed_call(p), 51);  // counts as not found
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0], "ISAM ERROR - File Locked IN PROGRAM VANDOR");
  EXPECT_EQ(handed[1], "ISAM ERROR - Unknown isam function call IN PROGRAM VANDOR");
}

// The frame acts on what the traits say, whatever the program is called: a
// new program reads its own number of key definitions, runs its clean-up
// after the files are closed and before its exit hook, and takes keyed-file
// errors over under its own name.
TEST_F(FrameTest, AProgramIsWhatItsTraitsSay) {
  install({"TABLE.KYS", "SCREEN.KYS", "FD01"});
  std::vector<std::string> steps;
  ProgramTraits traits;
  traits.identity = "VNEWONE";
  traits.key_definition_count = 5;
  traits.takes_keyed_errors_over = true;
  traits.body = [&](framework::Program& p) {
    EXPECT_EQ(p.key_definitions.items.size(), 6u);
    p.keyed_error_handler = [&](framework::Program&, const std::string& text) { steps.push_back(text); };
    framework::keyed_error_display(p, 27);
    ASSERT_EQ(p.files.open(2, "OWN.DAT", platform::FileMode::Output), 0);
  };
  // An output file takes its name when it is closed.
  traits.clean_up = [&] {
    steps.push_back(platform::file_exists("OWN.DAT") ? "clean-up" : "clean-up, file open");
  };
  traits.after_exit = [&](framework::Program& p) {
    steps.push_back("after exit");
    throw ProgramEnd{ProgramEnd::Kind::Replace, "VELDA"};
  };
  ProgramEnd end = framework::run_program(tm.machine, traits);
  EXPECT_EQ(end.next, "VELDA");
  EXPECT_EQ(steps, (std::vector<std::string>{"ISAM ERROR - File Locked IN PROGRAM VNEWONE", "clean-up",
                                             "after exit"}));

  // Without the switch the same error is the message and the fatal stop.
  framework::Program p(tm.machine);
  traits.takes_keyed_errors_over = false;
  framework::start_up(p, traits);
  p.keyed_error_handler = [&](framework::Program&, const std::string& text) { steps.push_back(text); };
  tm.keyboard.type("{Wait 1}E{Enter}");
  EXPECT_THROW(framework::keyed_error_display(p, 27), ProgramEnd);
  // Nothing handed over: the fatal stop's exit path ran only the clean-up.
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps.back(), "clean-up");
}

// After a program could not be started in place of this one, the next run
// goes from its start-up straight to its exit hook with the failure noted
// (the body does not run); a restart from there runs the body again.
TEST_F(FrameTest, AFailedStartGoesToTheExitHookWithTheFailure) {
  install({"TABLE.KYS", "FD01"});
  platform::ChainArea chain;
  chain.chain_indicator = 1;
  int bodies = 0, hooks = 0;
  framework::FailedStart seen;
  ProgramTraits traits = with_flow(
      programs::vandor_traits(), [&](framework::Program&) { ++bodies; },
      [&](framework::Program& p) {
        if (++hooks == 1) {
          seen = p.failed_start;
          EXPECT_TRUE(p.keys.item(15) == "\r") << "the start-up ran first";
          throw ProgramEnd{ProgramEnd::Kind::Restart, ""};
        }
        EXPECT_EQ(p.failed_start.error, 0) << "reported once only";
        throw ProgramEnd{};
      });
  ProgramEnd end = framework::run_program(tm.machine, traits, chain, {"VELDA", ENOEXEC});
  EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
  EXPECT_EQ(seen.program, "VELDA");
  EXPECT_EQ(seen.error, ENOEXEC);
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(chain.chain_indicator, 1);
}

TEST(UpperCase, OnlyAToZChange) {
  EXPECT_EQ(framework::upper_case("abc xyz 09 AZ {}`"), "ABC XYZ 09 AZ {}`");
  EXPECT_EQ(framework::upper_case("\x84\xe4z"), "\x84\xe4Z");  // other bytes unchanged
  EXPECT_EQ(framework::upper_case(""), "");
}

}  // namespace
