// VOLTRA3 reads a report as it was last saved, whatever the painter is
// doing with it: while a painter's edit has changed the ".RD" in place (a
// cancelled field frees its record before the save) it reads the edit's
// backups; a new report not yet saved is not on the disk; an edit that
// never finished (its painter killed) is put back first, as the painter
// does. The painter and VOLTRA3 run side by side on the demo disk, where
// the program CUSTRPT prints the report CUSTLIST.
#include "platform/dos_files.h"
#include "tests/scenario/painter/report_flow_fixture.h"
#include "tests/scenario/progdef/progdef_fixture.h"

namespace {

using report_flow_test::End;
using report_flow_test::file_bytes;
using report_flow_test::PainterSession;

constexpr const char* kCorruption = "CORRUPTION of header record";
constexpr const char* kRestored = "Report restored from the copy made before an unfinished edit";
// Amend CUSTLIST, go to its first field (line 4, column 2) and cancel it.
constexpr const char* kAmendCustlist = "CUSTLIST{Enter}A{Enter}N{Enter}";
constexpr const char* kCancelFirstField = "{Down}{Down}{Right}{Ctrl+C}Y{Enter}";

// VOLTRA3 on CUSTRPT as the shell starts it, on its report formats screen:
// the stored report CUSTLIST is read for its description.
struct Voltra3 {
  Voltra3() {
    keyboard.note = clock.note = [this] { rows.push_back(tm.row(24) + "|" + tm.row(25)); };
  }
  // Runs the report formats screen until the key script runs out.
  progdef_scenario::Outcome formats() {
    framework::start_up(p, programs::voltra3_traits());
    EXPECT_TRUE(progdef::start_from_shell(p, "CUSTRPT", "4")) << tm.dump();
    progdef::load_stage(s);
    keyboard.add({}, "");
    return progdef_scenario::run_screen(progdef::report_formats, s);
  }
  bool shown(const std::string& text) const {
    for (const std::string& r : rows)
      if (r.find(text) != std::string::npos) return true;
    return (tm.row(24) + "|" + tm.row(25)).find(text) != std::string::npos;
  }

  testing_support::TestMachine tm;
  progdef_test::NotingClock clock;
  testing_support::StagedKeyboard keyboard{tm.keyboard};
  platform::Machine machine{tm.video, keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  progdef::Stage s{p};
  std::vector<std::string> rows;
};

class ReportAsSaved : public ::testing::Test {
 protected:
  ReportAsSaved() { testing_support::install_disk(dir.path(), true); }
  testing_support::TempDir dir;
};

TEST_F(ReportAsSaved, WhileThePainterEditsTheReportVoltra3ReadsItAsLastSaved) {
  const std::string saved_rd = file_bytes("CUSTLIST.RD");
  PainterSession painter;
  painter.then(kAmendCustlist);
  painter.then(kCancelFirstField);
  painter.then(
      [&] {
        ASSERT_NE(file_bytes("CUSTLIST.RD"), saved_rd)
            << "the cancel changed the report in place" << painter.tm.dump();
        Voltra3 v;
        const progdef_scenario::Outcome o = v.formats();
        EXPECT_TRUE(o.script_out) << "the screen is asking, not stopped: " << o.next << v.tm.dump();
        EXPECT_FALSE(v.shown(kCorruption)) << v.tm.dump();
        EXPECT_NE(v.tm.dump().find("Customer list"), std::string::npos) << v.tm.dump();
        EXPECT_FALSE(v.shown(kRestored)) << "an edit in progress is not put back";
        EXPECT_TRUE(platform::file_exists("CUSTLIST.brl")) << "the painter's journal is left alone";
      },
      "{Ctrl+Q}Y{Enter}");
  painter.then("{Esc}");
  EXPECT_EQ(painter.run(), End::Exit) << painter.tm.dump();
  EXPECT_EQ(file_bytes("CUSTLIST.RD"), saved_rd);
}

// A new report whose edit is open is not on the disk as saved, even in the
// moment of its first save, when its ".RD" and its ".RL" are both there
// before the save is committed.
TEST_F(ReportAsSaved, ANewReportBeingEditedIsNotOnTheDisk) {
  PainterSession painter;
  painter.then("NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}");
  painter.then(
      [&] {
        ASSERT_TRUE(platform::file_exists("NEWREP.RD"));
        ASSERT_TRUE(platform::copy_file("CUSTLIST.RL", "NEWREP.RL"));  // as the save writes it first
        Voltra3 v;
        framework::start_up(v.p, programs::voltra3_traits());
        ASSERT_TRUE(progdef::start_from_shell(v.p, "CUSTRPT", "4"));
        progdef::load_stage(v.s);
        EXPECT_FALSE(progdef::read_saved_report(v.p, "NEWREP"));
        EXPECT_TRUE(progdef::read_saved_report(v.p, "CUSTLIST"));
      },
      "{Ctrl+Q}Y{Enter}");
  painter.then("{Esc}");
  EXPECT_EQ(painter.run(), End::Exit);
}

// The painter was killed in the middle of an edit: VOLTRA3 puts the
// report back from its backups, says so, and reads it as it was.
TEST_F(ReportAsSaved, AnUnfinishedEditIsPutBackBeforeVoltra3ReadsTheReport) {
  const std::string saved_rd = file_bytes("CUSTLIST.RD"), saved_rl = file_bytes("CUSTLIST.RL");
  ASSERT_TRUE(platform::copy_file("CUSTLIST.RD", "CUSTLIST.brd"));
  ASSERT_TRUE(platform::copy_file("CUSTLIST.RL", "CUSTLIST.brl"));
  std::string torn = saved_rd;
  torn[72 + 61] = 9;  // a last-line count the layout does not have
  torn[2 * 72 + 1] ^= 1;
  ASSERT_TRUE(platform::write_whole_file("CUSTLIST.RD", torn));
  ASSERT_TRUE(platform::write_whole_file("CUSTLIST.RL", "TORN\r\n"));

  Voltra3 v;
  EXPECT_TRUE(v.formats().script_out) << v.tm.dump();
  EXPECT_TRUE(v.shown(kRestored)) << v.tm.dump();
  EXPECT_FALSE(v.shown(kCorruption));
  EXPECT_EQ(file_bytes("CUSTLIST.RD"), saved_rd);
  EXPECT_EQ(file_bytes("CUSTLIST.RL"), saved_rl);
  EXPECT_FALSE(platform::file_exists("CUSTLIST.brl"));
  EXPECT_FALSE(platform::file_exists("CUSTLIST.brd"));
}

}  // namespace
