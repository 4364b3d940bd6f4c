// What the build back end reads: the hand-off values by position, the
// compiler switches of the Switches option, the names of the Objects and
// Libraries options, and the link command file of a batch.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backend/harbour.h"
#include "backend/job.h"
#include "backend/link_file.h"

namespace {

// The hand-off values as VANDOR hands a module on: review flag, system,
// type, code size, directory, program, batch mode, root mark, prefix, batch
// name, reserved, Generate, Compile, Networked, All Modules, Link, Linker,
// Switches, Libraries, Objects, compile-only, ten keywords, table size.
std::vector<std::string> handoff(const std::string& type, const std::string& batch, const std::string& prefix,
                                 const std::string& array_keyword) {
  std::vector<std::string> v = {
      "1", "DEMO", type, "1234",    "B:",    "SALESMNU",       batch,      "0", prefix, "SHOP", "", "Y", "N",
      "Y", "Y",    "Y",  "PLINK86", "/N /W", "Clipper,Extend", "ERRORSYS", "1"};
  for (const char* k :
       {"DIM", array_keyword.c_str(), "[", "]", "PARAMETERS", "ntx", "SCN_CLR(", ")", "IF", "LASTREC()"})
    v.push_back(k);
  v.push_back("50");
  return v;
}

TEST(HandoffJob, ValuesAreReadByTheirPositions) {
  std::string problem;
  auto job = backend::read_job(handoff("5", "Y", "B", "DECLARE"), problem);
  ASSERT_TRUE(job) << problem;
  EXPECT_EQ(job->system, "DEMO");
  EXPECT_EQ(job->program_type, 5);
  EXPECT_EQ(job->directory, "B:");
  EXPECT_EQ(job->program, "SALESMNU");
  EXPECT_TRUE(job->batch);
  EXPECT_EQ(job->prefix, "B");
  EXPECT_EQ(job->batch_name, "SHOP");
  EXPECT_TRUE(job->generate);
  EXPECT_FALSE(job->compile);
  EXPECT_TRUE(job->link);
  EXPECT_EQ(job->switches, "/N /W");
  EXPECT_EQ(job->libraries, "Clipper,Extend");
  EXPECT_EQ(job->objects, "ERRORSYS");
  EXPECT_TRUE(job->compile_only);
  EXPECT_EQ(job->dialect, backend::Dialect::C);
  EXPECT_EQ(job->object_file(), "B:SALESMNU.OBJ");

  job = backend::read_job(handoff("4", "N", "", "DIMENSION"), problem);
  ASSERT_TRUE(job) << problem;
  EXPECT_EQ(job->dialect, backend::Dialect::F);
  EXPECT_EQ(job->object_file(), "B:SALESMNU.FOX");
  EXPECT_EQ(backend::type_name(job->program_type), "Report");
}

TEST(HandoffJob, ValuesThatCannotBeUsedAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> values;
  };
  std::vector<Case> cases = {
      {"too few values", std::vector<std::string>(31, "")},
      {"type 7", handoff("7", "N", "", "DECLARE")},
      {"type not a digit", handoff("X", "N", "", "DECLARE")},
      {"prefix of two letters", handoff("5", "Y", "BC", "DECLARE")},
      {"prefix not a letter", handoff("5", "Y", "1", "DECLARE")},
  };
  auto with = [](std::vector<std::string> v, std::size_t at, const std::string& value) {
    v[at] = value;
    return v;
  };
  cases.push_back({"program name with a folder", with(handoff("5", "N", "", "DECLARE"), 5, "../X")});
  cases.push_back({"batch name empty in a batch", with(handoff("5", "Y", "", "DECLARE"), 9, "")});
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(backend::read_job(c.values, problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
  }
}

// The fault of a missing Harbour names the variable, in lines the
// error-file review shows whole.
TEST(FindHarbour, AMissingHarbourNamesTheVariableInLinesOfTheReviewsWidth) {
  const char* old_harbour = std::getenv("QUORVA_HARBOUR");
  const std::string saved_harbour = old_harbour ? old_harbour : "", saved_path = std::getenv("PATH");
  ::unsetenv("QUORVA_HARBOUR");
  ::setenv("PATH", "/nonexistent", 1);
  std::string problem;
  EXPECT_FALSE(backend::find_harbour(problem));
  ::setenv("QUORVA_HARBOUR", "/nonexistent", 1);
  std::string with_prefix;
  EXPECT_FALSE(backend::find_harbour(with_prefix));
  ::setenv("PATH", saved_path.c_str(), 1);
  if (old_harbour) ::setenv("QUORVA_HARBOUR", saved_harbour.c_str(), 1);
  else ::unsetenv("QUORVA_HARBOUR");

  EXPECT_EQ(problem,
            "Harbour not found: set QUORVA_HARBOUR to the folder holding bin/harbour\n"
            "and bin/hbmk2, or put them on the PATH");
  EXPECT_EQ(with_prefix,
            "Harbour not found: QUORVA_HARBOUR=/nonexistent\nholds no bin/harbour and bin/hbmk2");
}

TEST(CompilerSwitches, DosSwitchesBecomeHarbours) {
  struct Case {
    const char* given;
    std::vector<std::string> flags, passed_over;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"/N /W", {"-n", "-w"}, {}},
      {"/n/w/es2", {"-n", "-w", "-es2"}, {}},
      {"-b -dDEMO=1", {"-b", "-dDEMO=1"}, {}},
      {"/A /L /M /P /Q /V /Z", {"-a", "-l", "-m", "-p", "-q", "-v", "-z"}, {}},
      {"/Iinclude /Ustd.ch", {"-iinclude", "-ustd.ch"}, {}},
      {"/S /Oout /R /T", {}, {"/S", "/Oout", "/R", "/T"}},
  };
  for (const Case& c : cases) {
    const backend::CompilerSwitches s = backend::compiler_switches(c.given);
    EXPECT_EQ(s.flags, c.flags) << c.given;
    EXPECT_EQ(s.passed_over, c.passed_over) << c.given;
  }
}

TEST(OptionNames, CommaListsAndTheDosToolsNames) {
  EXPECT_EQ(backend::option_names(" Clipper, Dorvik ,,Extend "),
            (std::vector<std::string>{"Clipper", "Dorvik", "Extend"}));
  EXPECT_TRUE(backend::option_names("").empty());
  for (const char* dos : {"Clipper", "DORVIK", "extend", "ERRORSYS"})
    EXPECT_TRUE(backend::dos_library(dos)) << dos;
  EXPECT_FALSE(backend::dos_library("ncurses"));
}

// The link command file of three modules A, B and C, the second with an
// overlay file of its own, Objects ERRORSYS and the default libraries.
TEST(LinkCommands, TheThreeModuleBatch) {
  const std::string text =
      "batch\r\nuppercase\r\nfile B:A,ERRORSYS\r\noutput B:SALES\r\nsearch Clipper,Dorvik,Extend\r\n"
      "beginarea\r\nsection into B:B.OVL file B:B\r\nsection file B:C\r\nendarea\r\n";
  std::string problem;
  auto c = backend::read_link_commands(text, problem);
  ASSERT_TRUE(c) << problem;
  EXPECT_EQ(c->modules, (std::vector<std::string>{"B:A", "B:B", "B:C"}));
  EXPECT_EQ(c->objects, std::vector<std::string>{"ERRORSYS"});
  EXPECT_EQ(c->output, "B:SALES");
  EXPECT_EQ(c->libraries, (std::vector<std::string>{"Clipper", "Dorvik", "Extend"}));

  c = backend::read_link_commands("file A\noutput S\nsearch \nbeginarea\nendarea\n", problem);
  ASSERT_TRUE(c) << problem;
  EXPECT_EQ(c->modules, std::vector<std::string>{"A"});
  EXPECT_TRUE(c->libraries.empty());
}

TEST(LinkCommands, DamagedFilesAreRefusedWithTheLine) {
  const char* damaged[] = {
      "output S\r\n",                              // no file line
      "file A\r\n",                                // no output line
      "file A\r\nfile B\r\noutput S\r\n",          // a second file line
      "file A\r\noutput S\r\nsection file B\r\n",  // a section outside the area
      "file A\r\noutput S\r\nbeginarea\r\n",       // the area not ended
      "file A\r\noutput S\r\nrun rm -rf\r\n",      // an unknown directive
      "file A\r\noutput S\r\nbeginarea\r\nsection B\r\nendarea\r\n",
  };
  for (const char* text : damaged) {
    std::string problem;
    EXPECT_FALSE(backend::read_link_commands(text, problem)) << text;
    EXPECT_NE(problem.find("link command file"), std::string::npos) << problem;
  }
}

}  // namespace
