// The batch link step run by the driver at the end of a batch: the link
// command file and the command line for the launcher, the batches that go
// to the error-file review instead, and the batches it refuses.
#include "tests/scenario/generator/vandor_fixture_g3.h"
#include "tools/quorva_launcher.h"

namespace {

using vandor_test::StepsFixture;
using Ending = vandor_test::VandorFixture::Ending;

// Modules A, B and C of batch SALES on the system DEMO; B has an overlay
// file of its own and is flagged "N".
class VandorBatchLink : public StepsFixture {
 protected:
  void SetUp() override {
    make_system("DEMO", "Demo system");
    for (const char* m : {"A", "B", "C"}) make_program(m, 1, "DEMO");
    write("SALES.BMF",
          "\"V2.0\"\r\n\"A\",\"\",\"\",\"\",\"Y\"\r\n\"B\",\"\",\"\",\"E\",\"N\"\r\n"
          "\"C\",\"\",\"\",\"\",\"Y\"\r\n");
  }
  // The batch is resumed after its last module.
  Ending resume_after_last() {
    write("bmf.$$$", "\"SALES\",\"C\"\r\n");
    return run("");
  }
  void expect_not_linked() {
    EXPECT_FALSE(exists("QUORVA1.BAT"));
    EXPECT_FALSE(exists("SALES.LNK"));
    EXPECT_FALSE(exists("bmf.$$$"));
  }
};

const char* const kSalesLink =
    "batch\r\nuppercase\r\nfile B:A,ERRORSYS\r\noutput B:SALES\r\nsearch "
    "Clipper,Dorvik,Extend\r\nbeginarea\r\n"
    "section into B:B.OVL file B:B\r\nsection file B:C\r\nendarea\r\n";

TEST_F(VandorBatchLink, ResumedBatchEndsWithTheLinkFilesOfItsLastModulesOptions) {
  set_definition_directory("B:");
  // The last module's system keeps the linker LINK and plus signs: the batch
  // is linked with PLINK86 directives and commas all the same.
  write("DEMO.GRF", "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"LINK\",\"\",\"Clipper+Dorvik+Extend\",\"ERRORSYS\"\r\n");
  Ending e = resume_after_last();
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_EQ(bytes("SALES.LNK"), kSalesLink);
  EXPECT_EQ(bytes("QUORVA1.BAT"), "kestrun N B: SALES Y PLINK86\r\n");
  EXPECT_FALSE(exists("bmf.$$$"));
}

TEST_F(VandorBatchLink, NothingToGenerateOrCompileLinksAtOnceWithTheAnsweredOptions) {
  set_definition_directory("B:");
  write("DEMO.GRF",
        "\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"TLINK\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n");
  write("SALES.ERR", "from an earlier run\r\n");  // deleted for the first module
  Ending e = run("SALES{Enter}N{Enter}N{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_EQ(bytes("SALES.LNK"), kSalesLink);
  EXPECT_EQ(bytes("QUORVA1.BAT"), "kestrun N B: SALES Y PLINK86\r\n");
  EXPECT_FALSE(exists("SALES.ERR"));
  EXPECT_FALSE(exists("bmf.$$$"));
}

TEST_F(VandorBatchLink, EmptyDefinitionDirectoryLeavesTwoBlanksTheLauncherReadsAsFiveArguments) {
  write("DEMO.GRF", "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"\",\"CLIPPER\",\"\"\r\n");
  EXPECT_EQ(resume_after_last().kind, Ending::ToSystem);
  EXPECT_EQ(bytes("SALES.LNK"),
            "batch\r\nuppercase\r\nfile A\r\noutput SALES\r\nsearch CLIPPER\r\nbeginarea\r\n"
            "section into B.OVL file B\r\nsection file C\r\nendarea\r\n");
  const std::string line = bytes("QUORVA1.BAT");
  EXPECT_EQ(line, "kestrun N  SALES Y PLINK86\r\n");
  tools::LauncherCommand c = tools::parse_command_file(line);
  ASSERT_EQ(c.kind, tools::LauncherCommand::Kind::Kestrun) << c.message;
  EXPECT_EQ(c.arguments, (std::vector<std::string>{"N", "", "SALES", "Y", "PLINK86"}));
}

TEST_F(VandorBatchLink, AnErrorFileNoLinkOrDialectFGoesToTheReviewInstead) {
  struct Case {
    const char* what;
    const char* dialect;
    const char* grf;
    bool error_file;
  };
  const char* linking = "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"\",\"X\",\"Y\"\r\n";
  for (const Case& c :
       {Case{"batch error file", "C", linking, true},
        Case{"Link N", "C", "\"Y\",\"Y\",\"Y\",\"N\",\"N\",\"PLINK86\",\"\",\"X\",\"Y\"\r\n", false},
        Case{"dialect F", "F", linking, false}}) {
    SCOPED_TRACE(c.what);
    set_dialect(c.dialect);
    write("DEMO.GRF", c.grf);
    if (c.error_file) write("SALES.ERR", "Generation of B failed\r\n");
    else platform::delete_file("SALES.ERR");
    chain.chain_indicator = 1;
    Ending e = resume_after_last();
    EXPECT_EQ(e.kind, Ending::Restart);
    EXPECT_EQ(chain.chain_indicator, 2);  // the review flag
    expect_not_linked();
  }
}

TEST_F(VandorBatchLink, TheRestartAfterAFailedBatchOpensWithTheReview) {
  write("SALES.ERR", "Generation of B failed\r\n");
  ASSERT_EQ(resume_after_last().kind, Ending::Restart);
  run("", chain.chain_indicator);
  EXPECT_NE(row(5).find("GENERATION / COMPILATION / LINK ERROR FILES"), std::string::npos);
  EXPECT_EQ(row(6).substr(3, 9), "SALES.ERR");
}

TEST_F(VandorBatchLink, BatchFileWithoutModuleLineIsRefusedAndNothingIsWritten) {
  write("SALES.BMF", "\"V2.0\"\r\n");
  write("bmf.$$$", "\"SALES\",\"A\"\r\n");
  run("");
  EXPECT_TRUE(shown("Batch mode file holds no module line"));
  expect_not_linked();
  // The same from the prompt; the refusal is said once.
  log.seen.clear();
  const int beeps = tm.sound.beeps;
  run("SALES{Enter}");
  EXPECT_TRUE(shown("Batch mode file holds no module line"));
  EXPECT_EQ(tm.sound.beeps - beeps, 1);
  expect_not_linked();
}

TEST_F(VandorBatchLink, DefinitionDirectoryWithABlankIsNotLinked) {
  std::filesystem::create_directory("MY DISK");
  set_definition_directory("MY DISK/");
  write("MY DISK/SALES.BMF", "A,,,\r\nB,,,E\r\n");
  write("bmf.$$$", "\"SALES\",\"B\"\r\n");
  run("");
  EXPECT_TRUE(shown("Batch SALES not linked: the definition directory name holds a blank"));
  EXPECT_FALSE(exists("QUORVA1.BAT"));
  EXPECT_FALSE(exists("MY DISK/SALES.LNK"));
  EXPECT_FALSE(exists("bmf.$$$"));
}

}  // namespace
