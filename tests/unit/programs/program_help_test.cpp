// Every program of the build from the shell: what --help says matches what
// the program does (the arguments it takes, the files it reads at its
// start, the name it runs under), --version names it, and extra or unknown
// arguments are usage errors (status 2) refused before a program takes the
// terminal or touches a file.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

std::string contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a program of this build with `args` (shell words) in the current
// folder, without a terminal.
ProgramRun run(const std::string& program, const std::string& args) {
  const std::string command =
      "'" + std::string(QUORVA_BIN_DIR) + "/" + program + "' " + args + " </dev/null >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  ProgramRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = contents("out.txt");
  r.err = contents("err.txt");
  return r;
}

struct HelpCase {
  const char* program;
  std::vector<const char*> says;     // every one of these is in the help
  std::vector<const char*> never;    // none of these is
  const char* an_argument_too_many;  // refused with status 2
};

class ProgramHelp : public testing::TestWithParam<HelpCase> {
 protected:
  testing_support::TempDir dir;
};

TEST_P(ProgramHelp, SaysWhatTheProgramDoes) {
  const HelpCase& c = GetParam();
  const ProgramRun help = run(c.program, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* text : c.says)
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  for (const char* text : c.never)
    EXPECT_EQ(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  const ProgramRun version = run(c.program, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string(c.program) + " 0.1.0\n");
}

TEST_P(ProgramHelp, RefusesArgumentsItDoesNotTake) {
  const HelpCase& c = GetParam();
  for (const std::string& args : {std::string("--help extra"), std::string("--version extra"),
                                  std::string("--no-such-option"), std::string(c.an_argument_too_many)}) {
    const ProgramRun r = run(c.program, args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.rfind(std::string(c.program) + ": ", 0), 0u) << args << ": " << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ProgramHelp,
    testing::Values(
        HelpCase{"VESKAR", {"Usage: VESKAR\n", "TABLE.KYS, SCREEN.KYS and FD01"}, {}, "CUSTLIST"},
        HelpCase{"VOLTRA3",
                 {"Usage: VOLTRA3 PROGRAM [STAGE]", "4 the report formats", "13 the report loops",
                  "14 the sub-totals", "the ranges", "TABLE.KYS, SCREEN.KYS and FD01"},
                 {},
                 "CUSTRPT 4 more"},
        HelpCase{"VANDOR", {"Usage: VANDOR\n", "TABLE.KYS and FD01"}, {"SCREEN.KYS"}, "SALESMNU"},
        HelpCase{"VOLTRA",
                 {"Usage: VOLTRA\n", "also started as VOLTRA1 and VOLTRA2", "TABLE.KYS and FD01"},
                 {"SCREEN.KYS"},
                 "CUSTRPT"},
        HelpCase{"VOLTRA1", {"VOLTRA1 - ", "(VOLTRA)"}, {"also started as", "SCREEN.KYS"}, "CUSTRPT"},
        HelpCase{"VOLTRA2", {"VOLTRA2 - ", "(VOLTRA)"}, {"also started as", "SCREEN.KYS"}, "CUSTRPT"},
        HelpCase{"VOSTIL", {"usage: VOSTIL\n", "NAME.GEN"}, {"QUORVA_HARBOUR"}, "SALESMNU"},
        HelpCase{"VIMBRA", {"usage: VIMBRA\n", "NAME.ERR", "QUORVA_HARBOUR"}, {}, "SALESMNU"},
        HelpCase{"kestrun",
                 {"usage: kestrun N DIRECTORY BATCH Y LINKER", "BATCH.ERR", "QUORVA_HARBOUR"},
                 {},
                 "N '' SHOP Y LINK more"},
        HelpCase{"quorva", {"quorva init DIR", "--demo"}, {}, "init disk --demo --demo"},
        HelpCase{
            "tkam", {"tkam create FILE KEYLENGTH [U|D]", "tkam load FILE [DUMP]"}, {}, "info A.SY more"}),
    [](const testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.program); });

}  // namespace
