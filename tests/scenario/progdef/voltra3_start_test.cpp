// VOLTRA3's start and its ways out, on the demo disk: the stage values in
// the chain area, the start from the shell, the program databases checked
// against the system definition, the screen the stage code selects, the
// order of the screens and the stage programs it hands over to.
#include "progdef/stage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "definitions/keyed_channels.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

using framework::ProgramEnd;
using progdef::Leave;
using progdef::Stage;
using namespace std::string_literals;

// Sets after_exit for the tests that start a program directly. The tests that go through
// run_voltra3 clear it again, since that body sets its own.
framework::ProgramTraits voltra3_traits() {
  framework::ProgramTraits t;
  t.identity = "VOLTRA3";
  t.key_definition_count = 2;
  t.after_exit = progdef::after_exit;
  return t;
}

// The screens of a test: each notes its name and answers from the script.
std::vector<std::string> calls;
// The replies still to come, used up one for each screen entered. This queue and the list of calls
// stand outside the fixture because the screens below capture nothing, so the fixture's
// constructor has to empty both.
std::deque<Leave> answers;
// The name is noted before the queue is looked at, so a screen entered once too often still
// appears in the calls. The exception then stops a stage that would otherwise go round its screens
// without end.
Leave answer(const char* name) {
  calls.push_back(name);
  if (answers.empty()) throw std::runtime_error("screen script exhausted");
  Leave l = answers.front();
  answers.pop_front();
  return l;
}
// The screens are bound by position: formats, loops, sub-totals, ranges. The names noted here are
// what the tests compare, so each must stay with its own place.
const progdef::Screens kScreens{
    [](Stage&) { return answer("formats"); }, [](Stage&) { return answer("loops"); },
    [](Stage&) { return answer("sub_totals"); }, [](Stage&) { return answer("ranges"); }};

// Starts the program directly on a fresh demo disk, without run_program, so a test can call the
// stage functions one at a time and look at the chain area and the open files between them.
class Voltra3Start : public ::testing::Test {
 protected:
  // The disk has to be in place before start_up, which fails without its files: the test that
  // removes TABLE.KYS depends on that. The clock gets the video first, so that it can follow the
  // message rows from the start.
  Voltra3Start() {
    clock.video = &tm.video;
    testing_support::install_disk(dir.path(), true);
    framework::start_up(p, voltra3_traits());
    p.after_exit = progdef::after_exit;
    calls.clear();
    answers.clear();
  }

  // What the entry stage leaves for VOLTRA3: the program definition on
  // channel 1, its system on channel 2, the stage values.
  void handed_over(const std::string& program, int stage_code, int back_out = 0) {
    // A failed ASSERT leaves only this helper, not the test that called it: the stage values are
    // then not written, though the test goes on.
    ASSERT_EQ(definitions::open_channel(p, 1, program + ".PD"), 0);
    ASSERT_EQ(definitions::open_channel(p, 2, "DEMO.SY"), 0);
    progdef::StageValues v;
    v.stage_code = stage_code;
    v.program = program;
    v.type_code = 4;
    v.type_text = "Report";
    v.system = "DEMO";
    v.back_out = back_out;
    p.chain.stage_values = progdef::format_stage_values(v);
  }

  // Gives each open file as its channel and name, such as "1 CUSTLIST.PD", so that one comparison
  // covers both and also shows that nothing else is open.
  std::vector<std::string> open_files() const {
    std::vector<std::string> out;
    for (const platform::OpenChannel& c : tm.engine.open_channels())
      out.push_back(std::to_string(c.channel) + " " + c.filename);
    return out;
  }

  // Runs the stage to its end; the program it hands over to.
  std::string run(Stage& s) {
    // Only ProgramEnd is caught, so the exception for an exhausted screen script goes through and
    // fails the test. A plain return gives "<returned>", which matches none of the stage programs
    // expected.
    try {
      progdef::run_stage(s, kScreens);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.kind, ProgramEnd::Kind::Replace);
      return end.next;
    }
    return "<returned>";
  }

  // A message may be gone by the time the test looks, so the clock is asked as well as the two
  // rows as they stand now. The bar between the rows keeps a text from matching across the end of
  // one and the start of the next.
  bool message_shown(const std::string& text) const {
    return clock.saw(text) || (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
  }

  // The order of these members matters: keyboard wraps the one in tm, machine is built from tm,
  // keyboard and clock, and p from machine. Each is destroyed before what it was built from.
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  testing_support::MessageRowClock clock;
  testing_support::LateKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
};

TEST_F(Voltra3Start, StageValuesTravelInTheirOrder) {
  progdef::StageValues v;
  v.stage_code = 13;
  v.program = "CUSTLIST";
  v.program_description = "Customer list";
  v.type_code = 4;
  v.type_text = "Report";
  v.system = "DEMO";
  v.system_description = "Demo Sales and Stock";
  v.escape = 1;
  v.back_out = 0;
  // Nine strings whose meaning is their position alone. Escape is 1 and back_out 0 so that the two
  // flags at the end cannot change places unnoticed.
  const std::vector<std::string> values = progdef::format_stage_values(v);
  EXPECT_EQ(values, (std::vector<std::string>{"13", "CUSTLIST", "Customer list", "4", "Report", "DEMO",
                                              "Demo Sales and Stock", "1", "0"}));
  const progdef::StageValues back = progdef::parse_stage_values(values);
  EXPECT_EQ(back.stage_code, 13);
  EXPECT_EQ(back.system_description, "Demo Sales and Stock");
  EXPECT_EQ(back.escape, 1);
  // An empty list is accepted and reads as stage code 0, not as an error.
  EXPECT_EQ(progdef::parse_stage_values({}).stage_code, 0);
}

TEST_F(Voltra3Start, ShellStartTakesTheValuesFromTheProgramHeader) {
  // The name is given in small letters and comes back in capitals; the empty stage argument
  // becomes stage code 4, the report formats screen.
  ASSERT_TRUE(progdef::start_from_shell(p, "custlist", "")) << tm.row(24);
  EXPECT_EQ(p.chain.stage_values, (std::vector<std::string>{"4", "CUSTLIST", "Customer list", "4", "Report",
                                                            "DEMO", "Demo Sales and Stock", "0", "0"}));
  EXPECT_EQ(open_files(), (std::vector<std::string>{"1 CUSTLIST.PD", "2 DEMO.SY"}));

  // A second start on the same program replaces the values of the first. The stage comes from the
  // argument, 13, while the type comes from the header of INVPOST.
  ASSERT_TRUE(progdef::start_from_shell(p, "INVPOST", "13"));
  const progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
  EXPECT_EQ(v.stage_code, 13);
  EXPECT_EQ(v.type_code, 3);
  EXPECT_EQ(v.type_text, "Posting");
}

TEST_F(Voltra3Start, ShellStartRefusals) {
  p.keyed.file_name = "SHORT.PD";
  p.keyed.key_length = 60;
  p.keyed.duplicate_flag = "U";
  ASSERT_EQ(definitions::keyed_request(p, "OC", 5), 0);
  p.keyed.file_name = "EMPTY.PD";
  p.keyed.key_length = 110;
  ASSERT_EQ(definitions::keyed_request(p, "OC", 6), 0);
  p.keyed.file_name = "NOSYS.PD";
  ASSERT_EQ(definitions::keyed_request(p, "OC", 7), 0);
  // A header entry that names a system with no definition on the disk. The name follows "A", the
  // type byte and 36 NULs, so it begins at offset 38. EMPTY.PD is given no such entry, which makes
  // its refusal a different one.
  ASSERT_EQ(definitions::keyed_request(p, "SA", 7, "A"s + '\4' + std::string(36, '\0') + "NOSYS", 1), 0);
  definitions::keyed_request(p, "SA", 5, "A"s + '\4', 1);
  struct Case {
    const char* program;
    const char* stage;
    const char* message;
  } cases[] = {
      {"../X", "", "The program name must be 1 to 8 characters, A to Z and 0 to 9"},
      {"TOOLONGNAME", "", "The program name must be 1 to 8 characters, A to Z and 0 to 9"},
      {"NOSUCH", "", "Program definition NOSUCH.PD not found"},
      {"CUSTLIST", "x", "The stage code must be a number 0 to 255"},
      {"CUSTLIST", "256", "The stage code must be a number 0 to 255"},
      {"SHORT", "", "Program definition SHORT.PD has keys shorter than 95 bytes"},
      {"EMPTY", "", "Program definition EMPTY.PD has no header entry"},
      {"NOSYS", "", "System definition NOSYS.SY not found"},
  };
  for (const Case& c : cases) {
    // Emptied before each case, so that the check at the end of the loop shows this refusal left
    // nothing for a later stage to take as handed over.
    p.chain.stage_values.clear();
    EXPECT_FALSE(progdef::start_from_shell(p, c.program, c.stage)) << c.program;
    EXPECT_TRUE(message_shown(c.message)) << c.program << "\n" << tm.dump();
    EXPECT_TRUE(p.chain.stage_values.empty());
  }
}

TEST_F(Voltra3Start, ChainAreaWinsOverTheCommandLine) {
  handed_over("CUSTLIST", 14);
  const std::vector<std::string> before = p.chain.stage_values;
  // The arguments would give INVPOST at stage 4. The values must stay as they were, CUSTLIST at
  // 14, and the call still succeeds.
  EXPECT_TRUE(progdef::take_stage_values(p, {"INVPOST", "4"}));
  EXPECT_EQ(p.chain.stage_values, before);

  // With the chain area empty the arguments count: none at all is refused with the usage, and a
  // program and stage are taken.
  p.chain.stage_values.clear();
  EXPECT_FALSE(progdef::take_stage_values(p, {}));
  EXPECT_TRUE(message_shown("Name the program definition: VOLTRA3 PROGRAM [STAGE]"));
  EXPECT_TRUE(progdef::take_stage_values(p, {"INVPOST", "4"}));
  EXPECT_EQ(progdef::parse_stage_values(p.chain.stage_values).program, "INVPOST");
}

// The command line of a start from the shell, checked before the screen is
// taken: PROGRAM [STAGE], unless a stage program handed values over.
TEST(Voltra3CommandLine, UsageErrors) {
  const std::string usage = "VOLTRA3 PROGRAM [STAGE]";
  const struct {
    std::vector<std::string> arguments;
    bool handed_over;
    std::string error;
  } cases[] = {
      {{}, false, "Name the program definition: " + usage},
      {{"CUSTLIST", "4", "X"}, false, "Too many arguments: " + usage},
      {{"../X"}, false, "The program name must be 1 to 8 characters, A to Z and 0 to 9"},
      {{"TOOLONGNAME"}, false, "The program name must be 1 to 8 characters, A to Z and 0 to 9"},
      {{"CUSTLIST", "x"}, false, "The stage code must be a number 0 to 255"},
      {{"CUSTLIST", "256"}, false, "The stage code must be a number 0 to 255"},
      {{"CUSTLIST"}, false, ""},
      {{"custlist", "255"}, false, ""},
      {{"NOSUCH", "0"}, false, ""},  // whether it is on the disk is the screen's to say
      {{}, true, ""},
      {{"../X", "x", "y"}, true, ""},
  };
  // The last two cases show that values handed over switch the checks off altogether, even for
  // arguments that would each be refused. The limits tried are 255, which passes, and 256, which
  // does not.
  for (const auto& c : cases)
    EXPECT_EQ(progdef::shell_start_usage_error(c.arguments, c.handed_over), c.error)
        << testing::PrintToString(c.arguments) << " handed over " << c.handed_over;
}

// A start from the shell that is refused on the screen ends, after the fatal
// stop, to the operating system with the failure status.
TEST_F(Voltra3Start, RefusedShellStartEndsWithTheFailureStatus) {
  // run_program makes its own program from these traits and this chain area, so the fixture's p
  // plays no part. The chain area is empty, which is why the argument NOSUCH is used.
  platform::ChainArea chain;
  framework::ProgramTraits traits = voltra3_traits();
  traits.after_exit = nullptr;  // VOLTRA3's body sets its own
  traits.body = [](framework::Program& q) { progdef::run_voltra3(q, {"NOSUCH"}); };
  keyboard.later = "E{Enter}";
  const ProgramEnd end = framework::run_program(machine, traits, chain);
  EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
  EXPECT_EQ(end.status, framework::kFailureStatus);
  EXPECT_TRUE(message_shown("Program definition NOSUCH.PD not found"));
}

TEST_F(Voltra3Start, LoadsTheDatabasesTheirKindsAndThePrimaryKeyPaths) {
  handed_over("INVPOST", 4);
  Stage s(p);
  progdef::load_stage(s);
  // Databases are numbered from 1 and the first is the primary one. INVOICE is a relative file and
  // has no key paths, so the first path is empty.
  EXPECT_EQ(s.databases[1], "INVOICE");
  EXPECT_EQ(s.databases[3], "CUSTOMER");
  EXPECT_EQ(s.database_kinds[2], 1);  // PRODUCT
  EXPECT_EQ(s.primary_kind, 3);       // INVOICE, a relative file
  EXPECT_EQ(s.key_paths[1], "");

  handed_over("CUSTLIST", 4);
  // handed_over does not set the escape value, so the strings are parsed, changed and formatted
  // again. load_stage has to carry the 1 over into the editor's flag, checked last.
  progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
  v.escape = 1;  // the last stage's escape indication
  p.chain.stage_values = progdef::format_stage_values(v);
  Stage list(p);
  progdef::load_stage(list);
  EXPECT_EQ(list.primary_kind, 1);
  EXPECT_EQ(list.key_paths[1], "Customer number");
  EXPECT_EQ(list.key_paths[3], "Post code and number");
  EXPECT_EQ(list.key_paths[4], "");
  EXPECT_TRUE(p.editor.escaped);
}

TEST_F(Voltra3Start, DatabaseMissingFromTheSystemEndsInTheFailureExit) {
  handed_over("CUSTLIST", 4);
  // Written through channel 1, so the entry goes into CUSTLIST.PD itself. It names a database that
  // DEMO.SY does not have, and load_stage stops on it.
  ASSERT_EQ(definitions::keyed_request(p, "SA", 1, "B"s + '\2' + '\0' + "NOSUCH", 1), 0);
  Stage s(p);
  try {
    progdef::load_stage(s);
    FAIL() << "the stage went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::Replace);
    EXPECT_EQ(end.next, "VOLTRA");
  }
  EXPECT_TRUE(message_shown("Unable to find database NOSUCH on system definition"));
  // The code handed over was 4. The failure exit sets it to 0, closes both files and empties the
  // channel list, so VOLTRA begins with nothing open.
  EXPECT_EQ(p.chain.stage_values.at(0), "0");
  EXPECT_TRUE(open_files().empty());
  EXPECT_TRUE(p.chain.channels.empty());
}

TEST_F(Voltra3Start, StageCodeSelectsTheFirstScreen) {
  struct Case {
    int code;
    const char* first;
  } cases[] = {{4, "formats"}, {13, "loops"}, {14, "sub_totals"},
               {0, "ranges"},  {6, "ranges"}, {99, "ranges"}};
  // Codes 4, 13 and 14 have a screen of their own; the others tried, 0, 6 and 99, fall through to
  // the ranges. A single Back from whichever screen comes first ends the run in VOLTRA2 with stage
  // code 11 and back_out 1.
  for (const Case& c : cases) {
    handed_over("CUSTLIST", c.code);
    Stage s(p);
    progdef::load_stage(s);
    calls.clear();
    answers = {Leave::Back};
    EXPECT_EQ(run(s), "VOLTRA2") << c.code;
    EXPECT_EQ(calls, std::vector<std::string>{c.first}) << c.code;
    const progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
    EXPECT_EQ(v.stage_code, 11);
    EXPECT_EQ(v.back_out, 1);
  }
}

TEST_F(Voltra3Start, ScreensFollowInOrderAndTheRangesHandOverToTheFirstStage) {
  handed_over("CUSTLIST", 4);
  Stage s(p);
  progdef::load_stage(s);
  // Previous is the reply of the loops screen, so formats is entered a second time. The four
  // Forwards after it pass formats, loops, sub-totals and ranges, and the last one leaves for
  // VOLTRA1.
  answers = {Leave::Forward, Leave::Previous, Leave::Forward, Leave::Forward, Leave::Forward, Leave::Forward};
  // Set after load_stage, which works on this flag itself. The handover must turn it into the
  // escape value 1.
  p.editor.escaped = true;
  EXPECT_EQ(run(s), "VOLTRA1");
  EXPECT_EQ(calls,
            (std::vector<std::string>{"formats", "loops", "formats", "loops", "sub_totals", "ranges"}));
  const progdef::StageValues v = progdef::parse_stage_values(p.chain.stage_values);
  EXPECT_EQ(v.stage_code, 6);
  EXPECT_EQ(v.back_out, 0);
  EXPECT_EQ(v.escape, 1);
  EXPECT_EQ(v.program, "CUSTLIST");
  // Channels 1 and 2 stay open for the next stage.
  EXPECT_EQ(open_files(), (std::vector<std::string>{"1 CUSTLIST.PD", "2 DEMO.SY"}));
  // Leaving the files open is not enough: the chain area must also list both channels and have its
  // indicator set for the next program to carry on with them.
  ASSERT_EQ(p.chain.channels.size(), 2u);
  EXPECT_EQ(p.chain.chain_indicator, 1);
}

TEST_F(Voltra3Start, BackOutSetPassesTheLastScreenBackToTheSecondStage) {
  handed_over("CUSTLIST", 14, 1);
  Stage s(p);
  progdef::load_stage(s);
  // The ranges screen answers Forward here too, but with back_out handed over as 1 the stage goes
  // to VOLTRA2 with code 11, not to VOLTRA1 with code 6.
  answers = {Leave::Forward, Leave::Forward};
  EXPECT_EQ(run(s), "VOLTRA2");
  EXPECT_EQ(calls, (std::vector<std::string>{"sub_totals", "ranges"}));
  EXPECT_EQ(p.chain.stage_values.at(0), "11");
}

TEST_F(Voltra3Start, KeyedFailureEndsInTheEntryStageWithStageCodeZero) {
  // Nothing open on channel 1: the first request fails, the keyed-file error
  // display and the fatal stop follow, and the exit path goes to VOLTRA.
  platform::ChainArea chain;
  // The indicator and the values make this look like a handover, but no channels are listed, so
  // the first keyed request finds its channel closed.
  chain.chain_indicator = 1;
  chain.stage_values = {"4", "CUSTLIST", "Customer list", "4", "Report", "DEMO", "", "0", "0"};
  framework::ProgramTraits traits = voltra3_traits();
  traits.after_exit = nullptr;  // VOLTRA3's body sets its own
  traits.body = [](framework::Program& q) { progdef::run_voltra3(q, {"CUSTLIST"}); };
  keyboard.later = "E{Enter}";
  const ProgramEnd end = framework::run_program(machine, traits, chain);
  EXPECT_EQ(end.kind, ProgramEnd::Kind::Replace);
  EXPECT_EQ(end.next, "VOLTRA");
  EXPECT_TRUE(message_shown("ISAM ERROR - File not open"));
  // Read from the caller's chain area once the run has ended. Only the stage code is reset; the
  // program name stays, so the entry stage still has it.
  EXPECT_EQ(chain.stage_values.at(0), "0");
  EXPECT_EQ(chain.stage_values.at(1), "CUSTLIST");
  EXPECT_TRUE(chain.channels.empty());
}

TEST_F(Voltra3Start, FailedStartUpEndsToTheOperatingSystem) {
  // Before VOLTRA3's own start there is no stage to go back to.
  std::filesystem::remove("TABLE.KYS");
  // The fixture started p before the table was removed, so only the run below meets the failure.
  // Its body, which would set after_exit, is not reached, and with none in the traits the end is
  // ToSystem and not a move to VOLTRA.
  platform::ChainArea chain;
  framework::ProgramTraits traits = voltra3_traits();
  traits.after_exit = nullptr;
  traits.body = [](framework::Program& q) { progdef::run_voltra3(q, {"CUSTLIST"}); };
  keyboard.later = "{Enter}";
  const ProgramEnd end = framework::run_program(machine, traits, chain);
  EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
  EXPECT_EQ(end.status, framework::kFailureStatus);
}

TEST_F(Voltra3Start, StageProgramThatCannotStartIsNamedAndTheRunEnds) {
  p.chain.stage_values = {"6", "CUSTLIST"};
  // The name of the program that did not start, with the errno of the attempt; ENOENT gives the
  // "No such file or directory" in the message. after_exit must then end the run, not hand over
  // once more.
  p.failed_start = {"VOLTRA1", ENOENT};
  try {
    progdef::after_exit(p);
    FAIL() << "after_exit returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::ToSystem);
    EXPECT_EQ(end.status, framework::kFailureStatus);
  }
  EXPECT_TRUE(message_shown("VOLTRA1 cannot be started: No such file or directory"));
  EXPECT_TRUE(message_shown("Stage code 6 could not be handed over"));
}

TEST_F(Voltra3Start, ProgramLinesShowTheHandedOverValues) {
  handed_over("CUSTLIST", 4);
  Stage s(p);
  // load_stage is left out, so the values are parsed by hand, and the two descriptions, which
  // handed_over does not set, are filled in here.
  s.values = progdef::parse_stage_values(p.chain.stage_values);
  s.values.program_description = "Customer list";
  s.values.system_description = "Demo Sales and Stock";
  // Screen columns count from 1 and substr from 0: labels at column 2 are found at 1, and values
  // at column 13 at 12.
  progdef::show_program_lines(s, 2, 13);
  EXPECT_EQ(tm.row(5).substr(1, 9), "Program :");
  EXPECT_EQ(tm.row(6).substr(1, 9), "Type    :");
  EXPECT_EQ(tm.row(7).substr(1, 9), "System  :");
  EXPECT_EQ(tm.row(5).substr(12, 22), "CUSTLIST Customer list");
  EXPECT_EQ(tm.row(6).substr(12, 6), "Report");
  EXPECT_EQ(tm.row(7).substr(12, 25), "DEMO Demo Sales and Stock");
}

}  // namespace
