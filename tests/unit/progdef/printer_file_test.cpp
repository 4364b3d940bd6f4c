// The printer file FD01A: the count, then 17 items a printer of which the
// first is the name; at most 100 printers; a missing or short file is a
// run-time error.
#include "progdef/printer_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "tests/support/test_disk.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// A printer file of `count` printers named P1, P2 ...; `written` of them
// (all when negative) are in the file.
std::string printer_file(int count, int written = -1) {
  std::string bytes = std::to_string(count) + "\r\n";
  if (written < 0) written = count;
  for (int i = 1; i <= written; ++i) {
    bytes += "\"P" + std::to_string(i) + "\"";
    for (int item = 2; item <= 17; ++item) bytes += ",\"x\"";
    bytes += "\r\n";
  }
  return bytes;
}

TEST(PrinterFile, NamesAreTheFirstOfSeventeenItems) {
  const std::string bytes =
      "2\r\n\"STANDARD\",\"a\",\"b\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\"\r\n"
      "\"VERYLONGPRINTER\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
      "\"\"\r\n";
  EXPECT_EQ(progdef::parse_printer_names(bytes), (std::vector<std::string>{"STANDARD", "VERYLONGPR"}));
}

TEST(PrinterFile, HoldsNoneToAHundredPrinters) {
  EXPECT_TRUE(progdef::parse_printer_names(printer_file(0)).empty());
  const std::vector<std::string> hundred = progdef::parse_printer_names(printer_file(100));
  ASSERT_EQ(hundred.size(), 100u);
  EXPECT_EQ(hundred.front(), "P1");
  EXPECT_EQ(hundred.back(), "P100");
  EXPECT_EQ(testing_support::runtime_error_number([] { progdef::parse_printer_names(printer_file(101)); }),
            9);
}

TEST(PrinterFile, ShortFileIsInputPastEnd) {
  EXPECT_EQ(testing_support::runtime_error_number([] { progdef::parse_printer_names(printer_file(3, 2)); }),
            62);
  EXPECT_EQ(testing_support::runtime_error_number([] { progdef::parse_printer_names(""); }), 62);
}

// Notes row 24 at every wait: the timed message is cleared after its wait.
struct RecordingClock : testing_support::VirtualClock {
  const platform::Video* video = nullptr;
  std::string rows;
  void wait(double seconds) override {
    rows += video->row_text(24) + "|";
    VirtualClock::wait(seconds);
  }
};

TEST(PrinterFile, ReadFromTheCurrentDirectory) {
  testing_support::TempDir dir;
  testing_support::TestMachine tm;
  RecordingClock clock;
  clock.video = &tm.video;
  platform::Machine machine{tm.video, tm.keyboard, clock, tm.sound, tm.shell, tm.engine, tm.printer};
  framework::Program p{machine};
  ASSERT_TRUE(testing_support::install_disk(dir.path(), false));
  framework::ProgramTraits traits;
  traits.identity = "VOLTRA3";
  framework::start_up(p, traits);
  std::filesystem::remove("FD01A");
  EXPECT_EQ(testing_support::runtime_error_number([&] { progdef::read_printer_names(p); }), 53);
  testing_support::make_file("FD01A", printer_file(2));
  EXPECT_EQ(progdef::read_printer_names(p), (std::vector<std::string>{"P1", "P2"}));
  testing_support::make_file("FD01A", printer_file(101));
  EXPECT_EQ(testing_support::runtime_error_number([&] { progdef::read_printer_names(p); }), 9);
  EXPECT_NE(clock.rows.find("The printer file FD01A holds more than 100 printers"), std::string::npos);
}

}  // namespace
