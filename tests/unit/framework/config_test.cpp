// Reading FD01: its fourteen records of lines, numbers and text-number
// pairs, numbers whatever the locale, colours held to 0-15, and the errors
// for a missing or short file.
#include "framework/config.h"

#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include "framework/run_error.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

// Turns a list of record lines into the text of an FD01 file and checks what the parser makes of
// it. Most tests copy kRecords, change one entry by its index and parse the joined text in memory,
// so the order of that array is the order in which the parser must read. The last test goes
// through a real file instead, to reach the errors that only reading from disk can give.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// Entries 9 and 10 carry a quoted text and a number on one line. The first is split into two
// literals because E is a hex digit: written together, \x1bE would be read as a single escape.
const std::vector<std::string> kRecords = {"B:\\DEV\\",
                                           "PAYROLL",
                                           "24/12/1988",
                                           "1.5",
                                           "  Acme, Inc. ",
                                           "LASER",
                                           "13.5",
                                           "66",
                                           "60",
                                           "\"\x1b"
                                           "E\",80",
                                           "\"\x0f\" , 132",
                                           "14",
                                           "1",
                                           "F"};

using testing_support::runtime_error_number;

TEST(Config, ReadsTheFourteenRecords) {
  framework::Config c = framework::parse_config(joined(kRecords));
  EXPECT_EQ(c.definition_directory, "B:\\DEV\\");
  EXPECT_EQ(c.default_system, "PAYROLL");
  EXPECT_EQ(c.date_text, "24/12/1988");
  EXPECT_DOUBLE_EQ(c.unused4, 1.5);
  EXPECT_EQ(c.installation_title, "  Acme, Inc. ");  // a line record is the whole line
  EXPECT_EQ(c.default_printer, "LASER");
  EXPECT_DOUBLE_EQ(c.print_width_inches, 13.5);
  EXPECT_EQ(c.form_length, 66);
  EXPECT_EQ(c.print_lines, 60);
  EXPECT_EQ(c.normal_setup,
            "\x1b"
            "E");
  EXPECT_EQ(c.normal_width, 80);
  EXPECT_EQ(c.condensed_setup, "\x0f");
  // The blanks on both sides of the comma in this record belong to neither the text nor the
  // number.
  EXPECT_EQ(c.condensed_width, 132);
  EXPECT_EQ(c.foreground, 14);
  EXPECT_EQ(c.background, 1);
  EXPECT_EQ(c.code_family, "F");
}

TEST(Config, LfLinesAndAnEmptyDirectory) {
  auto records = kRecords;
  // An empty first line still counts as a record. If it were skipped, the later values would each
  // move up by one and the last record would be missing.
  records[0] = "";
  framework::Config c = framework::parse_config(joined(records, "\n"));
  EXPECT_EQ(c.definition_directory, "");
  EXPECT_EQ(c.code_family, "F");
}

TEST(Config, NumbersDoNotFollowTheLocale) {
  testing_support::CommaLocale comma(LC_NUMERIC);
  QUORVA_NEED_COMMA_LOCALE(comma);
  framework::Config c = framework::parse_config(joined(kRecords));
  EXPECT_DOUBLE_EQ(c.print_width_inches, 13.5);
}

TEST(Config, ColoursAreHeldToZeroToFifteen) {
  struct Case {
    const char* fg;
    const char* bg;
    int want_fg, want_bg;
  };
  for (const Case& k : {Case{"16", "-1", 15, 0}, Case{"99", "200", 15, 15}, Case{"7", "0", 7, 0}}) {
    auto records = kRecords;
    // Entries 11 and 12 are the foreground and background records, counted from 0.
    records[11] = k.fg;
    records[12] = k.bg;
    framework::Config c = framework::parse_config(joined(records));
    EXPECT_EQ(c.foreground, k.want_fg) << k.fg;
    EXPECT_EQ(c.background, k.want_bg) << k.bg;
  }
}

TEST(Config, MissingAndShortFiles) {
  testing_support::TempDir dir;
  // This check has to come before FD01 is written below.
  EXPECT_EQ(runtime_error_number([] { framework::read_config(); }), framework::kFileNotFound);
  auto records = kRecords;
  records.pop_back();
  // The unnamed stream is closed at the end of this statement, so the thirteen records are on disk
  // before read_config opens the file.
  std::ofstream("FD01", std::ios::binary) << joined(records);
  EXPECT_EQ(runtime_error_number([] { framework::read_config(); }), framework::kInputPastEndOfFile);
}

}  // namespace
