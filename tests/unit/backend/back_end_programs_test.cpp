// The back end's programs started as they are not meant to be: VOSTIL and
// VIMBRA from the shell, without VANDOR's hand-off; and kestrun as the
// launcher runs it: a command line other than the batch link's five
// arguments is refused; a link command file that cannot be read or used,
// and a module without its object file, leave the reason in the batch error
// file, with status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/captured_run.h"
#include "tests/support/test_helpers.h"
#include "tests/support/test_machine.h"

namespace {

platform::CapturedRun started(const std::string& program, const std::vector<std::string>& arguments) {
  auto run = platform::run_captured(std::string(QUORVA_BIN_DIR) + "/" + program, arguments);
  return run ? *run : platform::CapturedRun{-1, program + " cannot be started"};
}

platform::CapturedRun kestrun(const std::vector<std::string>& arguments) {
  return started("kestrun", arguments);
}

TEST(BackEndPrograms, WithoutTheHandOffVostilAndVimbraChangeNothing) {
  testing_support::TempDir dir;
  for (const char* program : {"VOSTIL", "VIMBRA"}) {
    const platform::CapturedRun run = started(program, {});
    EXPECT_EQ(run.status, 2) << program;
    EXPECT_NE(run.output.find(std::string(program) + ": no hand-off from VANDOR"), std::string::npos)
        << run.output;
    EXPECT_EQ(started(program, {"SALESMNU"}).status, 2) << program;
  }
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST(Kestrun, OnlyTheBatchLinksCommandLineIsTaken) {
  testing_support::TempDir dir;
  const std::vector<std::vector<std::string>> refused = {
      {},
      {"N", "", "SALES", "Y"},
      {"Y", "", "SALES", "Y", "PLINK86"},
      {"N", "", "../SALES", "Y", "PLINK86"},
      {"N", "", "SALES", "N", "PLINK86"},
  };
  for (const auto& arguments : refused) {
    const platform::CapturedRun run = kestrun(arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("usage: kestrun N DIRECTORY BATCH Y LINKER"), std::string::npos) << run.output;
  }
}

TEST(Kestrun, WhatKeepsTheBatchFromBeingLinkedIsInTheBatchErrorFile) {
  testing_support::TempDir dir;
  struct Case {
    const char* what;
    const char* link_file;  // nullptr: none
    const char* says;
  };
  const Case cases[] = {
      {"no link command file", nullptr,
       "The link command file SALES.LNK cannot be read: No such file or directory"},
      {"an unknown directive", "file A\r\noutput SALES\r\nexec rm\r\n", "unknown directive \"exec\""},
      {"a module without its object", "file A\r\noutput SALES\r\nbeginarea\r\nsection file B\r\nendarea\r\n",
       "The object file B.OBJ of the batch SALES is missing"},
  };
  testing_support::make_file("A.OBJ", "object");
  for (const Case& c : cases) {
    std::filesystem::remove("SALES.LNK");
    if (c.link_file) testing_support::make_file("SALES.LNK", c.link_file);
    const platform::CapturedRun run = kestrun({"N", "", "SALES", "Y", "PLINK86"});
    EXPECT_EQ(run.status, 1) << c.what << ": " << run.output;
    EXPECT_NE(testing_support::contents("SALES.ERR").find(c.says), std::string::npos)
        << c.what << ": " << testing_support::contents("SALES.ERR");
    EXPECT_FALSE(std::filesystem::exists("SALES")) << c.what;
  }
}

}  // namespace
