// VESKAR in a real terminal on the demo disk: option E of the main menu
// starts it, a new report is created on the system DEMO, text is typed, a
// field is placed from the system's list and a new one defined, and Ctrl+E
// saves it. The report files and the new system entries are then checked
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/keyed_engine.h"
#include "tests/e2e/disk_session.h"
#include "tests/support/test_bytes.h"
#include "tools/key_dump.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecord = 72;

using testing_support::byte;
using testing_support::int16;
using testing_support::nul_padded;

class VeskarSession : public e2e::DiskSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(make_disk("veskar-e2e", true)); }
};

TEST_F(VeskarSession, NewReportOnTheDemoSystem) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));
  ASSERT_TRUE(s.send_keys({"e"}));
  ASSERT_TRUE(s.wait_for("REPORT LAYOUTS")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter at least 1 character")) << s.capture();

  // The entry screen: a new report on the default system.
  ASSERT_TRUE(s.send_keys({"NEWREP", "Enter"}));
  ASSERT_TRUE(s.wait_for("Report does not exist")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Weekly sales", "Enter"}));
  ASSERT_TRUE(s.wait_for("to be associated with the report")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Proceed to create report, yes or no")) << s.capture();
  ASSERT_TRUE(s.wait_for("Demo Sales and Stock")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Y", "Enter"}));
  ASSERT_TRUE(s.wait_for("Press  Alt & H for a list of commands")) << s.capture();

  // Line 2: text; line 3: ACCTYPE, the first field of the system's list, at
  // column 1 (0 on the status line), and the new field NEWFLD at column 5.
  ASSERT_TRUE(s.send_keys({"SALES", "Enter"}));
  ASSERT_TRUE(s.wait_for("LINE:   2 of 100")) << s.capture();
  ASSERT_TRUE(s.send_keys({"C-f"}));
  ASSERT_TRUE(s.wait_for("Field:")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F2"}));
  ASSERT_TRUE(s.wait_for("ACCTYPE")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Continue, Next field or Re-enter")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Press  Alt & H for a list of commands")) << s.capture();

  ASSERT_TRUE(s.send_keys({"Right", "Right", "Right", "Right"}));
  ASSERT_TRUE(s.wait_for("COL :   4 of 131")) << s.capture();
  ASSERT_TRUE(s.send_keys({"C-f"}));
  ASSERT_TRUE(s.wait_for("Field:")) << s.capture();
  ASSERT_TRUE(s.send_keys({"NEWFLD", "Enter"}));
  ASSERT_TRUE(s.wait_for("Continue, Next field, List fields or Re-enter")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.send_keys({"New field", "Enter"}));
  ASSERT_TRUE(s.wait_for("NU - Numeric")) << s.capture();
  ASSERT_TRUE(s.send_keys({"AN", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter no. of characters 1-128")) << s.capture();
  ASSERT_TRUE(s.send_keys({"5", "Enter"}));
  ASSERT_TRUE(s.wait_for("moved to the right hand side")) << s.capture();
  ASSERT_TRUE(s.send_keys({"N", "Enter"}));
  ASSERT_TRUE(s.wait_for("If the field is to be an array")) << s.capture();
  ASSERT_TRUE(s.send_keys({"N", "Enter"}));
  ASSERT_TRUE(s.wait_for("Field details added to system definition")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Continue, Next field or Re-enter")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Press  Alt & H for a list of commands")) << s.capture();

  // Save and exit under its own name, then leave VESKAR and the session.
  ASSERT_TRUE(s.send_keys({"C-e"}));
  ASSERT_TRUE(s.wait_for("COMMAND: Save to report name:")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("REPORT LAYOUTS")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Escape"}));
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
  ASSERT_TRUE(s.send_keys({"x"}));
  ASSERT_TRUE(s.wait_for("session ended 0")) << s.capture();

  // The layout: three lines of the new report's 132 columns, field pictures
  // in the default SCREEN.KYS characters (start DB, continuation B1).
  const std::string pad(132, ' ');
  const std::string line3 = "\xDB   \xDB\xB1\xB1\xB1\xB1" + pad.substr(9);
  EXPECT_EQ(disk_file("NEWREP.RL"),
            "@HEADER" + pad.substr(7) + "\r\nSALES" + pad.substr(5) + "\r\n" + line3 + "\r\n");

  const std::string rd = disk_file("NEWREP.RD");
  ASSERT_EQ(rd.size(), 16u * kRecord);
  EXPECT_EQ(rd.substr(0, 8), int16(-1) + int16(16) + int16(15) + int16(999));
  EXPECT_EQ(rd.substr(kRecord + 1, 68), nul_padded("Weekly sales", 25) + nul_padded("DEMO", 10) +
                                            nul_padded("Demo Sales and Stock", 25) + int16(3) + int16(132) +
                                            int16(2) + int16(2));
  EXPECT_EQ(rd.substr(2 * kRecord + 1, 4), int16(3) + int16(3));     // lines of entries 1 and 2
  EXPECT_EQ(rd.substr(6 * kRecord + 1, 4), int16(1) + int16(5));     // their columns
  EXPECT_EQ(rd.substr(10 * kRecord + 1, 4), int16(15) + int16(16));  // their field records
  EXPECT_EQ(rd.substr(14 * kRecord, 71), "\x01" + nul_padded("ACCTYPE", 10) + nul_padded("Account type", 25) +
                                             "CA" + byte(1) + byte(0) + "N" + byte(0) + "N $" +
                                             nul_padded("CUSTOMER", 10) + byte(1) + nul_padded("", 10) +
                                             int16(1) + "N" + int16(0));
  EXPECT_EQ(rd.substr(15 * kRecord, 71), "\x01" + nul_padded("NEWFLD", 10) + nul_padded("New field", 25) +
                                             "AN" + byte(5) + byte(0) + "N" + byte(0) + "N $" +
                                             nul_padded("TMPFLD", 10) + byte(5) + nul_padded("", 10) +
                                             int16(2) + "N" + int16(0));

  // The system definition holds the new field and its cross reference.
  platform::KeyedEngine engine;
  std::ostringstream dump, err;
  ASSERT_EQ(tools::write_dump(engine, (disk_ / "DEMO.SY").string(), dump, err), 0) << err.str();
  const std::string field_entry = "C" + nul_padded("NEWFLD", 10) + nul_padded("TMPFLD", 10) +
                                  nul_padded("New field", 25) + "AN" + byte(5) + byte(0) + "N" + byte(0) +
                                  "N" + int16(0) + byte(5) + "$";
  ASSERT_EQ(field_entry.size(), 57u);
  const std::string reference = "D" + nul_padded("TMPFLD", 10) + "NEWFLD";
  const std::string lines = "\n" + dump.str();
  EXPECT_NE(lines.find("\n" + tools::format_dump_line(field_entry, 1) + "\n"), std::string::npos)
      << dump.str();
  EXPECT_NE(lines.find("\n" + tools::format_dump_line(reference, 1) + "\n"), std::string::npos) << dump.str();
  EXPECT_FALSE(fs::exists(disk_ / "NEWREP.brl"));
  EXPECT_FALSE(fs::exists(disk_ / "NEWREP.brd"));
}

}  // namespace
