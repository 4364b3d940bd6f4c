// Two programs on one program definition: while one defines it (the entry
// stage from its name on, or VOLTRA3), a second entry stage or VOLTRA3 is
// refused with "Program definition is being edited in another program" and
// stores nothing; once the first is done with it, the definition is free.
// Each program has a machine of its own (screen, keys, keyed-file engine) on
// the one disk.
#include <memory>

#include "progdef/entry_stage.h"
#include "programs/voltra.h"
#include "tests/scenario/progdef/progdef_fixture.h"

namespace progdef_test {
namespace {

constexpr const char* kLocked = "Program definition is being edited in another program";

// A second program of the family on the same disk.
struct OtherProgram {
  OtherProgram() {
    keyboard.note = clock.note = [this] { message_rows.push_back(tm.row(24) + "|" + tm.row(25)); };
  }
  void then(const std::string& keys) { keyboard.add({}, keys); }
  void then(std::function<void()> action, const std::string& keys) { keyboard.add(std::move(action), keys); }
  bool message_shown(const std::string& text) const {
    for (const std::string& rows : message_rows)
      if (rows.find(text) != std::string::npos) return true;
    return (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
  }

  testing_support::TestMachine tm;
  NotingClock clock;
  StagedKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  std::vector<std::string> message_rows;
};

// How a start of VOLTRA3 or a run of the entry stage ended: the stage
// program it replaced itself with, or the key script running out.
struct Ended {
  std::string next;
  bool script_out = false;
};

class DefinitionLock : public ProgdefFixture {
 protected:
  DefinitionLock() { make_keyed_file(std::string(kProgram) + ".PD", 110, pd_keys); }

  // VOLTRA3 on RPT1 as the shell starts it, up to its first screen.
  static Ended start_voltra3(framework::Program& q, progdef::Stage& stage, const std::string& code = "13") {
    Ended e;
    framework::start_up(q, programs::voltra3_traits());
    EXPECT_TRUE(progdef::start_from_shell(q, kProgram, code));
    try {
      progdef::load_stage(stage);
    } catch (const framework::ProgramEnd& end) {
      e.next = end.next;
    }
    return e;
  }
  // The entry stage as the family starts it, with `values` in the chain area.
  static Ended run_entry_stage(framework::Program& q, const std::vector<std::string>& values = {}) {
    framework::start_up(q, programs::voltra_traits());
    q.after_exit = progdef::entry_stage_after_exit;
    q.chain.chain_indicator = 1;
    q.chain.stage_values = values;
    Ended e;
    try {
      progdef::run_entry_stage(q);
    } catch (const framework::ProgramEnd& end) {
      e.next = end.next;
    } catch (const testing_support::ScriptExhausted&) {
      e.script_out = true;
    }
    return e;
  }
  std::vector<std::string> stored_keys() {
    std::vector<std::string> all;
    for (const char* prefix : {"A", "B", "C", "G", "I", "J", "K", "L"})
      for (const std::string& k : entries(prefix)) all.push_back(k);
    return all;
  }
};

TEST_F(DefinitionLock, ASecondVoltra3IsRefusedUntilTheFirstIsDone) {
  auto first = std::make_unique<progdef::Stage>(p);
  ASSERT_EQ(start_voltra3(p, *first).next, "") << tm.dump();
  const std::vector<std::string> before = stored_keys();

  {
    OtherProgram second;
    progdef::Stage stage(second.p);
    const Ended e = start_voltra3(second.p, stage);
    EXPECT_EQ(e.next, "VOLTRA") << "the failure exit, before any screen";
    EXPECT_TRUE(second.message_shown(kLocked)) << second.tm.dump();
  }
  EXPECT_EQ(stored_keys(), before);

  first.reset();  // the first VOLTRA3 is done with the definition
  OtherProgram third;
  progdef::Stage stage(third.p);
  EXPECT_EQ(start_voltra3(third.p, stage).next, "") << third.tm.dump();
  EXPECT_FALSE(third.message_shown(kLocked));
}

// The entry stage names a program held by VOLTRA3: refused at the name,
// which is asked again; another program is taken. Handed back to (stage
// code 11) with the held program, it starts afresh with the refusal.
TEST_F(DefinitionLock, TheEntryStageIsRefusedAProgramThatVoltra3Defines) {
  ASSERT_EQ(start_voltra3(p, s).next, "") << tm.dump();

  OtherProgram entry;
  entry.then("RPT1{Enter}");
  entry.then(
      [&] {
        EXPECT_TRUE(entry.message_shown(kLocked)) << entry.tm.dump();
        EXPECT_EQ(entry.tm.video.cursor_row, 6) << "the program name again";
        EXPECT_EQ(entry.tm.row(7).find("Customer report program"), std::string::npos) << "nothing loaded";
      },
      "NEWRPT{Enter}");
  entry.then(
      [&] {
        EXPECT_TRUE(entry.message_shown("Program does not exist")) << entry.tm.dump();
        EXPECT_EQ(entry.tm.video.cursor_row, 7) << "on to the description";
      },
      "");
  EXPECT_TRUE(run_entry_stage(entry.p).script_out);

  progdef::StageValues back = progdef::parse_stage_values(p.chain.stage_values);
  back.stage_code = progdef::kLeaveBack;
  OtherProgram handed;
  handed.then(
      [&] {
        EXPECT_TRUE(handed.message_shown(kLocked)) << handed.tm.dump();
        EXPECT_EQ(handed.tm.video.cursor_row, 6) << "afresh at the program name";
      },
      "");
  EXPECT_TRUE(run_entry_stage(handed.p, progdef::format_stage_values(back)).script_out);
}

// The entry stage holds RPT1 from its name on: VOLTRA3 started on it then
// is refused. Back at the name, the entry stage has let it go.
TEST_F(DefinitionLock, Voltra3IsRefusedAProgramTheEntryStageHoldsFromItsName) {
  OtherProgram entry;
  entry.then("RPT1{Enter}");
  entry.then(
      [&] {
        EXPECT_NE(entry.tm.row(7).find("Customer report program"), std::string::npos) << entry.tm.dump();
        OtherProgram voltra3;
        progdef::Stage stage(voltra3.p);
        EXPECT_EQ(start_voltra3(voltra3.p, stage).next, "VOLTRA");
        EXPECT_TRUE(voltra3.message_shown(kLocked)) << voltra3.tm.dump();
      },
      "{Esc}");
  entry.then(
      [&] {
        EXPECT_EQ(entry.tm.video.cursor_row, 6) << "back at the program name";
        OtherProgram voltra3;
        progdef::Stage stage(voltra3.p);
        EXPECT_EQ(start_voltra3(voltra3.p, stage).next, "") << voltra3.tm.dump();
      },
      "");
  EXPECT_TRUE(run_entry_stage(entry.p).script_out);
}

}  // namespace
}  // namespace progdef_test
