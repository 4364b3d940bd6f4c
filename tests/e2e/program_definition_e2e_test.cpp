// Program definition in a real terminal on the demo disk: main-menu option G
// starts the entry stage, a new report program is named on the system DEMO
// with its primary database and two key paths, and VOLTRA3 follows with the
// report format on the demo report CUSTLIST, one loop with two validated
// statements (one refused first), a report total and a range; the
// definition complete, the main menu comes back. The program definition is
// then checked entry by entry, byte for byte, with `tkam dump`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/disk_session.h"
#include "tools/key_dump.h"

namespace fs = std::filesystem;

namespace {

using e2e::bin;
std::string padded(std::string text, std::size_t width) {
  text.resize(width, '\0');
  return text;
}
std::string byte(int v) { return std::string(1, static_cast<char>(v)); }
std::string int16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }

// The output of a command.
std::string output_of(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class ProgramDefinitionSession : public e2e::DiskSession {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(make_disk("progdef-e2e", true)); }
};

TEST_F(ProgramDefinitionSession, NewReportProgramThroughVoltra3) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));

  // Option G: the entry stage.
  ASSERT_TRUE(s.send_keys({"g"}));
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter at least 1 character")) << s.capture();
  ASSERT_TRUE(s.send_keys({"NEWPROG", "Enter"}));
  ASSERT_TRUE(s.wait_for("Program does not exist")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter a description of the program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer balances", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the program type, 1 to 6")) << s.capture();
  ASSERT_TRUE(s.send_keys({"4", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a previously defined System name")) << s.capture();
  ASSERT_TRUE(s.wait_for("Demo Sales and Stock")) << s.capture();  // DEMO, the configured system
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the primary database of the program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTOMER", "Enter"}));
  ASSERT_TRUE(s.wait_for("or leave it empty to end the list")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("KEY PATHS OF CUSTOMER")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer number", "Enter"}));
  ASSERT_TRUE(s.wait_for("key path 2")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer name", "Enter"}));
  ASSERT_TRUE(s.wait_for("key path 3")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F9"}));  // a form key: the key paths are done
  ASSERT_TRUE(s.wait_for("Are your entries correct")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Y", "Enter"}));

  // VOLTRA3, report formats: the demo report and the configuration's defaults.
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION - REPORT FORMATS")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter the name of a previously defined report")) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTLIST", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the name of a printer to be used as a default")) << s.capture();
  ASSERT_TRUE(s.wait_for("Customer list")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the length of the page expressed in no. of lines")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the no. of lines to be printed per page")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the width of the paper that will be used")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("Are your entries correct")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Y", "Enter"}));

  // Report loops: the layout's one loop on CUSTOMER by key path 1.
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION - REPORT LOOP DETAILS")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter the name of a database defined to this program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTOMER", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the key path number, 1 to 14, or 0 for default primary key")) << s.capture();
  ASSERT_TRUE(s.send_keys({"1", "Enter"}));
  ASSERT_TRUE(s.wait_for("STATEMENTS BEFORE LOOP STARTS")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter statement.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Right"}));
  ASSERT_TRUE(s.wait_for("Enter your DBASE/QUORVA DB statement")) << s.capture();
  ASSERT_TRUE(s.send_keys({"STORE 0 TO TOTAL", "Enter"}));
  ASSERT_TRUE(s.wait_for("to enter statement.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // block 1 saved
  ASSERT_TRUE(s.wait_for("STATEMENTS BEFORE A LOOP RECORD IS PRINTED")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter statement.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Right"}));
  ASSERT_TRUE(s.wait_for("Enter your DBASE/QUORVA DB statement")) << s.capture();
  // A field the system does not hold is refused and the line is edited again.
  ASSERT_TRUE(s.send_keys({"TOTAL = TOTAL + ~BALANCES~", "Enter"}));
  ASSERT_TRUE(s.wait_for("Field BALANCES not defined in the System")) << s.capture();
  ASSERT_TRUE(s.wait_for("Enter your DBASE/QUORVA DB statement")) << s.capture();
  ASSERT_TRUE(s.send_keys({"End", "BSpace", "BSpace", "~", "Enter"}));
  ASSERT_TRUE(s.wait_for("to enter statement.")) << s.capture();
  ASSERT_TRUE(s.wait_for("\n TOTAL = TOTAL + ~BALANCE~\n")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // block 2 and the loop saved; no further loop

  // Sub-totals: the report total on the first sequence.
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION - TOTALS")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter a total.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Right"}));
  ASSERT_TRUE(s.wait_for("Enter a field on change of which a sub-total will be printed")) << s.capture();
  ASSERT_TRUE(s.send_keys({"REPORT", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a description for this sub-total")) << s.capture();
  ASSERT_TRUE(s.wait_for("Total for Report")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("to enter a total.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // sequence 1 saved
  ASSERT_TRUE(s.wait_for("Sequence: [Customer name")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter a total.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));

  // Ranges: a from/to range on the customer number with a help message.
  ASSERT_TRUE(s.wait_for("PROGRAM DEFINITION - REPORT RANGES")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter a range.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Right"}));
  ASSERT_TRUE(s.wait_for("Enter a field that the operator will use for range criteria at run time"))
      << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTNO", "Enter"}));
  ASSERT_TRUE(s.wait_for("RNG=from/to range")) << s.capture();
  ASSERT_TRUE(s.send_keys({"RNG", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a descriptive prompt for the operator")) << s.capture();
  ASSERT_TRUE(s.wait_for("From Customer number")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("If required, enter a message that will be displayed as a help")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Leave empty for every customer", "Enter"}));
  ASSERT_TRUE(s.wait_for("to enter a range.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // sequence 1 saved
  ASSERT_TRUE(s.wait_for("Sequence: [Customer name")) << s.capture();
  ASSERT_TRUE(s.wait_for("to enter a range.")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // the last sequence: VOLTRA1 with stage code 6

  // The entry stage, started back with stage code 6, goes to the main menu.
  ASSERT_TRUE(s.wait_for("Program definition NEWPROG complete")) << s.capture();
  ASSERT_TRUE(s.wait_for("X. End Session")) << s.capture();
  ASSERT_TRUE(s.send_keys({"x"}));
  ASSERT_TRUE(s.wait_for("session ended 0")) << s.capture();

  // Every entry of the program definition, in key order.
  const std::vector<std::string> keys = {
      "A" + byte(4) + padded("NEWPROG", 10) + padded("Customer balances", 25) + byte(0) + "DEMO",
      "B" + byte(1) + byte(0) + padded("CUSTOMER", 10) + "RNN",
      "C" + std::string("CUSTOMER"),
      "G" + padded("CUSTOMER", 10) + "01" + "Customer number",
      "G" + padded("CUSTOMER", 10) + "02" + "Customer name",
      // report, printer, form length, print lines, width 8.0 as an MBF single
      "I" + padded("CUSTLIST", 10) + padded("STANDARD", 10) + byte(66) + byte(60) +
          std::string("\0\0\0\x84", 4),
      "J1" + byte(1) + byte(1) + byte(1) + "STORE 0 TO TOTAL",
      "J1" + byte(1) + byte(2) + byte(1) + "TOTAL = TOTAL + ~BALANCE~",
      "J" + padded("CUSTLIST", 10) + byte(1) + padded("CUSTOMER", 10) + byte(1),
      "K" + byte(1) + byte(1) + padded("REPORT", 10) + padded("Total for Report", 45) + int16(0),
      "L" + byte(1) + byte(1) + padded("CUSTNO", 10) + padded("From Customer number", 37) + "RNG" + int16(0),
      "L1" + byte(1) + byte(1) + "Leave empty for every customer",
  };
  std::string expected;
  for (const std::string& key : keys) expected += tools::format_dump_line(key, 1) + "\n";
  const std::string dump = output_of(e2e::TmuxSession::quote(bin("tkam")) + " dump " +
                                     e2e::TmuxSession::quote((disk_ / "NEWPROG.PD").string()));
  EXPECT_EQ(dump, expected);
  const std::string info = output_of(e2e::TmuxSession::quote(bin("tkam")) + " info " +
                                     e2e::TmuxSession::quote((disk_ / "NEWPROG.PD").string()));
  EXPECT_EQ(info, "key length: 110\nduplicate flag: U\nkeys: 12\n");
}

// A file maintenance program on the keyed CUSTOMER: its questions end on the
// key path page, it is saved without further stages, and the next program
// is asked on the entry screen (box, labels, empty fields), not over what
// the key path page left.
TEST_F(ProgramDefinitionSession, NextProgramAfterTheKeyPathPageIsAskedOnTheEntryScreen) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(e2e::leave_to_main_menu(s));
  ASSERT_TRUE(s.send_keys({"g"}));
  ASSERT_TRUE(s.wait_for("Enter at least 1 character")) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTUPD", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a description of the program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer upkeep", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the program type, 1 to 6")) << s.capture();
  ASSERT_TRUE(s.send_keys({"1", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a previously defined System name")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));  // DEMO, the configured system
  ASSERT_TRUE(s.wait_for("Enter the primary database of the program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTOMER", "Enter"}));
  ASSERT_TRUE(s.wait_for("or leave it empty to end the list")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Enter"}));
  ASSERT_TRUE(s.wait_for("KEY PATHS OF CUSTOMER")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer number", "Enter"}));
  ASSERT_TRUE(s.wait_for("key path 2")) << s.capture();
  ASSERT_TRUE(s.send_keys({"F9"}));
  ASSERT_TRUE(s.wait_for("Are your entries correct")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Y", "Enter"}));
  ASSERT_TRUE(s.wait_for("Program definition CUSTUPD saved")) << s.capture();

  // Once the timed message has gone, the name of the next program is asked.
  ASSERT_TRUE(s.wait_for("Enter at least 1 character")) << s.capture();
  const auto on_the_entry_screen = [](const std::string& screen) {
    return screen.find("KEY PATHS OF") == std::string::npos &&
           screen.find("Program Name") != std::string::npos &&
           screen.find("System Name") != std::string::npos &&
           screen.find("DATABASES:") != std::string::npos &&
           screen.find("Customer number") == std::string::npos && screen.find("┌") != std::string::npos &&
           screen.find("┘") != std::string::npos;
  };
  EXPECT_TRUE(on_the_entry_screen(s.capture())) << s.capture();
  ASSERT_TRUE(s.send_keys({"CUSTINQ", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter a description of the program")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Customer look-up", "Enter"}));
  ASSERT_TRUE(s.wait_for("Enter the program type, 1 to 6")) << s.capture();
  EXPECT_TRUE(on_the_entry_screen(s.capture())) << s.capture();
  EXPECT_NE(s.capture().find("Customer look-up"), std::string::npos) << s.capture();
}

}  // namespace
