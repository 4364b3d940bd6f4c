// The entry stage of program definition (VOLTRA, VOLTRA1, VOLTRA2): its
// screen, a new report program stored byte for byte and handed to VOLTRA3
// with its stage values and channels, another type stored without further
// stages, an existing definition updated with its other entries kept, the
// refusals of each question, and the three stage codes VOLTRA3 hands back.
#include <tuple>

#include "progdef/entry_stage.h"
#include "programs/voltra.h"
#include "tests/scenario/progdef/progdef_fixture.h"

namespace progdef_test {
namespace {

// Drives the entry stage with key scripts and checks it from three sides: the screen while it
// waits, the way it ends, and the keyed file it leaves behind. A test calls begin(), queues steps
// with then(), and only then calls run_entry(), which plays the steps in order. A lambda given to
// then() therefore runs in the middle of the stage, on the screen as it stands before that step's
// keys are typed. What the stage hands on is read afterwards from p.chain, and what it stored is
// read through stored(), which goes to the engine directly and not through the program's own
// channels.
class EntryStage : public ProgdefFixture {
 protected:
  // The entry stage started by the family, with `values` in the chain area
  // (none: started from the main menu).
  void begin(const std::vector<std::string>& values = {}) {
    // The chain area is filled after start_up, so the stage finds exactly the values the test gave
    // it.
    framework::start_up(p, programs::voltra_traits());
    p.after_exit = progdef::entry_stage_after_exit;
    p.chain.chain_indicator = 1;
    p.chain.stage_values = values;
  }
  Outcome run_entry() {
    Outcome o;
    // The stage is left through exceptions. ProgramEnd names the program that follows;
    // ScriptExhausted means the stage was still waiting for a key when the steps were used up,
    // which is the expected end for a test that stays on a screen. If the stage simply returns,
    // neither field is set here.
    try {
      progdef::run_entry_stage(p);
    } catch (const framework::ProgramEnd& end) {
      o.next = end.next;
    } catch (const testing_support::ScriptExhausted&) {
      o.script_out = true;
    }
    return o;
  }
  // Every key of keyed file `file`, cut after its last byte that is not NUL,
  // and the file's key length.
  std::vector<std::string> stored(const std::string& file, int* key_length = nullptr) {
    platform::EngineRequest r;
    r.function = platform::kFnOpen;
    r.filename = file;
    r.channel = 40;
    tm.engine.call(r);
    EXPECT_EQ(r.error_code, 0) << file;
    if (key_length != nullptr) *key_length = r.key_length;
    std::vector<std::string> out;
    r.function = platform::kFnFindFirst;
    // One request serves the whole scan: the first call is a find-first, the body then switches
    // the function to find-next, and the loop header issues it. Any error code ends the scan, so
    // an end of file and a failed read both just stop the list.
    for (tm.engine.call(r); r.error_code == 0; tm.engine.call(r)) {
      std::string k = r.key_out.substr(0, static_cast<std::size_t>(r.key_length));
      // For a key made up of NULs alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so
      // the key becomes an empty string.
      k.erase(k.find_last_not_of('\0') + 1);
      out.push_back(k);
      r.function = platform::kFnFindNext;
    }
    r.function = platform::kFnClose;
    tm.engine.call(r);
    return out;
  }
  static std::string cut(std::string k) {
    // The same cut as in stored(), so that an entry padded by the fixture can be compared with one
    // read back.
    k.erase(k.find_last_not_of('\0') + 1);
    return k;
  }
};

TEST_F(EntryStage, ScreenOfTheMainMenuStart) {
  begin();
  then(
      [&] {
        EXPECT_NE(tm.row(3).find("PROGRAM DEFINITION"), std::string::npos) << tm.dump();
        EXPECT_EQ(text_at(6, 12, 12), "Program Name");
        EXPECT_EQ(text_at(7, 12, 11), "Description");
        EXPECT_EQ(text_at(8, 12, 12), "Program Type");
        EXPECT_EQ(text_at(9, 12, 11), "System Name");
        EXPECT_EQ(text_at(12, 12, 10), "DATABASES:");
        // Number 1 stands on row 13 on the left and number 10 on row 17 on the right, so the two
        // checks pin both ends of the database list.
        EXPECT_EQ(text_at(13, 13, 3), " 1.");
        EXPECT_EQ(text_at(17, 41, 3), "10.");
        // Code page 437 line characters: 0xDA is the top left corner, 0xD9 the bottom right one,
        // and 0xC1 a horizontal line with a stem going up, where the divider ends.
        EXPECT_EQ(tm.video.at(5, 10).ch, 0xDA);  // box corners
        EXPECT_EQ(tm.video.at(20, 70).ch, 0xD9);
        EXPECT_EQ(tm.video.at(11, 31).ch, 0xC1);  // the divider meets the rule
        EXPECT_NE(tm.row(24).find("Enter at least 1 character up to a maximum of 8"), std::string::npos);
        EXPECT_EQ(tm.video.cursor_row, 6);
        EXPECT_EQ(tm.video.cursor_col, 35);
      },
      "{F2}");
  // The list of program definitions (none yet): the name is asked again.
  then([&] { EXPECT_EQ(tm.video.cursor_row, 6) << tm.dump(); }, "{Esc}");
  // Esc on the name leaves for the main menu.
  const Outcome o = run_entry();
  // The main menu runs inside the same call, so leaving for it shows up as keys running out at the
  // menu and not as a ProgramEnd.
  EXPECT_TRUE(o.script_out);
  EXPECT_NE(tm.dump().find("G. Program Definition"), std::string::npos) << tm.dump();
}

TEST_F(EntryStage, NewReportProgramIsStoredAndHandedToVoltra3) {
  begin();
  then("NEWRPT{Enter}Sales by customer{Enter}4{Enter}SALES{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(8, 38, 6), "Report");
        EXPECT_EQ(text_at(10, 35, 12), "Sales ledger");
        EXPECT_EQ(tm.video.cursor_row, 13) << "the primary database";
        // The last Enter, on an empty third database, closes the list.
        EXPECT_EQ(tm.video.cursor_col, 18);
      },
      "CUSTOMER{Enter}SALESLOG{Enter}{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(5, 2, 9), "Program :") << tm.dump();
        EXPECT_EQ(text_at(5, 13, 24), "NEWRPT Sales by customer");
        EXPECT_NE(tm.row(9).find("KEY PATHS OF CUSTOMER"), std::string::npos) << tm.dump();
        // Fourteen key paths fit on the screen, one to a row: number 1 on row 10 and number 14 on
        // row 23.
        EXPECT_EQ(text_at(10, 2, 3), " 1.");
        EXPECT_EQ(text_at(23, 2, 3), "14.");
        EXPECT_EQ(tm.video.cursor_row, 10);
      },
      "By customer number{Enter}By name{Enter}{F9}");
  then([&] { EXPECT_NE(tm.row(24).find("Are your entries correct"), std::string::npos) << tm.dump(); }, "");
  then("Y{Enter}");
  const Outcome o = run_entry();
  ASSERT_EQ(o.next, "VOLTRA3") << tm.dump();

  progdef::StageValues v;
  v.stage_code = 4;
  v.program = "NEWRPT";
  v.program_description = "Sales by customer";
  v.type_code = 4;
  v.type_text = "Report";
  v.system = "SALES";
  v.system_description = "Sales ledger";
  // Comparing the formatted values also covers the fields not set above: they must still have
  // their defaults.
  EXPECT_EQ(p.chain.stage_values, progdef::format_stage_values(v));
  EXPECT_EQ(p.chain.chain_indicator, 1);
  ASSERT_EQ(p.chain.channels.size(), 2u);
  EXPECT_EQ(p.chain.channels[0].channel, 1);
  EXPECT_EQ(p.chain.channels[0].filename, "NEWRPT.PD");
  EXPECT_EQ(p.chain.channels[1].channel, 2);
  EXPECT_EQ(p.chain.channels[1].filename, "SALES.SY");

  // The definition is still open on channel 1 for VOLTRA3, so it is closed before stored() opens
  // the file on a channel of its own.
  p.close_all_files();
  int key_length = 0;
  const std::vector<std::string> keys = stored("NEWRPT.PD", &key_length);
  EXPECT_EQ(key_length, 110);
  // Header: type byte at 2, name 3-12, description 13-37, system 39-48.
  std::string header =
      "A" + byte(4) + nul_padded("NEWRPT", 10) + nul_padded("Sales by customer", 25) + byte(0) + "SALES";
  // The entries come back in key order. The "C" entry joins the database names at 10 bytes each,
  // and "G" carries the database name and a two-digit path number. The last name in an entry has
  // no padding here because stored() cuts trailing NULs.
  const std::vector<std::string> expected = {
      header,
      "B" + byte(1) + byte(0) + nul_padded("CUSTOMER", 10) + "RNN",
      "B" + byte(2) + byte(0) + nul_padded("SALESLOG", 10) + "RNN",
      "C" + nul_padded("CUSTOMER", 10) + "SALESLOG",
      "G" + nul_padded("CUSTOMER", 10) + "01By customer number",
      "G" + nul_padded("CUSTOMER", 10) + "02By name",
  };
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(header.substr(12, 25), nul_padded("Sales by customer", 25));  // positions 13-37
  EXPECT_EQ(header.substr(38, 5), "SALES");                               // positions 39-48
}

TEST_F(EntryStage, OtherTypesAreStoredAndGoNoFurther) {
  begin();
  then("MAINT{Enter}Customer upkeep{Enter}1{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(8, 38, 16), "File Maintenance");
        EXPECT_EQ(text_at(19, 12, 47), "The stages of this type are outside this system") << tm.dump();
      },
      "SALES{Enter}SALESLOG{Enter}{Enter}Y{Enter}");
  then(
      [&] {
        // By the time the name is asked again the message may be gone from the screen, so the rows
        // noted at earlier waits are searched; both lines must have been seen at the same wait.
        EXPECT_TRUE(shown_on_rows("Program definition MAINT saved",
                                  "The stages of a File Maintenance program are outside this system"))
            << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 6) << "the name is asked again";
        // An empty description shows that the saved program's values were cleared from the screen.
        EXPECT_EQ(text_at(7, 35, 25), field_text("", 25)) << tm.dump();
      },
      "");
  const Outcome o = run_entry();
  EXPECT_TRUE(o.script_out);
  EXPECT_TRUE(o.next.empty());
  // A sequential primary database has no key paths.
  const std::vector<std::string> expected = {
      "A" + byte(1) + nul_padded("MAINT", 10) + nul_padded("Customer upkeep", 25) + byte(0) + "SALES",
      "B" + byte(1) + byte(0) + nul_padded("SALESLOG", 10) + "UNN",
      "CSALESLOG",
  };
  EXPECT_EQ(stored("MAINT.PD"), expected);
}

// A program of another type whose primary database has key paths: the
// questions ended on the key path page, yet the next program is asked on
// the entry screen with its box and labels, and its questions stay there.
TEST_F(EntryStage, NextProgramAfterTheKeyPathPageIsAskedOnTheEntryScreen) {
  begin();
  then("MAINT{Enter}Customer upkeep{Enter}1{Enter}SALES{Enter}CUSTOMER{Enter}{Enter}");
  then([&] { EXPECT_NE(tm.row(9).find("KEY PATHS OF CUSTOMER"), std::string::npos) << tm.dump(); },
       "By customer number{Enter}{F9}Y{Enter}");
  const auto entry_screen_shown = [&](const char* where) {
    EXPECT_EQ(tm.dump().find("KEY PATHS OF"), std::string::npos) << where << "\n" << tm.dump();
    EXPECT_EQ(text_at(6, 12, 12), "Program Name") << where;
    EXPECT_EQ(text_at(9, 12, 11), "System Name") << where;
    EXPECT_EQ(text_at(12, 12, 10), "DATABASES:") << where;
    EXPECT_EQ(text_at(13, 13, 3), " 1.") << where;
    EXPECT_EQ(tm.video.at(5, 10).ch, 0xDA) << where;
    EXPECT_EQ(tm.video.at(20, 70).ch, 0xD9) << where;
  };
  then(
      [&] {
        EXPECT_TRUE(shown_on_rows("Program definition MAINT saved",
                                  "The stages of a File Maintenance program are outside this system"));
        entry_screen_shown("the next program's name");
        EXPECT_EQ(tm.video.cursor_row, 6);
        EXPECT_EQ(text_at(6, 35, 8), field_text("", 8));
        EXPECT_EQ(text_at(13, 18, 8), field_text("", 8)) << "no database of the last program";
      },
      "INQ{Enter}Customer look-up{Enter}2{Enter}");
  then(
      [&] {
        entry_screen_shown("the next program's system");
        EXPECT_EQ(text_at(6, 35, 3), "INQ");
        EXPECT_EQ(text_at(8, 38, 7), "Inquiry");
        EXPECT_EQ(tm.video.cursor_row, 9);
      },
      "");
  const Outcome o = run_entry();
  EXPECT_TRUE(o.script_out);
  EXPECT_EQ(stored("MAINT.PD").size(), 4u) << "header, database, key path and list";
}

// A database name fills its 10 positions: typed into the field or chosen
// from the list of the system's databases, it is taken, stored whole and
// read back whole. A listed name the field could not take is refused.
TEST_F(EntryStage, DatabaseNamesOfTenCharacters) {
  make_keyed_file("WIDE.SY", 110,
                  {"A" + nul_padded("Wide names", 25), system_database_entry("ACCOUNTS01", "First ledger", 1),
                   system_database_entry("ACCOUNTS02", "Second ledger", 5),
                   system_database_entry("old-log", "Damaged entry", 5)});
  begin();
  then("WIDEINQ{Enter}Ledger look-up{Enter}2{Enter}WIDE{Enter}");
  then([&] { EXPECT_EQ(tm.video.cursor_col, 18) << tm.dump(); }, "ACCOUNTS01{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(13, 18, 10), "ACCOUNTS01") << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 14) << "on to the second database\n" << tm.dump();
      },
      "{F2}");
  then([&] { EXPECT_NE(tm.dump().find("ACCOUNTS02"), std::string::npos) << tm.dump(); }, "{Down}{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(14, 18, 10), "ACCOUNTS02") << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 15) << tm.dump();
      },
      "{F2}{Down}{Down}{Enter}");
  // A name only a damaged system definition holds: refused, asked again.
  then(
      [&] {
        EXPECT_TRUE(message_shown("Database name old-log is not 1 to 10 of A to Z and 0 to 9")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 15) << tm.dump();
      },
      "{Enter}By number{Enter}{F9}Y{Enter}");
  // The next program: the one just saved, read back.
  then("WIDEINQ{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(13, 18, 10), "ACCOUNTS01") << tm.dump();
        EXPECT_EQ(text_at(14, 18, 10), "ACCOUNTS02") << tm.dump();
      },
      "");
  const Outcome o = run_entry();
  EXPECT_TRUE(o.script_out);
  EXPECT_FALSE(message_shown("Database not on system definition")) << tm.dump();
  const std::vector<std::string> expected = {
      "A" + byte(2) + nul_padded("WIDEINQ", 10) + nul_padded("Ledger look-up", 25) + byte(0) + "WIDE",
      "B" + byte(1) + byte(0) + "ACCOUNTS01RNN",
      "B" + byte(2) + byte(0) + "ACCOUNTS02RNN",
      "CACCOUNTS01ACCOUNTS02",
      "G" + std::string("ACCOUNTS01") + "01By number",
  };
  EXPECT_EQ(stored("WIDEINQ.PD"), expected);
}

// An existing definition is read into the screen (chosen from the list of
// ".PD" files); saving replaces its header, databases, key paths and list,
// and keeps its other entries.
TEST_F(EntryStage, ExistingDefinitionIsUpdatedAndKeepsItsOtherEntries) {
  // An "I" entry is none of the kinds that saving rewrites, so it has to come back unchanged. It
  // is added last, which is why pd_keys.back() names it below.
  pd_keys.push_back("I" + nul_padded(kReport, 10) + nul_padded("WIDE", 10) + byte(66) + byte(60));
  make_keyed_file("RPT1.PD", 110, pd_keys);
  begin();
  then("{F2}");
  then([&] { EXPECT_NE(tm.dump().find("RPT1"), std::string::npos) << tm.dump(); }, "{Enter}");
  then(
      [&] {
        EXPECT_EQ(text_at(6, 35, 4), "RPT1") << tm.dump();
        EXPECT_EQ(text_at(7, 35, 23), "Customer report program");
        EXPECT_EQ(text_at(8, 38, 6), "Report");
        EXPECT_EQ(text_at(9, 35, 5), "SALES");
        EXPECT_EQ(text_at(13, 18, 8), "CUSTOMER");
        EXPECT_EQ(text_at(14, 18, 7), "CUSTEXT");
        EXPECT_EQ(text_at(15, 18, 8), "SALESLOG");
      },
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  then([&] { EXPECT_EQ(text_at(11, 7, 7), "By name") << tm.dump(); }, "{Enter}{F9}Y{Enter}");
  const Outcome o = run_entry();
  ASSERT_EQ(o.next, "VOLTRA3") << tm.dump();
  p.close_all_files();
  // The fixture's entries differ from these on purpose of the comparison: its header has no name,
  // its "B" entries have a space as third byte and nothing after the name, and it has no "C"
  // entry. A match therefore proves the entries were written anew and not left over.
  const std::vector<std::string> expected = {
      "A" + byte(4) + nul_padded("RPT1", 10) + nul_padded("Customer report program", 25) + byte(0) + "SALES",
      "B" + byte(1) + byte(0) + nul_padded("CUSTOMER", 10) + "RNN",
      "B" + byte(2) + byte(0) + nul_padded("CUSTEXT", 10) + "RNN",
      "B" + byte(3) + byte(0) + nul_padded("SALESLOG", 10) + "RNN",
      "C" + nul_padded("CUSTOMER", 10) + nul_padded("CUSTEXT", 10) + "SALESLOG",
      "G" + nul_padded("CUSTOMER", 10) + "01By customer number",
      "G" + nul_padded("CUSTOMER", 10) + "02By name",
      cut(pd_keys.back()),
  };
  EXPECT_EQ(stored("RPT1.PD"), expected);
}

// Each refusal shows its message, asks the same question again, and
// nothing is stored.
TEST_F(EntryStage, Refusals) {
  // Each row holds a trace name, the keys and the message. The answers before the last one are
  // valid, so only the last can be refused.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"type 0", "NEWRPT{Enter}X{Enter}0{Enter}", "The program type must be 1 to 6"},
      {"type 7", "NEWRPT{Enter}X{Enter}7{Enter}", "The program type must be 1 to 6"},
      {"no such system", "NEWRPT{Enter}X{Enter}4{Enter}NOSUCH{Enter}", "System definition not found"},
      {"no such database", "NEWRPT{Enter}X{Enter}4{Enter}SALES{Enter}NOSUCH{Enter}",
       "Database not on system definition"},
      {"extension file first", "NEWRPT{Enter}X{Enter}4{Enter}SALES{Enter}CUSTEXT{Enter}",
       "An extension file cannot be the primary database"},
      {"database twice", "NEWRPT{Enter}X{Enter}4{Enter}SALES{Enter}CUSTOMER{Enter}CUSTOMER{Enter}",
       "The same database cannot be used twice"},
  };
  for (const auto& [name, keys, message] : cases) {
    SCOPED_TRACE(name);
    // Messages noted in an earlier case would otherwise satisfy this one; both type cases expect
    // the same text.
    message_rows.clear();
    framework::Program fresh(machine);
    framework::start_up(fresh, programs::voltra_traits());
    fresh.chain.chain_indicator = 1;
    keyboard.add({}, keys);
    try {
      progdef::run_entry_stage(fresh);
      // After a refusal the question is asked again, so running out of keys is the only accepted
      // end.
      ADD_FAILURE() << "the stage returned";
    } catch (const testing_support::ScriptExhausted&) {
    } catch (const framework::ProgramEnd& end) {
      ADD_FAILURE() << "left for " << end.next;
    }
    EXPECT_TRUE(message_shown(message)) << tm.dump();
    EXPECT_FALSE(platform::file_exists("NEWRPT.PD"));
  }
}

TEST_F(EntryStage, ShortKeysAreRefused) {
  // The header entry is 48 bytes long and fits a 95-byte key, so the key length alone is the
  // ground for refusal.
  make_keyed_file("OLD.PD", 95, {header_entry(4)});
  begin();
  then("OLD{Enter}");
  then([&] { EXPECT_EQ(tm.video.cursor_row, 6) << "the name is asked again"; }, "");
  const Outcome o = run_entry();
  EXPECT_TRUE(o.script_out);
  EXPECT_TRUE(message_shown("Program definition OLD.PD has keys shorter than 101 bytes")) << tm.dump();
  // The refused file still holds its single entry.
  EXPECT_EQ(stored("OLD.PD").size(), 1u);
}

// Stage code 6: the definition is complete and the main menu follows with a
// timed message; the stage values are not handed on.
TEST_F(EntryStage, CompleteGoesToTheMainMenu) {
  progdef::StageValues v;
  v.stage_code = 6;
  // This test creates no RPT1.PD, so the name in the message comes from the stage values.
  v.program = "RPT1";
  begin(progdef::format_stage_values(v));
  const Outcome o = run_entry();
  EXPECT_TRUE(o.script_out);
  EXPECT_NE(tm.dump().find("X. End Session"), std::string::npos) << tm.dump();
  EXPECT_TRUE(message_shown("Program definition RPT1 complete")) << tm.dump();
  EXPECT_TRUE(p.chain.stage_values.empty());
}

// Stage code 11: the entry screen again with the program's values; stage
// code 0 (after a failure): the entry screen afresh.
TEST_F(EntryStage, BackAndFailureCodes) {
  make_keyed_file("RPT1.PD", 110, pd_keys);
  begin();
  progdef::StageValues v;
  v.program = "RPT1";
  v.back_out = 1;
  // Both rounds hand over the same program name and differ in the code and the name the program is
  // started under. The blank fields under code 0 thus show that the values were passed over, not
  // that they were absent.
  for (const int code : {11, 0}) {
    SCOPED_TRACE(code);
    v.stage_code = code;
    framework::Program again(machine);
    framework::start_up(again, programs::voltra_traits(code == 11 ? "VOLTRA2" : "VOLTRA"));
    again.chain.chain_indicator = 1;
    again.chain.stage_values = progdef::format_stage_values(v);
    int row = 0;
    std::string name, description, database;
    // The screen is copied at the first wait and compared after the run. With no keys to type, the
    // script ends there; if no wait came, row would stay 0 and fail both checks.
    keyboard.add(
        [&] {
          row = tm.video.cursor_row;
          name = text_at(6, 35, 8);
          description = text_at(7, 35, 23);
          database = text_at(13, 18, 8);
        },
        "");
    try {
      progdef::run_entry_stage(again);
    } catch (const testing_support::ScriptExhausted&) {
    }
    if (code == 11) {
      EXPECT_EQ(name, field_text("RPT1", 8));
      EXPECT_EQ(description, "Customer report program");
      EXPECT_EQ(database, "CUSTOMER");
      EXPECT_EQ(row, 7) << "on to the description";
    } else {
      EXPECT_EQ(name, field_text("", 8));
      EXPECT_EQ(database, field_text("", 8));
      EXPECT_EQ(row, 6) << "the name first";
    }
  }
}

TEST(EntryStageNames, TheThreeNamesAndNoOther) {
  EXPECT_EQ(programs::voltra_identity("/opt/q/bin/VOLTRA1"), "VOLTRA1");
  EXPECT_EQ(programs::voltra_identity("VOLTRA2"), "VOLTRA2");
  EXPECT_EQ(programs::voltra_identity("voltra"), "VOLTRA");
  // VOLTRA3 is not an entry stage name, so it falls back to VOLTRA, as the empty string does.
  EXPECT_EQ(programs::voltra_identity("VOLTRA3"), "VOLTRA");
  EXPECT_EQ(programs::voltra_identity(""), "VOLTRA");
}

}  // namespace
}  // namespace progdef_test
