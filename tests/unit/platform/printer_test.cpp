// The standard printer: the printer file in the current directory, a
// command fed through a pipe, and the results of the ways printing fails.
#include "platform/printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::PrinterResult;
using platform::RealPrinter;

// Reads in binary so that CR, LF and form feed arrive as written. A missing file gives an empty
// string, so a test comparing with some text fails and does not crash.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An executable shell script in the current (temporary) folder.
std::string make_script(const std::string& name, const std::string& body) {
  fs::path path = fs::current_path() / name;
  // The unnamed stream closes at the end of this statement, so the script is complete before
  // anything runs it.
  std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

TEST(PrinterCommandWords, SplitOnBlanks) {
  struct Case {
    // Tabs split as blanks do, and runs of them count as one. A setting of blanks alone gives no
    // words, which is why opening with "   " further down prints to the file.
    std::string setting;
    std::vector<std::string> words;
  } cases[] = {
      {"lp", {"lp"}},
      {"  lp  -d office ", {"lp", "-d", "office"}},
      {"lpr\t-P\tdesk", {"lpr", "-P", "desk"}},
      {"", {}},
      {"    ", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::printer_command_words(c.setting), c.words) << "setting \"" << c.setting << "\"";
}

TEST(PrinterFile, LinesEndInCrLfAndPrintsAreAppended) {
  testing_support::TempDir dir;
  RealPrinter printer;
  ASSERT_EQ(printer.open(""), PrinterResult::Ok);
  EXPECT_FALSE(printer.to_command());
  EXPECT_EQ(printer.write_line("\x0f"), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("Date: one"), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line(""), PrinterResult::Ok);
  EXPECT_EQ(printer.form_feed(), PrinterResult::Ok);
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
  EXPECT_FALSE(printer.is_open());

  ASSERT_EQ(printer.open("   "), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("second \xdb print"), PrinterResult::Ok);
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
  // The first print is three lines, each ended by CR LF, and a form feed with no line end after
  // it. The second print follows directly, so closing and opening again neither truncates the file
  // nor adds anything between prints.
  EXPECT_EQ(contents("PRINTER.PRN"), "\x0f\r\nDate: one\r\n\r\n\fsecond \xdb print\r\n");
}

TEST(PrinterFile, AnExistingFileOfAnotherCaseIsUsed) {
  testing_support::TempDir dir;
  // A file in small letters is there first. The print must go on at its end, and no second file in
  // capitals may appear beside it.
  std::ofstream("printer.prn", std::ios::binary) << "old\r\n";
  RealPrinter printer;
  ASSERT_EQ(printer.open(""), PrinterResult::Ok);
  printer.write_line("new");
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
  EXPECT_EQ(contents("printer.prn"), "old\r\nnew\r\n");
  EXPECT_FALSE(fs::exists("PRINTER.PRN"));
}

TEST(PrinterFile, AFileThatCannotBeOpenedIsAResult) {
  testing_support::TempDir dir;
  // A folder with the printer file's name makes the open fail whatever rights the user running the
  // test has.
  fs::create_directory("PRINTER.PRN");
  RealPrinter printer;
  EXPECT_EQ(printer.open(""), PrinterResult::FileNotOpened);
  EXPECT_FALSE(printer.is_open());
  EXPECT_EQ(printer.write_line("x"), PrinterResult::NotOpen);
  EXPECT_EQ(printer.close(), PrinterResult::NotOpen);
}

TEST(PrinterCommand, LinesGoToTheCommandsInputEndedByLf) {
  testing_support::TempDir dir;
  // The script copies its input to the file named as its first word and then writes to both of its
  // outputs, which must not end up in the print.
  std::string script = make_script("print.sh", "cat > \"$1\"\necho noise; echo more noise >&2");
  fs::path out = fs::current_path() / "out.txt";
  RealPrinter printer;
  ASSERT_EQ(printer.open(script + " " + out.string()), PrinterResult::Ok);
  EXPECT_TRUE(printer.to_command());
  // The text is in two pieces because E is a hexadecimal digit: written together, the escape would
  // take it in as part of the number.
  EXPECT_EQ(printer.write_line("\x1b"
                               "E"),
            PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("line one"), PrinterResult::Ok);
  EXPECT_EQ(printer.form_feed(), PrinterResult::Ok);
  // Closing waits for the command to end, so its file can be read straight away.
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
  // The command's own output went to the null device, not into the folder.
  EXPECT_EQ(contents(out),
            "\x1b"
            "E\nline one\n\f");
  EXPECT_FALSE(fs::exists("PRINTER.PRN"));
}

TEST(PrinterCommand, ACommandThatCannotRunIsNotStarted) {
  testing_support::TempDir dir;
  RealPrinter printer;
  // The failure has to show at open, before any line is written, so that the caller can still do
  // something else with the print.
  EXPECT_EQ(printer.open("quorva-no-such-printer-command -x"), PrinterResult::NotStarted);
  EXPECT_FALSE(printer.is_open());
  std::ofstream("not-executable.sh") << "#!/bin/sh\n";
  EXPECT_EQ(printer.open((fs::current_path() / "not-executable.sh").string()), PrinterResult::NotStarted);
}

TEST(PrinterCommand, ANonZeroExitIsAFailureAtClose) {
  testing_support::TempDir dir;
  // The script reads all its input before it fails, so the writes succeed and the exit status is
  // the only sign of trouble.
  std::string script = make_script("fails.sh", "cat > /dev/null\nexit 3");
  RealPrinter printer;
  ASSERT_EQ(printer.open(script), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("anything"), PrinterResult::Ok);
  EXPECT_EQ(printer.close(), PrinterResult::CommandFailed);
  EXPECT_FALSE(printer.is_open());
}

TEST(PrinterCommand, ACommandThatStopsReadingIsStoppedAndTheProgramLivesOn) {
  testing_support::TempDir dir;
  // SIGPIPE keeps its default action here: a write into the dead pipe must
  // not end the test program.
  RealPrinter printer;
  ASSERT_EQ(printer.open("true"), PrinterResult::Ok);
  const std::string line(1000, 'x');
  PrinterResult result = PrinterResult::Ok;
  // The command ends without reading, but the pipe may take some lines before a write fails. Up to
  // 10000 lines of 1000 characters, some 10 MB, are far more than a pipe normally holds, so the
  // loop meets the failure long before its limit.
  for (int i = 0; i < 10000 && result == PrinterResult::Ok; ++i) result = printer.write_line(line);
  EXPECT_EQ(result, PrinterResult::Stopped);
  EXPECT_EQ(printer.form_feed(), PrinterResult::Stopped);  // the first failure stays
  // The close returns the earlier failure even though the command itself ended with status 0.
  EXPECT_EQ(printer.close(), PrinterResult::Stopped);
  // The printer opens again afresh after a failed print.
  ASSERT_EQ(printer.open(""), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("again"), PrinterResult::Ok);
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
}

TEST(PrinterCommand, OpeningAgainEndsThePrintStillOpen) {
  testing_support::TempDir dir;
  std::string script = make_script("print.sh", "cat > \"$1\"");
  fs::path out = fs::current_path() / "first.txt";
  RealPrinter printer;
  ASSERT_EQ(printer.open(script + " " + out.string()), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("first print"), PrinterResult::Ok);
  // The command has had its input ended and has finished: its file is whole.
  ASSERT_EQ(printer.open(""), PrinterResult::Ok);
  EXPECT_FALSE(printer.to_command());
  // Read with no close of the first print in between: the second open has to end the command's
  // input and wait for it, or the file could still be empty here.
  EXPECT_EQ(contents(out), "first print\n");
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
}

TEST(PrinterCommand, TheSettingIsTakenFromTheEnvironment) {
  testing_support::TempDir dir;
  std::string script = make_script("print.sh", "cat > \"$1\"");
  fs::path out = fs::current_path() / "env.txt";
  ::setenv(platform::kPrinterVariable, (script + " " + out.string()).c_str(), 1);
  EXPECT_EQ(platform::printer_setting(), script + " " + out.string());
  {
    RealPrinter printer;
    // Opened without an argument, the printer takes its setting from the environment variable.
    ASSERT_EQ(printer.open(), PrinterResult::Ok);
    printer.write_line("via the setting");
    // The destructor ends the print.
  }
  ::unsetenv(platform::kPrinterVariable);
  EXPECT_EQ(platform::printer_setting(), "");
  // The file is whole because the destructor, like a close, ends the input and waits for the
  // command.
  EXPECT_EQ(contents(out), "via the setting\n");
}

}  // namespace

// The program ignores SIGPIPE and SIGXFSZ for itself; a printer command must
// not inherit that, or a command that overruns a file-size limit would go on
// writing short files instead of stopping.
TEST(PrinterCommandSignals, TheCommandDoesNotInheritIgnoredSignals) {
  testing_support::TempDir dir;
  struct sigaction ignore {};
  // An ignored signal stays ignored across exec, unlike one with a handler, which goes back to its
  // default. So the printer has to reset both signals for its command.
  ignore.sa_handler = SIG_IGN;
  struct sigaction old_pipe {
  }, old_size{};
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  ::sigaction(SIGXFSZ, &ignore, &old_size);
  // The script reads its input to the end and then saves the line of its own process status that
  // lists the ignored signals; $$ is the shell's own process number.
  const std::string script =
      make_script("ignored.sh", "cat >/dev/null; grep '^SigIgn' /proc/$$/status > ignored.txt");
  RealPrinter printer;
  ASSERT_EQ(printer.open(script), PrinterResult::Ok);
  EXPECT_EQ(printer.write_line("line"), PrinterResult::Ok);
  EXPECT_EQ(printer.close(), PrinterResult::Ok);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  ::sigaction(SIGXFSZ, &old_size, nullptr);

  const std::string line = contents("ignored.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // Skips the 7 characters of "SigIgn:" and reads the rest as a hexadecimal mask; the conversion
  // itself passes over the tab. Signal n is bit n - 1, so SIGPIPE, number 13, is bit 12 or 0x1000.
  const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << line;
  EXPECT_EQ(mask & (1ull << (SIGXFSZ - 1)), 0u) << line;
}
