// The chain area between programs: the file format and its checks, the
// private file read and deleted at start, finding the next program and
// executing it (in a forked child) with the chain file handed over.
#include "platform/chain_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/program_replacement.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using platform::ChainArea;

// Reads in binary so that CR LF and zero bytes come through unchanged. A file that cannot be
// opened gives an empty string.
std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary and closes at the end of its statement. The content is therefore
// complete before the mode is set, and no writer is left open that would keep Linux from executing
// the file.
void make_file(const fs::path& p, const std::string& bytes, fs::perms perms) {
  std::ofstream(p, std::ios::binary) << bytes;
  fs::permissions(p, perms);
}

// Mode 600, the one a chain file must have. The script in the exec test reads it back as text.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec;

// The values are picked to strain the format: empty, zero and 0xff bytes, leading and double
// blanks, a percent sign and a CR LF. Strings with a zero byte need their length given, or they
// would end there.
ChainArea sample_area() {
  ChainArea area;
  area.chain_indicator = 1;
  area.stage_values = {"6", "", std::string("\0\xff", 2), " two  blanks ", "100%", "a\r\nb", "-"};
  area.handoff_values = {"B:\\DEF\\", "REPORT1"};
  platform::OpenChannel with_position;
  with_position.channel = 1;
  with_position.path = "disk/def dir/PROG1.PD";
  with_position.filename = "DEF DIR\\PROG1.PD";
  with_position.duplicate_flag = 'D';
  with_position.key_length = 95;
  with_position.position = std::string("A\0\xff key", 7);
  // Kept apart from the position itself, so that a channel without a position can be told from one
  // whose position is an empty string.
  with_position.has_position = true;
  platform::OpenChannel without;
  without.channel = 2;
  without.path = "SYS.SY";
  without.key_length = 110;
  area.channels = {with_position, without};
  return area;
}

// The sizes are asserted before the loop because it indexes both lists. A failing ASSERT leaves
// this function but not the test that called it.
void expect_same(const ChainArea& got, const ChainArea& want) {
  EXPECT_EQ(got.chain_indicator, want.chain_indicator);
  EXPECT_EQ(got.stage_values, want.stage_values);
  EXPECT_EQ(got.handoff_values, want.handoff_values);
  ASSERT_EQ(got.channels.size(), want.channels.size());
  for (std::size_t i = 0; i < got.channels.size(); ++i) {
    EXPECT_EQ(got.channels[i].channel, want.channels[i].channel);
    EXPECT_EQ(got.channels[i].path, want.channels[i].path);
    EXPECT_EQ(got.channels[i].filename, want.channels[i].filename);
    EXPECT_EQ(got.channels[i].duplicate_flag, want.channels[i].duplicate_flag);
    EXPECT_EQ(got.channels[i].key_length, want.channels[i].key_length);
    EXPECT_EQ(got.channels[i].position, want.channels[i].position);
    EXPECT_EQ(got.channels[i].has_position, want.channels[i].has_position);
  }
}

// Points XDG_RUNTIME_DIR at a fresh folder for the test and clears
// QUORVA_CHAIN before and after.
class ChainEnvironment : public ::testing::Test {
 protected:
  // The runtime folder lies inside the temporary one, so a test can check that nothing at all is
  // left in it.
  void SetUp() override {
    runtime_ = fs::path(dir_.path()) / "runtime";
    fs::create_directory(runtime_);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // The old value is copied before setenv, which may make the pointer from getenv invalid. The
    // optional keeps "not set" apart from "set but empty", so TearDown can restore either.
    saved_runtime_ = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv(platform::kChainVariable);
  }
  void TearDown() override {
    unsetenv(platform::kChainVariable);
    if (saved_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }
  // True only when the chain file and the folder made for it are both gone.
  bool runtime_is_empty() const { return fs::is_empty(runtime_); }

  testing_support::TempDir dir_;
  fs::path runtime_;
  std::optional<std::string> saved_runtime_;
};

// The target is written as VOLTRA3 and asked for as voltra3, so the match ignores case. On success
// the reason is emptied, even if it held something before.
TEST(ChainFormat, RoundTripKeepsEveryByte) {
  ChainArea area = sample_area();
  std::string text = platform::format_chain_area("VOLTRA3", area);
  std::string reason = "unset";
  auto back = platform::parse_chain_area(text, "voltra3", &reason);
  ASSERT_TRUE(back) << reason;
  EXPECT_EQ(reason, "");
  expect_same(*back, area);

  EXPECT_EQ(text.substr(0, text.find('\n')), "QUORVA-CHAIN 1");
  // 15 is the length of the expected line with its line feed: 6 + 1 + 7 + 1.
  EXPECT_EQ(text.substr(text.find('\n') + 1, 15), "TARGET VOLTRA3\n");
  // Outside line feeds the text must be printable ASCII. A raw line feed in a value would
  // otherwise be taken for the end of its line.
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (b >= 0x20 && b < 0x7f)) << "raw byte " << int(b);
  }
}

TEST(ChainFormat, EmptyAreaRoundTrips) {
  ChainArea area;
  auto back = platform::parse_chain_area(platform::format_chain_area("VESKAR", area), "VESKAR");
  ASSERT_TRUE(back);
  expect_same(*back, area);
}

TEST(ChainFormat, RefusesDamagedOrForeignText) {
  // The unchanged text must parse first. Without that check the cases below could fail for a
  // reason they all share and prove nothing. "%20" stands for the blank in "A B".
  const std::string good = "QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE A%20B\nEND\n";
  ASSERT_TRUE(platform::parse_chain_area(good, "VANDOR"));
  // A blank parts the fields of a CHANNEL line, so an empty last field shows as a blank at the
  // line end: "U 95 0 " has all its fields, while "U 95 0" lacks the position. Two blanks in a row
  // mean an empty field, as in the case without a file.
  struct Case {
    std::string text;
    const char* what;
  } cases[] = {
      {"", "empty"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE A%20B\n", "no END"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE A%20B\nEND", "no final line end"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nEND\nSTAGE X\n", "a line after END"},
      {"QUORVA-CHAIN 2\nTARGET VANDOR\nINDICATOR 1\nEND\n", "another version"},
      {"QUORVA-CHAIN\nTARGET VANDOR\nINDICATOR 1\nEND\n", "no version"},
      {"SOMETHING ELSE\nTARGET VANDOR\nINDICATOR 1\nEND\n", "not a chain file"},
      {"QUORVA-CHAIN 1\nTARGET VESKAR\nINDICATOR 1\nEND\n", "meant for another program"},
      {"QUORVA-CHAIN 1\nTARGET \nINDICATOR 1\nEND\n", "empty target"},
      {"QUORVA-CHAIN 1\nINDICATOR 1\nEND\n", "no target"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR x\nEND\n", "bad indicator"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 99999\nEND\n", "indicator beyond 16 bits"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nSTAGE 1\nEND\n", "no indicator"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE %G1\nEND\n", "bad escape"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE %4\nEND\n", "cut escape"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE A B\nEND\n", "raw blank in a value"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nSTAGE A\r\nEND\n", "raw CR in a value"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nEXTRA 1\nEND\n", "unknown line"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nINDICATOR 2\nEND\n", "indicator twice"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1 /A.PD A.PD U 95 0 \n"
       "CHANNEL 1 /B.PD B.PD U 95 0 \nEND\n",
       "channel twice"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 0 /A.PD A.PD U 95 0 \nEND\n", "channel 0"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1  A.PD U 95 0 \nEND\n", "channel without file"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1 /A.PD A.PD UD 95 0 \nEND\n", "two-byte flag"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1 /A.PD A.PD U -1 0 \nEND\n", "bad key length"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1 /A.PD A.PD U 95 2 \nEND\n",
       "bad position flag"},
      {"QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nCHANNEL 1 /A.PD A.PD U 95 0\nEND\n", "missing field"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so a reason found after the call was set by that call and not by
    // an earlier case.
    std::string reason;
    EXPECT_FALSE(platform::parse_chain_area(c.text, "VANDOR", &reason)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
  }
  std::string reason;
  // Element 7, counted from 0, is the text meant for VESKAR. A case inserted above it moves it,
  // and this number has to move along.
  platform::parse_chain_area(cases[7].text, "VANDOR", &reason);
  EXPECT_NE(reason.find("VESKAR"), std::string::npos) << reason;
}

// Starting without a predecessor is the normal case and not a problem, so the text is emptied.
TEST_F(ChainEnvironment, NoVariableMeansIndicatorZero) {
  std::string problem = "unset";
  ChainArea area = platform::read_chain_area("VANDOR", &problem);
  EXPECT_EQ(area.chain_indicator, 0);
  EXPECT_TRUE(area.stage_values.empty() && area.handoff_values.empty() && area.channels.empty());
  EXPECT_EQ(problem, "");
}

TEST_F(ChainEnvironment, PrivateFileReadOnceThenGone) {
  int error = -1;
  auto path = platform::write_chain_file("VOLTRA3", sample_area(), &error);
  ASSERT_TRUE(path) << error;
  // The file sits in a folder of its own below the runtime folder, hence two steps up. Both are
  // closed to other users: mode 600 for the file and 700 for the folder.
  EXPECT_EQ(path->parent_path().parent_path(), runtime_);
  EXPECT_EQ(fs::status(*path).permissions(), kOwnerOnly);
  EXPECT_EQ(fs::status(path->parent_path()).permissions(), fs::perms::owner_all);

  // Sets the variable by hand, in place of the exec that would hand it over.
  setenv(platform::kChainVariable, path->c_str(), 1);
  std::string problem;
  ChainArea area = platform::read_chain_area("VOLTRA3", &problem);
  EXPECT_EQ(problem, "");
  expect_same(area, sample_area());
  // After reading, the variable, the file and its folder are all gone, so the area can be taken
  // over once and does not pass on to programs started later.
  EXPECT_EQ(std::getenv(platform::kChainVariable), nullptr);
  EXPECT_FALSE(fs::exists(*path));
  EXPECT_TRUE(runtime_is_empty());
}

// The file is private and well formed but names another target. It is deleted all the same and
// nothing of it is used; the reason names the program it was meant for.
TEST_F(ChainEnvironment, FileForAnotherProgramIsDroppedWithAReason) {
  auto path = platform::write_chain_file("VESKAR", sample_area());
  ASSERT_TRUE(path);
  setenv(platform::kChainVariable, path->c_str(), 1);
  std::string problem;
  ChainArea area = platform::read_chain_area("VANDOR", &problem);
  EXPECT_EQ(area.chain_indicator, 0);
  EXPECT_TRUE(area.channels.empty());
  EXPECT_NE(problem.find("VESKAR"), std::string::npos) << problem;
  EXPECT_FALSE(fs::exists(*path));
  EXPECT_EQ(std::getenv(platform::kChainVariable), nullptr);
}

TEST_F(ChainEnvironment, DamagedPrivateFileIsDeleted) {
  fs::path file = runtime_ / "damaged";
  // The END line is missing. Since the file is private to its owner, it is deleted even though it
  // cannot be parsed, unlike the one others can read in the next test.
  make_file(file, "QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\n", kOwnerOnly);
  setenv(platform::kChainVariable, file.c_str(), 1);
  std::string problem;
  EXPECT_EQ(platform::read_chain_area("VANDOR", &problem).chain_indicator, 0);
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ChainEnvironment, FileOthersCanReadIsLeftAlone) {
  fs::path file = fs::path(dir_.path()) / "notes.txt";
  // The content is valid, so the read permission for others is the sole ground for refusing it.
  // The variable could point at a file that is no chain file, which is why it is not deleted.
  make_file(file, "QUORVA-CHAIN 1\nTARGET VANDOR\nINDICATOR 1\nEND\n", kOwnerOnly | fs::perms::others_read);
  setenv(platform::kChainVariable, file.c_str(), 1);
  std::string problem;
  EXPECT_EQ(platform::read_chain_area("VANDOR", &problem).chain_indicator, 0);
  EXPECT_FALSE(problem.empty());
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(std::getenv(platform::kChainVariable), nullptr);

  // The variable has to be set anew, because the call before has removed it. A path that does not
  // exist is also reported as a problem.
  setenv(platform::kChainVariable, (fs::path(dir_.path()) / "missing").c_str(), 1);
  EXPECT_EQ(platform::read_chain_area("VANDOR", &problem).chain_indicator, 0);
  EXPECT_FALSE(problem.empty());
}

// An installation folder and a current folder (someone else's disk) that
// both may hold programs of the same names.
class FindProgram : public testing::Test {
 protected:
  // The member dir is declared first because both paths are built from it.
  FindProgram() : installation(fs::path(dir.path()) / "install"), disk(fs::path(dir.path()) / "disk") {
    fs::create_directory(installation);
    fs::create_directory(disk);
    // Symbolic links in the temporary path are resolved, so that the paths compare equal to those
    // built from the current folder, which the system reports resolved.
    installation = fs::canonical(installation);
    disk = fs::canonical(disk);
    fs::current_path(disk);
  }
  testing_support::TempDir dir;  // also gives the current folder back
  fs::path installation, disk;
};

// A name found in the installation settles the matter, even when it cannot be started: VIRMOS
// lacks the execute permission and VULDEN is a folder, and neither falls back to the startable
// copy on the disk. Only a name the installation does not have is looked up in the current folder.
TEST_F(FindProgram, TheInstallationComesFirstTheCurrentFolderOnlyForOthers) {
  make_file(installation / "VESKAR", "#!/bin/sh\n", kExecutable);
  make_file(disk / "VESKAR", "#!/bin/sh\n", kExecutable);         // a stranger's own copy
  make_file(disk / "kestrun", "#!/bin/sh\n", kExecutable);        // a sibling outside the system
  make_file(installation / "VIRMOS", "#!/bin/sh\n", kOwnerOnly);  // installed, not startable
  make_file(disk / "VIRMOS", "#!/bin/sh\n", kExecutable);
  make_file(disk / "VELDA", "#!/bin/sh\n", kOwnerOnly);  // neither holds a startable one
  fs::create_directory(installation / "VULDEN");
  make_file(disk / "VULDEN", "#!/bin/sh\n", kExecutable);

  EXPECT_EQ(platform::find_program("VESKAR", installation), installation / "VESKAR");
  EXPECT_EQ(platform::find_program("kestrun", installation), disk / "kestrun");
  EXPECT_FALSE(platform::find_program("VIRMOS", installation));
  EXPECT_FALSE(platform::find_program("VULDEN", installation));
  EXPECT_FALSE(platform::find_program("VELDA", installation));
  EXPECT_FALSE(platform::find_program("VOKRANE", installation));
  // Names with a folder part, and PATH, are never searched.
  EXPECT_FALSE(platform::find_program("sh", installation));
  for (const char* name : {"./kestrun", "../disk/kestrun", "", "..", "."})
    EXPECT_FALSE(platform::find_program(name, installation)) << name;
}

// Without an installation named, it is the folder of the running program.
TEST_F(FindProgram, TheInstallationIsTheFolderOfTheRunningProgram) {
  EXPECT_EQ(platform::installation_folder(), fs::read_symlink("/proc/self/exe").parent_path());
  // The process number keeps two runs of this test at the same time from using the same file, as
  // the folder beside the program is shared.
  const std::string name = "QCHAIN" + std::to_string(::getpid());
  fs::path beside_me = platform::installation_folder() / name;
  // The probe creates the file if it can, and make_file then fills it. Where the folder is
  // read-only the test is skipped rather than failed.
  if (!std::ofstream(beside_me).is_open()) GTEST_SKIP() << "cannot write beside the test program";
  make_file(beside_me, "#!/bin/sh\n", kExecutable);
  make_file(disk / name, "#!/bin/sh\n", kExecutable);
  EXPECT_EQ(platform::find_program(name), beside_me);
  // With the installed copy gone, the same name now leads to the one on the disk, which shows that
  // the first result was a matter of order.
  fs::remove(beside_me);
  EXPECT_EQ(platform::find_program(name), disk / name);
}

TEST_F(ChainEnvironment, ExecHandsTheChainFileToTheNextProgram) {
  // The next program copies the file it was handed and notes its mode.
  fs::path program = fs::path(dir_.path()) / "VCHECK";
  // Each step of the script has an exit code of its own, so the status tells what went wrong: 3
  // for no file handed over, 4 for the copy, 5 for the mode.
  make_file(program,
            "#!/bin/sh\n"
            "[ -f \"$QUORVA_CHAIN\" ] || exit 3\n"
            "cp \"$QUORVA_CHAIN\" received || exit 4\n"
            "stat -c %a \"$QUORVA_CHAIN\" > mode || exit 5\n"
            "exit 0\n",
            kExecutable);
  ChainArea area = sample_area();
  // A successful exec replaces the process, which would end the test program itself, so it is done
  // in a child.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int error = platform::exec_program(program, area);
    // Reached only if the exec failed. _exit leaves without running the exit handlers copied from
    // the parent. Adding 100 keeps the code clear of 3 to 5: error 13 gives 113.
    _exit(100 + (error & 0x1f));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The script wrote to the current folder, which the child inherits, so the relative names mean
  // the same here.
  EXPECT_EQ(contents("mode"), "600\n");
  std::string reason;
  // The target is the file name of the program without its folder, so the copy must parse as meant
  // for VCHECK.
  auto received = platform::parse_chain_area(contents("received"), "VCHECK", &reason);
  ASSERT_TRUE(received) << reason;
  expect_same(*received, area);
}

TEST_F(ChainEnvironment, FailedExecRemovesTheChainFile) {
  fs::path program = fs::path(dir_.path()) / "NOTEXEC";
  make_file(program, "not a program\n", kOwnerOnly);
  // The file exists but has no execute permission. The call returns the error number to its
  // caller, with the variable and the chain file already cleared away.
  EXPECT_EQ(platform::exec_program(program, sample_area()), EACCES);
  EXPECT_EQ(std::getenv(platform::kChainVariable), nullptr);
  EXPECT_TRUE(runtime_is_empty());
  EXPECT_EQ(platform::exec_program(fs::path(dir_.path()) / "ABSENT", sample_area()), ENOENT);
  EXPECT_TRUE(runtime_is_empty());
  EXPECT_EQ(platform::exec_program("VCHECK", sample_area()), EINVAL);  // relative path
}

}  // namespace
