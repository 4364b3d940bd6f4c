// The launcher: the lines of "QUORVA1.BAT" it carries out or refuses, the
// session loop over a recording program starter, the date it puts into FD01
// at a session's start, and `quorva init` with and without the demo
// definitions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>

#include "framework/config.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "tests/support/test_machine.h"
#include "tools/quorva_launcher.h"

namespace {

namespace fs = std::filesystem;
using tools::LauncherCommand;
using Kind = LauncherCommand::Kind;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// ------------------------------------------------------------ command lines

struct LineCase {
  const char* line;
  Kind kind;
  std::vector<std::string> arguments;
};

TEST(LauncherCommandLine, AcceptsTheClosingProcedureAndKestrunWithFiveArguments) {
  const LineCase cases[] = {
      {"QUORVA3", Kind::EndSession, {}},
      {"kestrun N B: SALES Y PLINK86", Kind::Kestrun, {"N", "B:", "SALES", "Y", "PLINK86"}},
      // An empty definition directory leaves two blanks in a row.
      {"kestrun N  SALES Y PLINK86", Kind::Kestrun, {"N", "", "SALES", "Y", "PLINK86"}},
      {"kestrun N B:\\DEV\\ SALES Y PLINK86", Kind::Kestrun, {"N", "B:\\DEV\\", "SALES", "Y", "PLINK86"}},
  };
  for (const auto& c : cases) {
    LauncherCommand got = tools::parse_command_line(c.line);
    EXPECT_EQ(got.kind, c.kind) << c.line << ": " << got.message;
    EXPECT_EQ(got.arguments, c.arguments) << c.line;
  }
}

TEST(LauncherCommandLine, RefusesEverythingElseWithAMessage) {
  const char* refused[] = {
      "",
      "quorva3",
      "QUORVA3 ",
      "QUORVA3 now",
      "kestrun N B: SALES Y",             // four arguments
      "kestrun N B: SALES Y PLINK86 X",   // six
      "kestrun N B: SALES Y PLINK86 ",    // a trailing blank is a sixth, empty one
      "kestrun  N B: SALES Y PLINK86",    // a leading blank shifts every argument
      "kestrun N B:\tX SALES Y PLINK86",  // control character inside an argument
      "KESTRUN N B: SALES Y PLINK86",
      "del *.*",
      "kestrun;rm N B: SALES Y PLINK86",
  };
  for (const char* line : refused) {
    LauncherCommand got = tools::parse_command_line(line);
    EXPECT_EQ(got.kind, Kind::Refused) << "[" << line << "]";
    EXPECT_FALSE(got.message.empty()) << line;
    EXPECT_TRUE(got.arguments.empty()) << line;
  }
}

TEST(LauncherCommandFile, TakesExactlyOneLine) {
  EXPECT_EQ(tools::parse_command_file("QUORVA3\r\n").kind, Kind::EndSession);
  EXPECT_EQ(tools::parse_command_file("QUORVA3\n").kind, Kind::EndSession);
  EXPECT_EQ(tools::parse_command_file("QUORVA3").kind, Kind::EndSession);
  EXPECT_EQ(tools::parse_command_file("QUORVA3\r\n\x1A").kind, Kind::EndSession);
  EXPECT_EQ(tools::parse_command_file("kestrun N  SALES Y PLINK86\r\n").kind, Kind::Kestrun);

  EXPECT_EQ(tools::parse_command_file("").kind, Kind::Refused);
  EXPECT_EQ(tools::parse_command_file("\r\n").kind, Kind::Refused);
  EXPECT_EQ(tools::parse_command_file("QUORVA3\r\nkestrun N  SALES Y PLINK86\r\n").kind, Kind::Refused);
  EXPECT_EQ(tools::parse_command_file("\r\nQUORVA3\r\n").kind, Kind::Refused);
}

// A 0x1A byte ends the text: whatever follows it is never read.
TEST(LauncherCommandFile, IgnoresEverythingAfterTheEndOfTextByte) {
  const LineCase cases[] = {
      {"QUORVA3\x1A"
       "kestrun N  SALES Y PLINK86\r\n",
       Kind::EndSession,
       {}},
      {"QUORVA3\r\n\x1A\r\ndel *.*\r\n", Kind::EndSession, {}},
      {"kestrun N  SALES Y PLINK86\x1A X\r\n", Kind::Kestrun, {"N", "", "SALES", "Y", "PLINK86"}},
      {"kestrun N  SALES Y PLINK86\r\n\x1AQUORVA3\r\n", Kind::Kestrun, {"N", "", "SALES", "Y", "PLINK86"}},
      {"\x1AQUORVA3\r\n", Kind::Refused, {}},  // nothing before it: an empty file
  };
  for (const auto& c : cases) {
    LauncherCommand got = tools::parse_command_file(c.line);
    EXPECT_EQ(got.kind, c.kind) << testing::PrintToString(std::string(c.line)) << ": " << got.message;
    EXPECT_EQ(got.arguments, c.arguments) << testing::PrintToString(std::string(c.line));
  }
}

// ------------------------------------------------------------ session loop

// Records every start; a start of VANDOR leaves the next scripted command
// file (or none) as the real program would, or runs `vandor_does`.
class RecordingStarter : public tools::ProgramStarter {
 public:
  std::vector<std::string> absent;                        // programs that are not on the disk
  std::map<std::string, int> unstartable;                 // programs found whose start fails, with the errno
  std::vector<std::optional<std::string>> vandor_leaves;  // per VANDOR run
  std::function<void()> vandor_does;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  std::vector<bool> command_file_at_start;

  tools::ProgramRun run(const std::string& program, const std::vector<std::string>& arguments) override {
    tools::ProgramRun outcome;
    for (const auto& a : absent) {
      if (a == program) {
        outcome.found = false;
        outcome.error = ENOENT;
        return outcome;
      }
    }
    if (auto it = unstartable.find(program); it != unstartable.end()) {
      outcome.error = it->second;
      return outcome;
    }
    started.emplace_back(program, arguments);
    command_file_at_start.push_back(platform::file_exists("QUORVA1.BAT"));
    if (program == "VANDOR") {
      if (vandor_does) {
        vandor_does();
      } else {
        EXPECT_LT(vandor_runs_, vandor_leaves.size()) << "VANDOR started more often than scripted";
        if (vandor_runs_ < vandor_leaves.size() && vandor_leaves[vandor_runs_])
          write_file("QUORVA1.BAT", *vandor_leaves[vandor_runs_]);
      }
      ++vandor_runs_;
    }
    outcome.status = 0;
    return outcome;
  }

 private:
  std::size_t vandor_runs_ = 0;
};

class LauncherSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"FD01", "TABLE.KYS", "SCREEN.KYS", "FD01A", "RESERVED"}) write_file(name, "x");
  }
  testing_support::TempDir dir;
  RecordingStarter starter;
  std::ostringstream out;
  testing_support::VirtualClock clock;
};

TEST_F(LauncherSession, EndsWhenVandorLeavesTheClosingProcedure) {
  starter.vandor_leaves = {"QUORVA3\r\n"};
  EXPECT_EQ(tools::run_session(starter, out, clock), 0) << out.str();
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].first, "VANDOR");
  EXPECT_TRUE(starter.started[0].second.empty());
  EXPECT_FALSE(platform::file_exists("QUORVA1.BAT"));
}

TEST_F(LauncherSession, RunsKestrunWithItsArgumentsThenVandorAfresh) {
  starter.vandor_leaves = {"kestrun N  SALES Y PLINK86\r\n", "QUORVA3\r\n"};
  EXPECT_EQ(tools::run_session(starter, out, clock), 0) << out.str();
  ASSERT_EQ(starter.started.size(), 3u);
  EXPECT_EQ(starter.started[0].first, "VANDOR");
  EXPECT_EQ(starter.started[1].first, "kestrun");
  EXPECT_EQ(starter.started[1].second, (std::vector<std::string>{"N", "", "SALES", "Y", "PLINK86"}));
  // The command file is gone before the command runs, so it can never run twice.
  EXPECT_FALSE(starter.command_file_at_start[1]);
  EXPECT_EQ(starter.started[2].first, "VANDOR");
  EXPECT_FALSE(starter.command_file_at_start[2]);
}

TEST_F(LauncherSession, EndsWhenNoCommandFileIsLeft) {
  write_file("QUORVA1.BAT", "kestrun N  OLD Y PLINK86\r\n");  // left by an earlier session
  starter.vandor_leaves = {std::nullopt};                     // e.g. ended by the interrupt key
  EXPECT_EQ(tools::run_session(starter, out, clock), 0) << out.str();
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_FALSE(starter.command_file_at_start[0]);
}

TEST_F(LauncherSession, AnUnknownLineEndsTheSessionWithAMessage) {
  starter.vandor_leaves = {"del *.*\r\n"};
  EXPECT_EQ(tools::run_session(starter, out, clock), 1);
  EXPECT_EQ(starter.started.size(), 1u);
  EXPECT_NE(out.str().find("unknown command"), std::string::npos) << out.str();
  EXPECT_FALSE(platform::file_exists("QUORVA1.BAT"));
}

// A link that cannot run leaves the batch unlinked: the launcher says why,
// leaves the reason in the batch error file of the disk's definition
// directory (which the error-file review lists), and starts VANDOR again
// without a chain area, so that it opens with the review and the session
// goes on.
TEST_F(LauncherSession, ALinkThatCannotRunLeavesTheBatchErrorFileAndStartsVandorAgain) {
  const std::string fd01 = read_file(fs::path(QUORVA_SOURCE_DIR) / "data" / "FD01");
  ASSERT_EQ(fd01.substr(0, 2), "\r\n");  // an empty definition directory: the disk folder
  write_file("FD01", "DEF\\" + fd01);
  fs::create_directory("DEF");
  struct Case {
    const char* absent;  // or
    int error;           // the errno of a start that fails
    std::string reason;
  };
  for (const Case& c :
       {Case{"kestrun", 0, "program kestrun not found"},
        Case{nullptr, E2BIG, std::string("program kestrun cannot be started: ") + ::strerror(E2BIG)}}) {
    RecordingStarter s;
    if (c.absent) s.absent = {c.absent};
    else s.unstartable["kestrun"] = c.error;
    s.vandor_leaves = {"kestrun N DEF\\ SALES Y PLINK86\r\n", "QUORVA3\r\n"};
    std::ostringstream o;
    EXPECT_EQ(tools::run_session(s, o, clock), 0) << o.str();
    ASSERT_EQ(s.started.size(), 2u) << o.str();
    EXPECT_EQ(s.started[1].first, "VANDOR");
    EXPECT_TRUE(s.started[1].second.empty());
    EXPECT_NE(o.str().find(c.reason + "; the batch was generated but not linked"), std::string::npos)
        << o.str();
    EXPECT_EQ(read_file("DEF/SALES.ERR"), "Batch SALES was generated but not linked: " + c.reason + "\r\n");
    fs::remove("DEF/SALES.ERR");
  }

  // A command line naming another folder, or no valid batch, writes nothing.
  for (const char* line : {"kestrun N OTHER\\ SALES Y PLINK86\r\n", "kestrun N DEF\\ ../X Y PLINK86\r\n"}) {
    RecordingStarter s;
    s.absent = {"kestrun"};
    s.vandor_leaves = {line, "QUORVA3\r\n"};
    std::ostringstream o;
    EXPECT_EQ(tools::run_session(s, o, clock), 0) << o.str();
    EXPECT_EQ(s.started.size(), 2u) << line;
    EXPECT_TRUE(fs::is_empty("DEF")) << line;
    EXPECT_FALSE(fs::exists("OTHER")) << line;
  }
}

TEST_F(LauncherSession, AnAbsentVandorEndsTheSessionWithAMessage) {
  starter.absent = {"VANDOR"};
  EXPECT_EQ(tools::run_session(starter, out, clock), 1);
  EXPECT_NE(out.str().find("VANDOR not found"), std::string::npos) << out.str();
}

// A program that is there but cannot be started is named with the reason,
// never reported as missing.
TEST_F(LauncherSession, AVandorThatCannotStartIsNamedWithTheReason) {
  starter.unstartable["VANDOR"] = EACCES;
  EXPECT_EQ(tools::run_session(starter, out, clock), 1);
  EXPECT_NE(out.str().find(std::string("VANDOR cannot be started: ") + ::strerror(EACCES)), std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("not found"), std::string::npos) << out.str();
}

// Runs a session in another thread. A launcher that waits for a writer of a
// named pipe would never come back: after a while the pipe gets the closing
// procedure from here, the case fails, and the session can end.
int session_that_cannot_hang(RecordingStarter& starter, std::ostream& out) {
  testing_support::VirtualClock clock;
  std::ostringstream thread_out;
  auto session =
      std::async(std::launch::async, [&] { return tools::run_session(starter, thread_out, clock); });
  if (session.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the session waits on QUORVA1.BAT";
    int fd = ::open("QUORVA1.BAT", O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      EXPECT_GT(::write(fd, "QUORVA3\r\n", 9), 0);
      ::close(fd);
    }
  }
  int status = session.get();
  out << thread_out.str();
  return status;
}

// "QUORVA1.BAT" that is no regular file: left over at the start, it stops
// the session before VANDOR runs; left by VANDOR, it ends the session with
// a message. Either way nothing waits on it.
TEST_F(LauncherSession, ACommandFileThatIsNoRegularFileIsRefused) {
  struct Case {
    const char* kind;
    std::function<void()> make;
    bool left_over;
    int status;
  };
  auto fifo = [] { ASSERT_EQ(::mkfifo("QUORVA1.BAT", 0600), 0) << ::strerror(errno); };
  auto folder = [] { fs::create_directory("QUORVA1.BAT"); };
  const Case cases[] = {
      {"a named pipe", fifo, true, 2},
      {"a named pipe", fifo, false, 1},
      {"a folder", folder, true, 2},
      {"a folder", folder, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.left_over ? ", left over" : ", left by VANDOR"));
    RecordingStarter s;
    if (c.left_over) {
      c.make();
      s.vandor_leaves = {std::nullopt};
    } else {
      s.vandor_does = c.make;
    }
    std::ostringstream o;
    EXPECT_EQ(session_that_cannot_hang(s, o), c.status);
    EXPECT_EQ(s.started.size(), c.left_over ? 0u : 1u);
    EXPECT_NE(o.str().find(std::string("QUORVA1.BAT is ") + c.kind + ", not a regular file"),
              std::string::npos)
        << o.str();
    fs::remove("QUORVA1.BAT");
  }
}

TEST_F(LauncherSession, RefusesAFolderThatIsNoQuorvaDisk) {
  fs::remove("FD01A");
  EXPECT_EQ(tools::run_session(starter, out, clock), 2);
  EXPECT_TRUE(starter.started.empty());
  EXPECT_NE(out.str().find("FD01A"), std::string::npos) << out.str();
}

// The real starter: a program in the current folder runs with the arguments
// as its argument list (the empty one kept, nothing read by a shell).
TEST(LauncherChildStarter, RunsTheProgramWithItsArgumentList) {
  testing_support::TempDir dir;
  write_file("LINKCMD", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > args.txt\nexit 3\n");
  fs::permissions("LINKCMD", fs::perms::owner_all);
  tools::ChildStarter starter;
  auto run = starter.run("LINKCMD", {"N", "", "SALES;rm", "Y", "$HOME"});
  ASSERT_TRUE(run.status);
  EXPECT_EQ(*run.status, 3);
  EXPECT_EQ(read_file("args.txt"), "5|N||SALES;rm|Y|$HOME|");
}

// A program that is not there is not found; one that is there but cannot be
// started says why, with the errno of the start.
TEST(LauncherChildStarter, TellsAMissingProgramFromOneThatCannotStart) {
  testing_support::TempDir dir;
  write_file("LINKCMD", "#!/bin/sh\nexit 0\n");
  write_file("NOTAPROG", "no program of this machine\n");
  for (const char* name : {"LINKCMD", "NOTAPROG"}) fs::permissions(name, fs::perms::owner_all);
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    bool found;
    int error;
  };
  const Case cases[] = {
      {"ABSENT", {}, false, ENOENT},
      {"LINKCMD", {"N", "", std::string(200000, 'X'), "Y", "PLINK86"}, true, E2BIG},
      {"NOTAPROG", {}, true, ENOEXEC},
  };
  tools::ChildStarter starter;
  for (const Case& c : cases) {
    tools::ProgramRun run = starter.run(c.program, c.arguments);
    EXPECT_FALSE(run.status) << c.program;
    EXPECT_EQ(run.found, c.found) << c.program;
    EXPECT_EQ(run.error, c.error) << c.program << ": " << ::strerror(run.error);
  }
}

// ------------------------------------------------------------ the date in FD01

// A disk with the installation's key table and an FD01 whose date text was
// written long ago, ten characters wide.
class LauncherDate : public ::testing::Test {
 protected:
  void SetUp() override {
    table = read_file(fs::path(QUORVA_SOURCE_DIR) / "data" / "TABLE.KYS");
    ASSERT_EQ(table.substr(0, 17), "\"\",ESC,Ctrl,E,B,3") << "the date order is item 4";
    for (const char* name : {"SCREEN.KYS", "FD01A", "RESERVED"}) write_file(name, "x");
    starter.vandor_leaves = {"QUORVA3\r\n"};
  }
  std::string table_in_order(char order) {
    std::string t = table;
    t[12] = order;
    return t;
  }
  testing_support::TempDir dir;
  std::string table;
  RecordingStarter starter;
  std::ostringstream out;
  testing_support::VirtualClock clock = five_march_2031();

 private:
  static testing_support::VirtualClock five_march_2031() {
    testing_support::VirtualClock c;
    c.y = 2031, c.m = 3, c.d = 5;
    return c;
  }
};

std::string fd01_with_date(const std::string& date, const std::string& end = "\r\n") {
  return end + "DEMO" + end + date + end + "0" + end + "QUORVA Development System" + end + "STANDARD" + end +
         "8" + end + "66" + end + "60" + end + "\"\x12\",80" + end + "\"\x0F\",132" + end + "7" + end + "1" +
         end + "C" + end;
}

// Record 3 becomes today's date in the key table's date order; every other
// byte of the file, and its permissions, stay as they were.
TEST_F(LauncherDate, ASessionStartPutsTodayIntoTheDateRecordAlone) {
  struct Case {
    char order;
    std::string before, after;  // the bytes around the date record
    const char* date;           // 5 March 2031
  };
  const std::string crlf = fd01_with_date("@"), lf = fd01_with_date("@", "\n");
  const std::string split_crlf = crlf.substr(0, crlf.find('@')), rest_crlf = crlf.substr(crlf.find('@') + 1);
  const std::string split_lf = lf.substr(0, lf.find('@')), rest_lf = lf.substr(lf.find('@') + 1);
  const Case cases[] = {
      {'E', split_crlf, rest_crlf, "05/03/31"},
      {'A', split_crlf, rest_crlf, "03/05/31"},
      {'X', split_crlf, rest_crlf, "03/05/31"},  // any order but E is month first
      {'E', split_lf, rest_lf, "05/03/31"},
      {'A', split_lf, rest_lf, "03/05/31"},
      // Bytes after the end-of-text byte are no records, but they stay.
      {'E', split_crlf,
       rest_crlf + "\x1A"
                   "01/01/2026\r\n",
       "05/03/31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("order ") + c.order + (c.before[0] == '\n' ? ", LF lines" : ", CR LF lines"));
    write_file("TABLE.KYS", table_in_order(c.order));
    write_file("FD01", c.before + "01/01/2026" + c.after);
    fs::permissions("FD01", fs::perms(0640));
    RecordingStarter s;
    s.vandor_leaves = {"QUORVA3\r\n"};
    std::ostringstream o;
    ASSERT_EQ(tools::run_session(s, o, clock), 0) << o.str();
    EXPECT_EQ(o.str(), "");
    const std::string now = read_file("FD01");
    EXPECT_EQ(now, c.before + c.date + c.after);
    EXPECT_EQ(framework::parse_config(now).date_text, c.date);
    EXPECT_EQ(static_cast<int>(fs::status("FD01").permissions() & fs::perms::all), 0640);
    ASSERT_EQ(s.started.size(), 1u);
  }
  // No temporary file is left beside it.
  for (const auto& entry : fs::directory_iterator(".")) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

// The session takes the date of its clock, a leap day included.
TEST_F(LauncherDate, TheDateIsTheClocksDate) {
  write_file("TABLE.KYS", table);
  write_file("FD01", fd01_with_date("01/01/2026"));
  clock.y = 2032, clock.m = 2, clock.d = 29;
  ASSERT_EQ(tools::run_session(starter, out, clock), 0) << out.str();
  EXPECT_EQ(framework::parse_config(read_file("FD01")).date_text, "29/02/32");
}

// FD01 short of its records, or a key table that cannot be read: FD01 is
// left exactly as it is with a message naming the file, and the session goes
// on (VANDOR reports the damaged file itself).
TEST_F(LauncherDate, ADamagedFileLeavesFd01AloneWithAMessage) {
  const std::string whole = fd01_with_date("01/01/2026");
  struct Case {
    std::string fd01;
    bool table_readable;
    const char* names;
  };
  const Case cases[] = {
      {"\r\nDEMO\r\n", true, "FD01"},                         // no date record
      {whole.substr(0, whole.rfind("C\r\n")), true, "FD01"},  // thirteen records
      {"\r\nDEMO\r\n\x1A"
       "01/01/2026\r\n0\r\n",
       true, "FD01"},  // ended before record 3
      {whole, false, "TABLE.KYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.fd01));
    write_file("TABLE.KYS", c.table_readable ? table : "x");
    write_file("FD01", c.fd01);
    RecordingStarter s;
    s.vandor_leaves = {"QUORVA3\r\n"};
    std::ostringstream o;
    EXPECT_EQ(tools::run_session(s, o, clock), 0);
    EXPECT_EQ(read_file("FD01"), c.fd01);
    EXPECT_NE(o.str().find(std::string("quorva: ") + c.names), std::string::npos) << o.str();
    EXPECT_NE(o.str().find("the date in FD01 is left as it is"), std::string::npos) << o.str();
    EXPECT_EQ(s.started.size(), 1u);
  }
}

// ------------------------------------------------------------ init

// Counts the keys of a keyed file and returns them in order.
std::vector<std::string> keys_of(platform::KeyedEngine& engine, const std::string& file,
                                 int* key_length = nullptr) {
  platform::EngineRequest r;
  r.filename = file;
  r.channel = 1;
  r.function = platform::kFnOpen;
  engine.call(r);
  EXPECT_EQ(r.error_code, 0) << file;
  if (key_length) *key_length = r.key_length;
  std::vector<std::string> keys;
  r.function = platform::kFnFindGreaterOrEqual;
  r.key_in.assign(platform::kKeyFieldLength, '\0');
  for (engine.call(r); r.error_code == 0; engine.call(r)) {
    keys.push_back(r.key_out.substr(0, r.key_length));
    r.function = platform::kFnFindNext;
  }
  platform::EngineRequest close;
  close.function = platform::kFnCloseAll;
  engine.call(close);
  return keys;
}

std::string padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), '\0'); }

TEST(LauncherInit, CopiesTheDefaultFilesAndBuildsTheReservedWordFile) {
  testing_support::TempDir dir;
  const fs::path data = fs::path(dir.path()) / "data";
  fs::create_directories(data);
  const std::map<std::string, std::string> defaults = {
      {"TABLE.KYS", "table\r\n"}, {"SCREEN.KYS", "screen\r\n"}, {"FD01", "fd01\r\n"}, {"FD01A", "fd01a\r\n"}};
  for (const auto& [name, bytes] : defaults) write_file(data / name, bytes);
  write_file(data / "RESERVED.txt", "# words\r\nDATE\r\nrecno\r\n\r\nNAME\r\n");

  std::ostringstream out;
  const fs::path disk = fs::path(dir.path()) / "disk";
  ASSERT_EQ(tools::init_disk(disk, false, {data, data}, out, out), 0) << out.str();
  for (const auto& [name, bytes] : defaults) EXPECT_EQ(read_file(disk / name), bytes) << name;
  EXPECT_TRUE(tools::is_quorva_disk(disk, nullptr));

  platform::KeyedEngine engine;
  int key_length = 0;
  auto keys = keys_of(engine, (disk / "RESERVED.").string(), &key_length);
  EXPECT_EQ(key_length, 10);
  EXPECT_EQ(keys, (std::vector<std::string>{padded("DATE", 10), padded("NAME", 10), padded("RECNO", 10)}));

  // A second init never touches a disk.
  std::ostringstream again;
  EXPECT_NE(tools::init_disk(disk, false, {data, data}, again, again), 0);
  EXPECT_NE(again.str().find("is not empty"), std::string::npos) << again.str();
  for (const auto& [name, bytes] : defaults) EXPECT_EQ(read_file(disk / name), bytes) << name;
}

// The entries of a folder, by name, sorted; hidden ones included.
std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A copy of the source tree's data and demo folders that a case may spoil.
struct InitSources {
  explicit InitSources(const fs::path& root) : data(root / "data"), demo(root / "demo") {
    const fs::path source = QUORVA_SOURCE_DIR;
    fs::create_directories(root);
    fs::copy(source / "data", data, fs::copy_options::recursive);
    fs::copy(source / "demo", demo, fs::copy_options::recursive);
  }
  fs::path data, demo;
};

// A fresh disk is laid out in an empty or absent folder, all or nothing:
// whatever fails part-way, the place is left exactly as it was (no half
// disk, no temporary folder beside it or in it), and the message says
// quorva and the system's reason.
struct InitFailure {
  const char* name;
  std::function<void(InitSources&, const fs::path& disk)> arrange;  // spoils the sources or the place
  const char* message;                                              // in the error output
};

class LauncherInitFailure : public testing::TestWithParam<InitFailure> {};

TEST_P(LauncherInitFailure, LeavesThePlaceAsItWas) {
  testing_support::TempDir dir;
  const fs::path root = fs::path(dir.path());
  InitSources sources(root / "sources");
  const fs::path parent = root / "home", disk = parent / "disk";
  fs::create_directories(parent);
  GetParam().arrange(sources, disk);
  const std::vector<std::string> parent_before = entries_of(parent), disk_before = entries_of(disk);
  const bool existed = fs::exists(disk);

  std::ostringstream out, err;
  EXPECT_EQ(tools::init_disk(disk, true, {sources.data, sources.demo}, out, err), 1);
  EXPECT_NE(err.str().find(GetParam().message), std::string::npos) << err.str();
  EXPECT_EQ(err.str().rfind("quorva: ", 0), 0u) << err.str();
  EXPECT_EQ(err.str().find("tkam"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(entries_of(parent), parent_before);
  EXPECT_EQ(fs::exists(disk), existed);
  EXPECT_EQ(entries_of(disk), disk_before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherInitFailure,
    testing::Values(
        InitFailure{"NoDemoFolder", [](InitSources& s, const fs::path&) { fs::remove_all(s.demo); },
                    "demo manifest"},
        InitFailure{"NoDemoFolderIntoAnEmptyFolder",
                    [](InitSources& s, const fs::path& disk) {
                      fs::remove_all(s.demo);
                      fs::create_directories(disk);
                    },
                    "No such file or directory"},
        InitFailure{"ADumpMissingAfterOthersAreLoaded",
                    [](InitSources& s, const fs::path&) { fs::remove(s.demo / "CUSTRPT.PD.dump"); },
                    "CUSTRPT.PD.dump: No such file or directory"},
        InitFailure{"ADumpThatIsAFolder",
                    [](InitSources& s, const fs::path&) {
                      fs::remove(s.demo / "CUSTRPT.PD.dump");
                      fs::create_directories(s.demo / "CUSTRPT.PD.dump");
                    },
                    "CUSTRPT.PD.dump: a folder"},
        InitFailure{"AKeyedFileListedTwice",
                    [](InitSources& s, const fs::path&) {
                      std::ofstream(s.demo / "disk.txt", std::ios::app) << "keyed DEMO.SY 110 U\n";
                    },
                    "DEMO.SY: already exists"},
        InitFailure{"NoDefaultKeyTable",
                    [](InitSources& s, const fs::path&) { fs::remove(s.data / "TABLE.KYS"); },
                    "TABLE.KYS: No such file or directory"},
        InitFailure{
            "AFolderHoldingAFile",
            [](InitSources&, const fs::path& disk) {
              fs::create_directories(disk);
              write_file(disk / "notes.txt", "mine\n");
            },
            "is not empty (it holds notes.txt); a fresh disk is laid out in an empty or absent folder"},
        InitFailure{"AFolderHoldingTheUsersOwnDemoSystem",
                    [](InitSources&, const fs::path& disk) {
                      fs::create_directories(disk);
                      write_file(disk / "DEMO.SY", "mine\n");
                    },
                    "is not empty (it holds DEMO.SY)"},
        InitFailure{"AFileInPlaceOfTheFolder",
                    [](InitSources&, const fs::path& disk) { write_file(disk, "mine\n"); },
                    "is a file; a fresh disk is laid out in an empty or absent folder"},
        InitFailure{"AFolderWhoseParentIsMissing",
                    [](InitSources&, const fs::path& disk) { fs::remove_all(disk.parent_path()); },
                    "cannot create the folder"}),
    [](const testing::TestParamInfo<InitFailure>& info) { return std::string(info.param.name); });

// The case of a missing parent names the system's reason too, and neither
// the parent nor the folder is made.
TEST(LauncherInit, AMissingParentIsNamedWithTheReason) {
  testing_support::TempDir dir;
  const fs::path disk = fs::path(dir.path()) / "no" / "disk";
  std::ostringstream out, err;
  const fs::path source = QUORVA_SOURCE_DIR;
  EXPECT_EQ(tools::init_disk(disk, false, {source / "data", source / "demo"}, out, err), 1);
  EXPECT_NE(err.str().find("cannot create the folder " + disk.string() + ": No such file or directory"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(fs::exists(disk.parent_path()));
}

// On success init says what it laid out and how to start a session there;
// into an empty folder the disk's files land in the folder itself, with
// nothing else beside them.
TEST(LauncherInit, SaysWhatItLaidOutAndHowToStart) {
  testing_support::TempDir dir;
  const fs::path source = QUORVA_SOURCE_DIR;
  const fs::path disk = fs::path(dir.path()) / "my disk";
  fs::create_directories(disk);
  std::ostringstream out, err;
  ASSERT_EQ(tools::init_disk(disk, true, {source / "data", source / "demo"}, out, err, "/opt/q/bin/quorva"),
            0)
      << err.str();
  EXPECT_EQ(err.str(), "");
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A", "RESERVED.", "DEMO.SY", "CUSTRPT.PD"})
    EXPECT_NE(out.str().find(std::string(" ") + name), std::string::npos) << name << "\n" << out.str();
  EXPECT_NE(out.str().find("cd '" + disk.string() + "' && /opt/q/bin/quorva\n"), std::string::npos)
      << out.str();
  for (const std::string& name : entries_of(disk)) EXPECT_NE(name[0], '.') << name;
  EXPECT_EQ(entries_of(fs::path(dir.path())), std::vector<std::string>{"my disk"});
  EXPECT_TRUE(tools::is_quorva_disk(disk, nullptr));
}

// The files of a fresh disk belong to it: their mode is what the umask gives
// a new file, whatever the mode of the installed files they come from.
TEST(LauncherInit, NewFilesFollowTheUmask) {
  testing_support::TempDir dir;
  const fs::path source = QUORVA_SOURCE_DIR;
  const fs::path data = fs::path(dir.path()) / "data", demo = fs::path(dir.path()) / "demo";
  fs::create_directories(data);
  fs::create_directories(demo);
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A", "RESERVED.txt"})
    fs::copy_file(source / "data" / name, data / name);
  write_file(demo / "disk.txt", "copy NOTES\r\ncopy DEMO.BMF\r\n");
  write_file(demo / "NOTES", "notes\r\n");
  write_file(demo / "DEMO.BMF", "blocks\r\n");
  const std::pair<const char*, fs::perms> modes[] = {{"TABLE.KYS", fs::perms(0444)},
                                                     {"SCREEN.KYS", fs::perms(0700)},
                                                     {"FD01", fs::perms(0444)},
                                                     {"FD01A", fs::perms(0600)}};
  for (const auto& [name, mode] : modes) fs::permissions(data / name, mode);
  fs::permissions(demo / "NOTES", fs::perms(0700));
  fs::permissions(demo / "DEMO.BMF", fs::perms(0444));

  const mode_t saved = ::umask(022);
  std::ostringstream out;
  const fs::path disk = fs::path(dir.path()) / "disk";
  const int status = tools::init_disk(disk, true, {data, demo}, out, out);
  ::umask(saved);
  ASSERT_EQ(status, 0) << out.str();
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A", "NOTES", "DEMO.BMF"}) {
    EXPECT_EQ(static_cast<int>(fs::status(disk / name).permissions() & fs::perms::all), 0644) << name;
  }
  EXPECT_EQ(read_file(disk / "NOTES"), "notes\r\n");
  EXPECT_EQ(read_file(disk / "FD01"), read_file(data / "FD01"));
}

TEST(LauncherInit, RefusesReservedWordsThatCannotBeKeys) {
  std::string error;
  EXPECT_FALSE(tools::reserved_words("ELEVENCHARS\r\n", error));
  EXPECT_FALSE(tools::reserved_words("TWO WORDS\r\n", error));
  auto ok = tools::reserved_words("  TENCHARSXX  \r\n", error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, (std::vector<std::string>{"TENCHARSXX"}));
}

// The demo disk from the source tree: every keyed file of the manifest opens
// with all the keys of its dump, and the entries have the documented bytes.
TEST(LauncherInit, DemoDiskHoldsEveryKeyOfItsDumps) {
  testing_support::TempDir dir;
  const fs::path source = QUORVA_SOURCE_DIR;
  const tools::InstallFolders from{source / "data", source / "demo"};
  const fs::path disk = fs::path(dir.path()) / "disk";
  std::ostringstream out;
  ASSERT_EQ(tools::init_disk(disk, true, from, out, out), 0) << out.str();
  ASSERT_TRUE(tools::is_quorva_disk(disk, nullptr));

  platform::KeyedEngine engine;
  std::istringstream manifest(read_file(from.demo / "disk.txt"));
  int keyed_files = 0;
  std::map<std::string, std::vector<std::string>> loaded;
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream words(line);
    std::string kind, name;
    int key_length = 0;
    words >> kind >> name >> key_length;
    if (kind == "copy") {
      EXPECT_TRUE(fs::exists(disk / name)) << name;
    }
    if (kind != "keyed") continue;
    ++keyed_files;
    std::istringstream dump(read_file(from.demo / (name + ".dump")));
    std::size_t lines = 0;
    for (std::string l; std::getline(dump, l);) lines += !l.empty();
    int opened_length = 0;
    loaded[name] = keys_of(engine, (disk / name).string(), &opened_length);
    EXPECT_EQ(opened_length, key_length) << name;
    EXPECT_EQ(loaded[name].size(), lines) << name;
  }
  EXPECT_GE(keyed_files, 4);

  // The system definition: its header first, then databases, fields, cross
  // references and index definitions.
  const auto& sy = loaded["DEMO.SY"];
  ASSERT_FALSE(sy.empty());
  EXPECT_EQ(sy.front().substr(0, 1), "A");
  int fields = 0;
  std::map<std::string, int> types;
  for (const auto& k : sy) {
    if (k[0] != 'C') continue;
    ++fields;
    types[k.substr(46, 2)]++;
    // A field entry is "C", name 10, file 10, description 25, type 2, width,
    // decimals, justify, fill, array flag, elements (int16), layout width, suffix.
    const std::string type = k.substr(46, 2);
    const int width = static_cast<unsigned char>(k[48]);
    const int decimals = static_cast<unsigned char>(k[49]);
    const char suffix = k[56];
    if (type == "NU") {
      EXPECT_EQ(suffix, width < 5 && decimals == 0 ? '%' : width < 7 ? '!' : '#') << k.substr(1, 10);
    } else if (type == "DA") {
      EXPECT_TRUE(suffix == '!' && width == 8 && k[55] == 8) << k.substr(1, 10);
    } else {
      EXPECT_EQ(suffix, '$') << k.substr(1, 10);
    }
    if (type == "LG") {
      EXPECT_EQ(width, 1);
    }
    EXPECT_TRUE(k[52] == 'Y' || k[52] == 'N');
    const int elements = static_cast<unsigned char>(k[53]) | static_cast<unsigned char>(k[54]) << 8;
    EXPECT_EQ(k[52] == 'Y', elements > 0) << k.substr(1, 10);
  }
  EXPECT_GE(fields, 40);
  for (const char* t : {"AN", "NA", "AO", "NU", "DA", "CA", "MO", "LG"}) EXPECT_GT(types[t], 0) << t;
  const std::string balance = padded("CBALANCE", 11) + padded("CUSTOMER", 10);
  bool found = false;
  for (const auto& k : sy) {
    if (k.compare(0, 21, balance) != 0) continue;
    found = true;
    EXPECT_EQ(k.substr(46, 2), "NU");
    EXPECT_EQ(k[48], 10);
    EXPECT_EQ(k[49], 2);
    EXPECT_EQ(k[56], '#');
  }
  EXPECT_TRUE(found);

  // Every program header: "A", the type 1-6, the description at offset 12
  // and the system name at offset 38, as the generator reads them.
  for (const auto& [name, keys] : loaded) {
    if (name.size() < 3 || name.substr(name.size() - 3) != ".PD") continue;
    ASSERT_FALSE(keys.empty()) << name;
    const std::string& header = keys.front();
    EXPECT_EQ(header[0], 'A') << name;
    EXPECT_TRUE(header[1] >= 1 && header[1] <= 6) << name;
    EXPECT_NE(header[12], '\0') << name;
    EXPECT_EQ(header.substr(38, 10), padded("DEMO", 10)) << name;
  }
  // The report format's print width 13.3 as an MBF single.
  bool format = false;
  for (const auto& k : loaded["CUSTLIST.PD"]) {
    if (k[0] != 'I') continue;
    format = true;
    EXPECT_EQ(k.substr(23, 4), "\xCD\xCC\x54\x84");
  }
  EXPECT_TRUE(format);
}

// Command lines the launcher cannot act on are usage errors (status 2),
// refused before anything is made or started.
TEST(LauncherMain, RefusesExtraAndRepeatedArguments) {
  testing_support::TempDir dir;
  const std::vector<std::vector<std::string>> wrong = {{"--help", "extra"},
                                                       {"-h", "init"},
                                                       {"--version", "x"},
                                                       {"init"},
                                                       {"init", "x", "y"},
                                                       {"init", "x", "--demo", "--demo"},
                                                       {"init", "--demo", "x", "-v"},
                                                       {"init", ""},
                                                       {"frobnicate"},
                                                       {"init", "--force", "x"}};
  for (const auto& args : wrong) {
    RecordingStarter starter;
    std::ostringstream out, err;
    std::string line;
    for (const auto& a : args) line += " " + a;
    EXPECT_EQ(tools::quorva_main(args, "quorva", starter, out, err), 2) << line;
    EXPECT_EQ(err.str().rfind("quorva: ", 0), 0u) << line << ": " << err.str();
    EXPECT_NE(err.str().find("usage: quorva"), std::string::npos) << line;
    EXPECT_EQ(out.str(), "") << line;
    EXPECT_TRUE(starter.started.empty()) << line;
    EXPECT_TRUE(entries_of(fs::path(dir.path())).empty()) << line;
  }
}

TEST(LauncherMain, ReportsVersionAndUsage) {
  RecordingStarter starter;
  std::ostringstream out, err;
  EXPECT_EQ(tools::quorva_main({"--version"}, "quorva", starter, out, err), 0);
  EXPECT_EQ(out.str(), "quorva 0.1.0\n");
  out.str("");
  EXPECT_EQ(tools::quorva_main({"--help"}, "quorva", starter, out, err), 0);
  EXPECT_NE(out.str().find("quorva init DIR"), std::string::npos);
  EXPECT_EQ(tools::quorva_main({"frobnicate"}, "quorva", starter, out, err), 2);
  EXPECT_EQ(tools::quorva_main({"init"}, "quorva", starter, out, err), 2);
  EXPECT_TRUE(starter.started.empty());
}

}  // namespace
