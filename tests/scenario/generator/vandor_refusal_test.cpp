// VANDOR's driver back at the program prompt: what refused an entry or a
// batch stands on the screen while the prompt waits, a batch whose next
// module cannot be loaded stops there (its progress file kept until the next
// request or the way out), and every generation fault of a generation goes
// into the one generation error file, in the order found.
#include <sstream>

#include "definitions/keyed_channels.h"
#include "framework/keyed_request.h"
#include "tests/scenario/generator/vandor_fixture.h"

namespace {

using vandor_test::VandorFixture;
using Ending = VandorFixture::Ending;

constexpr const char* kNotFound = "Program definition not found on development data disk";
constexpr const char* kNoHeader = "Header record on program definition not found";
constexpr const char* kFatal = "FATAL ERROR IN GENERATION CYCLE ";

class VandorRefusal : public VandorFixture {
 protected:
  void SetUp() override {
    make_system("DEMO", "Demo system");
    make_program("PROG1", 1, "DEMO");
    make_program("MODA", 1, "DEMO");
  }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// Each refusal is on the message rows while the prompt waits out the
// 4-second rule before its help lines; a keyed-file fault on the way keeps
// its reverse line on row 22 while the prompt waits for a key.
TEST_F(VandorRefusal, EveryRefusalStandsWhileThePromptWaits) {
  make_keyed_file("NOHEAD.PD", {"Bxx"});
  make_program("NOSYS", 1, "GONE");
  make_program("BADSYS", 1, "BAD");
  make_keyed_file("BAD.SY", {"Zzz"});
  write("BROKEN.PD", "not a keyed file\r\n");
  write("TWICE.BMF", "MODA,,,\r\nPROG1,,,\r\nMODA,,,\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"MISSING", kNotFound},
      {"NOHEAD", kNoHeader},
      {"NOSYS", "System definition not found on development data disk"},
      {"BADSYS", "Header record on system definition not found"},
      {"A.B", kNotFound},
      {"BROKEN", kNoHeader},
      {"TWICE", "Batch mode file names module MODA twice"},
  };
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(run(std::string(name) + "{Enter}").kind, Ending::ScriptOut) << name;
    const std::string rows = rows_at_last_wait();
    EXPECT_NE(rows.find(text), std::string::npos) << name << "\n" << rows;
    EXPECT_NE(row(24).find("Enter a defined program name or Batch Mode File(.BMF) name"), std::string::npos)
        << name;
  }
  // The fault of BROKEN is still on row 22 while the prompt waits.
  EXPECT_EQ(run("BROKEN{Enter}").kind, Ending::ScriptOut);
  EXPECT_EQ(row(22).substr(0, std::string(kFatal).size()), kFatal);
  EXPECT_EQ(row(22).substr(32), "ISAM ERROR - File specified is not a Varnok inde");  // cut at column 80
}

// A progress file that cannot be read is reported after the error-file
// review of a start from the operating system, not under it.
TEST_F(VandorRefusal, UnreadableProgressFileIsReportedAfterTheReview) {
  write("bmf.$$$", "\"SALES\"\r\n");
  EXPECT_EQ(run("", 0).kind, Ending::ScriptOut);
  EXPECT_EQ(reviews, 1);
  EXPECT_NE(rows_at_last_wait().find("Batch progress file bmf.$$$ cannot be read"), std::string::npos)
      << rows_at_last_wait();
  EXPECT_FALSE(exists("bmf.$$$"));
}

// The batch SALES resumed after MODA, with a second module that cannot be
// loaded, in each of the ways a definition can fail to load.
TEST_F(VandorRefusal, ModuleThatCannotBeLoadedStopsTheBatchAtThePrompt) {
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  const std::string progress = "\"SALES\",\"MODA\"\r\n";
  struct Case {
    const char* name;
    std::function<void()> make_modb;
    const char* text;
  };
  const Case cases[] = {
      {"no definition", [] {}, kNotFound},
      {"no header", [this] { make_keyed_file("MODB.PD", {"Bxx"}); }, kNoHeader},
      {"damaged definition", [this] { write("MODB.PD", "not a keyed file\r\n"); }, kNoHeader},
      {"missing system", [this] { make_program("MODB", 1, "GONE"); },
       "System definition not found on development data disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("MODB.PD");
    std::filesystem::remove("MODB.GEN");
    c.make_modb();
    write("bmf.$$$", progress);
    // A new session resumes, stops and waits at the prompt; so does the next.
    for (int session = 1; session <= 2; ++session) {
      ASSERT_EQ(run("").kind, Ending::ScriptOut) << session;
      EXPECT_NE(rows_at_last_wait().find(c.text), std::string::npos) << rows_at_last_wait();
      EXPECT_EQ(bytes("bmf.$$$"), progress);
    }
    // A generation error file only for the keyed-file fault, written once.
    const bool keyed = std::string(c.name) == "damaged definition";
    EXPECT_EQ(
        bytes("MODB.GEN"),
        keyed ? "ISAM ERROR - File specified is not a Varnok index file IN PROGRAM VANDOR\r\n" : "<missing>");
    // The way out to the main menu ends the batch.
    EXPECT_EQ(run("{Wait 5}{Esc}").kind, Ending::ToSystem);
    EXPECT_FALSE(exists("bmf.$$$"));
  }
}

// After the stop: the review does not resume the batch again in the same
// run, and the next request ends it even when that request is refused.
TEST_F(VandorRefusal, StoppedBatchLastsUntilTheNextRequest) {
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
  ASSERT_EQ(run("{Wait 5}{Alt+J}").kind, Ending::ScriptOut);
  EXPECT_EQ(reviews, 1);
  EXPECT_EQ(tm.sound.beeps, 1);  // the one refusal, not a second resumption
  EXPECT_TRUE(exists("bmf.$$$"));
  ASSERT_EQ(run("").kind, Ending::ScriptOut);  // stopped again
  ASSERT_EQ(run("{Wait 5}MISSING{Enter}").kind, Ending::ScriptOut);
  EXPECT_NE(rows_at_last_wait().find(kNotFound), std::string::npos);
  EXPECT_FALSE(exists("bmf.$$$"));
}

// Two faulty menus: both faults in the one MENUX.GEN, in the order found, the
// file made anew at the generation's first fault (its old text gone).
TEST_F(VandorRefusal, EveryFaultOfAGenerationInOneErrorFile) {
  steps.write_menu = generator::default_steps().write_menu;
  using vandor_test::nul_padded;
  const std::string menu0 = nul_padded("MENU0", 10), menu1 = nul_padded("MENU1", 10);
  make_program("MENUX", 5, "DEMO",
               {"D" + menu0 + nul_padded("Main menu", 50), "D" + menu1 + nul_padded("Orders", 50),
                "E" + menu1 + '\x01' + nul_padded("PROG1", 10) + std::string(2, '\0') +
                    nul_padded("Say \"hello\"", 50)});
  write("MENUX.GEN", "an old fault\r\n");
  EXPECT_EQ(run("MENUX{Enter}{Alt+J}{Enter}").kind, Ending::Restart);
  const std::vector<std::string> lines = lines_of(bytes("MENUX.GEN"));
  ASSERT_EQ(lines.size(), 2u) << bytes("MENUX.GEN");
  EXPECT_TRUE(lines[0].starts_with("MENU0 ")) << lines[0];  // no items
  EXPECT_TRUE(lines[1].starts_with("MENU1 ")) << lines[1];  // a double quote in an item text
  EXPECT_FALSE(exists("MENUX.PRG"));
}

// A keyed-file fault the driver reports between two faults of the menu
// writer goes into the same file, in its place; each new request makes its
// own file anew.
TEST_F(VandorRefusal, KeyedAndMenuFaultsShareTheFile) {
  steps.write_menu = [](framework::Program& p, const generator::Generation& g) {
    g.report_fault("first fault");
    definitions::engine_failure(p, framework::kKeyedFailure);
    g.report_fault("second fault");
    generator::MenuResult r;
    r.faults = {"first fault", "second fault"};
    return r;
  };
  make_program("MENUX", 5, "DEMO");
  EXPECT_EQ(run("MENUX{Enter}{Alt+J}{Enter}").kind, Ending::Restart);
  const std::vector<std::string> lines = lines_of(bytes("MENUX.GEN"));
  ASSERT_EQ(lines.size(), 3u) << bytes("MENUX.GEN");
  EXPECT_EQ(lines[0], "first fault\r");
  EXPECT_TRUE(lines[1].starts_with("ISAM ERROR - ")) << lines[1];
  EXPECT_EQ(lines[2], "second fault\r");
  // One request after another in one run: the second makes the file anew.
  write("BROKEN.PD", "not a keyed file\r\n");
  EXPECT_EQ(run("BROKEN{Enter}{Wait 5}BROKEN{Enter}").kind, Ending::ScriptOut);
  EXPECT_EQ(bytes("BROKEN.GEN"),
            "ISAM ERROR - File specified is not a Varnok index file IN PROGRAM VANDOR\r\n");
}

// A menu program whose definition is damaged between the questions and the
// generation: the fault is reported into MENUX.GEN and no menu is written
// from the file that could not be opened.
TEST_F(VandorRefusal, DefinitionThatCannotBeOpenedForTheMenusIsAFault) {
  make_program("MENUX", 5, "DEMO");
  testing_support::StagedKeyboard staged(tm.keyboard);
  platform::Machine m{tm.video, staged, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p(m);
  framework::start_up(p, programs::vandor_traits());
  p.chain.chain_indicator = 1;
  staged.add({}, "MENUX{Enter}{Alt+J}");
  staged.add([this] { write("MENUX.PD", "not a keyed file\r\n"); }, "{Enter}");  // at "Proceed"
  EXPECT_THROW(generator::run_vandor(p, steps), framework::ProgramEnd);
  EXPECT_EQ(bytes("MENUX.GEN"),
            "ISAM ERROR - File specified is not a Varnok index file IN PROGRAM VANDOR\r\n");
  EXPECT_TRUE(menus.empty());
  EXPECT_FALSE(exists("MENUX.PRG"));
}

// A program of the build back end hands a single program back with one
// hand-off value saying what came of it: it stands at the first prompt.
TEST_F(VandorRefusal, WhatTheBackEndHandsBackStandsAtThePrompt) {
  chain.handoff_values = {"SALESMNU built: ./SALESMNU"};
  EXPECT_EQ(run("").kind, Ending::ScriptOut);
  EXPECT_NE(rows_at_last_wait().find("SALESMNU built: ./SALESMNU"), std::string::npos) << rows_at_last_wait();
  EXPECT_TRUE(chain.handoff_values.empty());
}

}  // namespace
