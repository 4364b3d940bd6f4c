// VANDOR's generation driver in-process: the screen, the load messages, the
// options and questions, batches with their refusals and resumption, the
// date-stamp rule, the dispatch with the hand-off values, and an absent
// code generator.
#include <ctime>

#include "generator/handoff.h"
#include "tests/scenario/generator/vandor_fixture.h"

namespace {

using vandor_test::VandorFixture;
using Ending = VandorFixture::Ending;

// Starts each test with system DEMO and program PROG1 in it. The options a run accepts go to
// DEMO.GRF, named after the system and not after the program, so tests of PROG1 check that file.
class VandorDriver : public VandorFixture {
 protected:
  void SetUp() override {
    make_system("DEMO", "Demo system");
    make_program("PROG1", 1, "DEMO");
  }
};

TEST_F(VandorDriver, ScreenLabelsBoxesAndPrompt) {
  run("{Esc}");
  EXPECT_NE(row(3).find("PROGRAM GENERATION"), std::string::npos);
  struct Label {
    int row, col;
    const char* text;
  };
  // Rows and columns count from 1, while substr counts from 0: "Program" at column 11 is read as
  // substr(10, 7). Only the first element needs to name Label, because it fixes the type of the
  // whole list.
  for (const Label& l : {Label{6, 11, "Program"},
                         {7, 11, "Type"},
                         {8, 11, "System"},
                         {10, 11, "Generate"},
                         {10, 41, "Networked"},
                         {11, 11, "Compile"},
                         {11, 41, "All Modules"},
                         {12, 11, "Link"},
                         {12, 41, "Linker"},
                         {14, 11, "Switches"},
                         {15, 11, "Objects"},
                         {16, 11, "Libraries"},
                         {18, 11, "Phase"},
                         {19, 11, "Code Size"}})
    EXPECT_EQ(row(l.row).substr(l.col - 1, std::string(l.text).size()), l.text) << l.text;
  // Frame corners, the rules' crossings with the frame and the column-21 rule.
  EXPECT_EQ(tm.video.at(5, 9).ch, 0xDA);
  // The arguments are row, then column. The frame runs from row 5, column 9 to row 20, column 68,
  // with rules across it at rows 9, 13 and 17. The rule at column 39 starts at row 9, and the one
  // at column 54 ends at row 13.
  EXPECT_EQ(tm.video.at(20, 68).ch, 0xD9);
  EXPECT_EQ(tm.video.at(9, 9).ch, 0xC3);
  EXPECT_EQ(tm.video.at(13, 68).ch, 0xB4);
  EXPECT_EQ(tm.video.at(5, 21).ch, 0xC2);
  EXPECT_EQ(tm.video.at(17, 21).ch, 0xC5);
  EXPECT_EQ(tm.video.at(9, 39).ch, 0xC2);
  EXPECT_EQ(tm.video.at(13, 54).ch, 0xC1);
  EXPECT_TRUE(shown("Enter a defined program name or Batch Mode File(.BMF) name"));
  EXPECT_TRUE(shown("Error Log Files may be examined by pressing ALT + J"));
}

TEST_F(VandorDriver, ReviewFlagFromTheShellAndTheAcceptKey) {
  // The second argument is the chain indicator the run starts with: 0 opens the review before the
  // prompt, 1 goes straight to the prompt.
  Ending e = run("{Esc}", 0);
  EXPECT_EQ(reviews, 1);  // started from the operating system
  EXPECT_EQ(e.kind, Ending::ToSystem);
  // The counter adds up over runs, so it is cleared to let the second run be checked alone.
  reviews = 0;
  run("{Alt+J}{Esc}", 1);
  EXPECT_EQ(reviews, 1);  // the accept key at the prompt, none at the start
}

TEST_F(VandorDriver, InvalidCodeGenerationType) {
  set_dialect("X");
  // No keys are needed: the type flag is refused before the prompt asks for anything.
  Ending e = run("");
  EXPECT_EQ(e.kind, Ending::Returned);  // the exit path to the main menu follows
  EXPECT_EQ(messages.at(0), "Alter your system information");
  EXPECT_EQ(messages.at(1), "Invalid code generation type flag");
}

// A keyed-file fault while the definition is read is one generation fault:
// one beep more than a definition without its header, the fault in the
// program's generation error file, and the run goes on as at not found.
TEST_F(VandorDriver, KeyedFaultReadingTheDefinitionIsReportedOnce) {
  // A readable keyed file whose single key is no header. It gives the number of beeps for a plain
  // "not found", which the broken file is measured against.
  make_keyed_file("NOHEAD.PD", {"Bxx"});
  write("BROKEN.PD", "not a keyed file\r\n");
  EXPECT_EQ(run("NOHEAD{Enter}").kind, Ending::ScriptOut);
  const int message_beeps = tm.sound.beeps;
  // Cleared so that the "not found" message checked at the end can only come from the second run.
  log.seen.clear();
  EXPECT_EQ(run("BROKEN{Enter}").kind, Ending::ScriptOut);
  // The beep counter is never reset here. If the first run brought it to 1, the second must add 2
  // and leave it at 3: the same message beep plus one for the fault.
  EXPECT_EQ(tm.sound.beeps - message_beeps, message_beeps + 1);
  EXPECT_EQ(bytes("BROKEN.GEN"),
            "ISAM ERROR - File specified is not a Varnok index file IN PROGRAM VANDOR\r\n");
  EXPECT_TRUE(shown("Header record on program definition not found"));
}

TEST_F(VandorDriver, DefinitionShownAndNoSystem) {
  make_program("LONE", 2, "");
  // The keys end while Generate is being asked, which leaves the loaded definition on the screen
  // for the row checks.
  EXPECT_EQ(run("LONE{Enter}").kind, Ending::ScriptOut);  // at the Generate question
  EXPECT_EQ(row(7).substr(23, 7), "Inquiry");
  EXPECT_EQ(row(8).substr(34, 19), "No system specified");
}

TEST_F(VandorDriver, SingleProgramHandsOnToVostilWithDefaults) {
  make_sibling("VOSTIL");
  // The first Enter ends the program name. The other nine accept Generate, Networked, Compile,
  // Link, Linker, Switches, Objects, Libraries and Proceed. All Modules is not asked outside a
  // batch.
  Ending e = run("PROG1{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  ASSERT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
  // The fields are Generate, Networked, Compile, All Modules, Link, Linker, Switches, libraries,
  // objects. Libraries come before objects here, although the screen has Objects first.
  EXPECT_EQ(bytes("DEMO.GRF"),
            "\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n");
  EXPECT_TRUE(exists("PROG1.PRG"));
  EXPECT_FALSE(exists("bmf.$$$"));
  // Values 12 to 20 repeat the nine options in the order of the options file. Value 7 is N outside
  // a batch, and value 21 is 0 when the source is to be generated and not just compiled.
  const std::vector<std::string> head = {"1",
                                         "DEMO",
                                         "1",
                                         "0",
                                         "",
                                         "PROG1",
                                         "N",
                                         "0",
                                         "",
                                         "",
                                         "",
                                         "Y",
                                         "Y",
                                         "Y",
                                         "Y",
                                         "Y",
                                         "PLINK86",
                                         "",
                                         "Clipper,Dorvik,Extend",
                                         "ERRORSYS",
                                         "0"};
  // Has to be an ASSERT: the iterator range and the numbered values below would run past the end
  // of a shorter list.
  ASSERT_GE(chain.handoff_values.size(), 32u);
  EXPECT_EQ(std::vector<std::string>(chain.handoff_values.begin(), chain.handoff_values.begin() + 21), head);
  // handoff() counts from 1, so 22 is the first value after the 21 compared above.
  EXPECT_EQ(handoff(22), "DIM");
  EXPECT_EQ(handoff(23), "DECLARE");
  EXPECT_EQ(handoff(31), "LASTREC()");
  EXPECT_EQ(handoff(32), "50");
  EXPECT_EQ(chain.chain_indicator, 1);
  EXPECT_TRUE(shown("Generation in progress. If required, press "));
}

TEST_F(VandorDriver, OptionsFileOutsideBatchGetsAllModulesYAndSeparatorRule) {
  make_sibling("VOSTIL");
  write("DEMO.GRF", "\"Y\",\"N\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"-q\",\"A+B+C\",\"X+Y\"\r\n");
  // Alt+J at the first question accepts all the options as loaded, and the last Enter answers
  // Proceed. The changes in the file therefore come from the driver: All Modules N becomes Y, and
  // with PLINK86 "A+B+C" becomes "A,B,C".
  Ending e = run("PROG1{Enter}{Alt+J}{Enter}");
  ASSERT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(bytes("DEMO.GRF"), "\"Y\",\"N\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"-q\",\"A,B,C\",\"X,Y\"\r\n");
}

TEST_F(VandorDriver, LinkOrTlinkTurnsCommasIntoPlusSigns) {
  make_sibling("VOSTIL");
  // Link, Linker: the Linker question takes LINK; Switches, Objects, Libraries kept.
  run("PROG1{Enter}{Enter}{Enter}{Enter}{Enter}{End}{BS}{BS}{BS}{BS}{BS}{BS}{BS}LINK{Enter}{Enter}{Enter}{"
      "Enter}"
      "{Enter}");
  EXPECT_EQ(bytes("DEMO.GRF"),
            "\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"LINK\",\"\",\"Clipper+Dorvik+Extend\",\"ERRORSYS\"\r\n");
}

TEST_F(VandorDriver, BackKeyOnGenerateAndOnCompile) {
  // Esc on Generate: the prompt again (then Esc leaves).
  Ending e = run("PROG1{Enter}{Esc}{Esc}");
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_FALSE(exists("DEMO.GRF"));
  // Generate N, then Esc on Compile returns to Generate (Networked does not apply).
  make_sibling("VOSTIL");
  // After Generate N the next question is Compile. If Esc did not lead back to Generate, the Y and
  // N that follow would answer other questions and the first three fields would differ.
  e = run("PROG1{Enter}N{Enter}{Esc}Y{Enter}N{Enter}{Alt+J}{Enter}");
  ASSERT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
  EXPECT_EQ(bytes("DEMO.GRF").substr(0, 11), "\"Y\",\"N\",\"Y\"");
}

TEST_F(VandorDriver, AllOptionsNGoesToTheMenuWritingOnlyTheOptionsFile) {
  // Counts the directory entries. A directory iterator can be walked only once, so the count after
  // the run needs a new one.
  auto before = std::distance(std::filesystem::directory_iterator("."), {});
  // Generate N drops the Networked question and Link N drops those about the linker, which leaves
  // one Enter for Proceed.
  Ending e = run("PROG1{Enter}N{Enter}N{Enter}N{Enter}{Enter}");
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_TRUE(exists("DEMO.GRF"));
  EXPECT_FALSE(exists("PROG1.PRG"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), before + 1);
}

class VandorDialectF : public VandorDriver {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the dialect is already F when DEMO
  // and PROG1 are made.
  VandorDialectF() { set_dialect("F"); }
};

TEST_F(VandorDialectF, NoLinkQuestionsAndFoxKeywords) {
  make_sibling("VOSTIL");
  // Generate, Networked, Compile, Switches, then Proceed.
  Ending e = run("PROG1{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}");
  ASSERT_EQ(e.kind, Ending::Replace);
  // Link is stored as N though it was never asked, and the linker, libraries and objects stay
  // empty instead of taking the defaults.
  EXPECT_EQ(bytes("DEMO.GRF"), "\"Y\",\"Y\",\"Y\",\"Y\",\"N\",\"\",\"\",\"\",\"\"\r\n");
  EXPECT_EQ(handoff(23), "DIMENSION");
  EXPECT_EQ(handoff(31), "RECCOUNT()");
  EXPECT_EQ(handoff(16), "N");
}

class VandorBatch : public VandorDriver {
 protected:
  void SetUp() override {
    // GoogleTest calls only the most derived SetUp, so without this call DEMO, which the modules
    // belong to, would not exist.
    VandorDriver::SetUp();
    make_program("MODA", 1, "DEMO");
    make_program("MODB", 1, "DEMO");
    make_sibling("VOSTIL");
    // The date rule can hand on to either program: VOSTIL to generate, VIMBRA to compile only.
    make_sibling("VIMBRA");
  }
};

TEST_F(VandorBatch, FirstModuleIsTheRootAndTheSecondGetsPrefixB) {
  write("SALES.BMF", "MODA,,,\r\nMODB,,,E\r\n");
  write("SALES.ERR", "old\r\n");
  Ending e = run("SALES{Enter}{Alt+J}{Enter}");
  ASSERT_EQ(e.kind, Ending::Replace);
  // The resume file names the batch and the module just started. The next run takes the module
  // after it, so it has to be written before the hand-off.
  EXPECT_EQ(bytes("bmf.$$$"), "\"SALES\",\"MODA\"\r\n");
  EXPECT_FALSE(exists("SALES.ERR"));
  EXPECT_EQ(handoff(6), "MODA");
  EXPECT_EQ(handoff(7), "Y");
  // Value 8 marks the root module and value 9 is the module's prefix, empty for the root. MODB
  // below gets 0 and "B".
  EXPECT_EQ(handoff(8), "1");
  EXPECT_EQ(handoff(9), "");
  EXPECT_EQ(handoff(10), "SALES");
  EXPECT_EQ(handoff(32), "1");  // no module uses a database file
  // Value 32 gives the number of rows that follow, each of 61 values: one row makes 32 + 61 = 93.
  EXPECT_EQ(chain.handoff_values.size(), 32u + 61u) << "one empty row follows the size";

  // The next run resumes without questions.
  e = run("");
  ASSERT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(handoff(6), "MODB");
  EXPECT_EQ(handoff(8), "0");
  EXPECT_EQ(handoff(9), "B");
  EXPECT_EQ(bytes("bmf.$$$"), "\"SALES\",\"MODB\"\r\n");

  // Then the end of the file: the link step.
  e = run("");
  EXPECT_EQ(links, std::vector<std::string>{"SALES"});
  EXPECT_FALSE(exists("bmf.$$$"));
}

TEST_F(VandorBatch, RefusedBatchFiles) {
  write("TWICE.BMF", "MODA,,,\r\nMODB,,,\r\nMODA,,,\r\n");
  write("EMPTY.BMF", "\"V2.0\"\r\n");
  run("TWICE{Enter}");
  EXPECT_TRUE(shown("Batch mode file names module MODA twice"));
  run("EMPTY{Enter}");
  // The list holds EMPTY alone, which also shows that the refused TWICE never reached the link
  // step.
  EXPECT_EQ(links, std::vector<std::string>{"EMPTY"});  // no module line: the link step
  EXPECT_FALSE(exists("bmf.$$$"));
}

TEST_F(VandorBatch, ResumptionWhoseLastModuleIsGoneRunsTheLinkStep) {
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  write("bmf.$$$", "\"SALES\",\"OLDMOD\"\r\n");
  // OLDMOD is not in the batch file, so no module comes after it. The run goes to the link step
  // and does not start again at MODA.
  run("");
  EXPECT_EQ(links, std::vector<std::string>{"SALES"});
}

TEST_F(VandorBatch, VersionOneFileWithManualSelection) {
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  selection_flag = "N";
  // S answers All Modules, the question after Compile, and calls for the manual selection. The
  // fixture's selection then marks the modules N.
  Ending e = run("SALES{Enter}{Enter}{Enter}{Enter}S{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(selections, std::vector<std::string>{"SALES"});
  EXPECT_EQ(e.kind, Ending::Restart);  // the first module is skipped
  // A skipped module is recorded too, otherwise the restart would come back to MODA for ever.
  EXPECT_EQ(bytes("bmf.$$$"), "\"SALES\",\"MODA\"\r\n");
}

// Automatic selection of MODA by date stamps (All Modules N in the options file).
class VandorDateRule : public VandorBatch {
 protected:
  void SetUp() override {
    VandorBatch::SetUp();
    write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
    write("DEMO.GRF",
          "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n");
    write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");  // MODB is worked on next, without questions
    write("MODB.PRG", "source");
    write("MODB.OBJ", "object");
    // Must follow the writes above, which date the files now. With all four stamps equal nothing
    // is newer, and MODB needs no work.
    set_all(morning);
  }
  void set_all(std::int64_t t) {
    for (const char* f : {"MODB.PD", "DEMO.SY", "MODB.PRG", "MODB.OBJ"}) set_mtime(f, t);
  }
  // Decades before any clock a test runs under: every run of the driver that
  // writes a file dates it now, which is always later.
  static constexpr std::int64_t morning = 946717200;  // 2000-01-01 09:00:00 UTC
};

TEST_F(VandorDateRule, Cases) {
  struct Stamp {
    const char* file;
    std::int64_t at;
  };
  struct Case {
    const char* name;
    std::vector<Stamp> stamps;  // the others stay at 09:00:00
    Ending::Kind kind;
    const char* next;
  };
  // Compared as 12-hour text, 04:30 would sort before 09:00; these cases hold only if the full
  // time is compared.
  const std::int64_t afternoon = morning + 7 * 3600 + 30 * 60;  // 16:30
  // Restart means MODB is up to date and skipped, VOSTIL that it is generated, VIMBRA that it is
  // only compiled. In the last case source and definition are both at 09:00:01, so nothing is
  // generated, but the object at 09:00:00 is older than the source.
  const Case cases[] = {
      {"same second is not newer", {{"MODB.PD", morning}}, Ending::Restart, ""},
      {"one second later is newer", {{"MODB.PD", morning + 1}}, Ending::Replace, "VOSTIL"},
      {"afternoon system against a morning source", {{"DEMO.SY", afternoon}}, Ending::Replace, "VOSTIL"},
      {"morning definition against an afternoon source and object",
       {{"MODB.PRG", afternoon}, {"MODB.OBJ", afternoon}},
       Ending::Restart,
       ""},
      {"earlier definition", {{"MODB.PD", morning - 3600}}, Ending::Restart, ""},
      // The definition is not newer than the source.
      {"source newer than the object",
       {{"MODB.PRG", morning + 1}, {"MODB.PD", morning + 1}},
       Ending::Replace,
       "VIMBRA"},
  };
  for (const Case& c : cases) {
    // The run before moved the resume file on to MODB. Left so, the next case would find no module
    // after it and test nothing.
    write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
    set_all(morning);
    for (const Stamp& s : c.stamps) set_mtime(s.file, s.at);
    Ending e = run("");
    EXPECT_EQ(e.kind, c.kind) << c.name;
    EXPECT_EQ(e.next, c.next) << c.name;
  }
}

TEST_F(VandorDateRule, MissingObjectFileIsCompileOnly) {
  std::filesystem::remove("MODB.OBJ");
  Ending e = run("");
  ASSERT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VIMBRA");
  // 1 tells VIMBRA's run from a generation, where this value is 0.
  EXPECT_EQ(handoff(21), "1");
}

TEST_F(VandorDateRule, DatabaseAndReportFilesOfTheProgram) {
  // A database entry: the type letter, then a name of 10 bytes at 1 and the file name at 11. The
  // stamp checked is that of ORDS.VP, so the name at 11 counts and not CUST.
  std::string c(101, '\0');
  c[0] = 'C';
  c.replace(1, 4, "CUST");
  c.replace(11, 4, "ORDS");
  std::string i = "I" + vandor_test::nul_padded("SALESRPT", 10);
  // SetUp made this definition without entries; it is made again with the database and the report.
  std::filesystem::remove("MODB.PD");
  make_program("MODB", 1, "DEMO", {c, i});
  for (const char* f : {"ORDS.VP", "SALESRPT.RV"}) {
    write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
    set_all(morning);  // the run before wrote the source and its object now
    write(f, "x");
    set_mtime(f, morning + 1);
    Ending e = run("");
    EXPECT_EQ(e.kind, Ending::Replace) << f;
    EXPECT_EQ(e.next, "VOSTIL") << f;
    // Removed so that the next round can only be decided by its own file.
    std::filesystem::remove(f);
  }
}

TEST(DateStampRule, CandidatesInOrder) {
  // The arguments are directory, program, system, databases and report. That gives 28 names: the
  // definition, 19 numbered files, the system, three for the one database, three for the report,
  // and the system's ".SLB".
  auto files = generator::candidate_files("B:", "P", "S", {"D1"}, "R");
  std::vector<std::string> expected = {"B:P.PD"};
  for (int n = 1; n <= 19; ++n) expected.push_back("B:P.P" + std::to_string(n));
  for (const char* f : {"B:S.SY", "B:D1.SD", "B:D1.FD", "B:D1.VP", "B:R.RD", "B:R.RL", "B:R.RV", "B:S.SLB"})
    expected.push_back(f);
  EXPECT_EQ(files, expected);
  // A missing stamp never counts as newer, so a candidate that does not exist cannot cause a
  // generation.
  EXPECT_FALSE(generator::newer_than(std::nullopt, 5));
  EXPECT_FALSE(generator::newer_than(5, 5));
  EXPECT_TRUE(generator::newer_than(6, 5));
}

TEST(GenerationFault, LinesOfAtMost79WithContinuations) {
  // 161 characters: the first line takes 79, and a continuation takes 77 because its two leading
  // blanks count towards the 79. The last 5 go on a third line.
  const std::string text(79 + 77 + 5, 'x');
  auto lines = generator::fault_lines(text);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(79, 'x'));
  EXPECT_EQ(lines[1], "  " + std::string(77, 'x'));
  EXPECT_EQ(lines[2], "  " + std::string(5, 'x'));
}

TEST_F(VandorDriver, AbsentCodeGeneratorKeepsMenuSourceDatedNineteenEighty) {
  // A named object, so that it lasts until the test ends; a temporary would be gone before the
  // run.
  testing_support::OwnInstallation without_back_end("installation");
  make_program("MENU1", 5, "DEMO");
  menu_source = "02000 \r\n02002****\r\n";
  Ending e = run("MENU1{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::Restart);
  EXPECT_EQ(chain.chain_indicator, 2);  // the review comes first
  EXPECT_EQ(menus, std::vector<std::string>{"MENU1/"});
  EXPECT_EQ(bytes("MENU1.GEN"), "VOSTIL not found\r\n");
  EXPECT_EQ(bytes("MENU1.PRG"), menu_source);
  std::tm t{};
  // tm_year counts from 1900 and the month is left at 0, which gives 1 January 1980. mktime reads
  // it as local time, and -1 lets it work out daylight saving. Any definition of a later date is
  // newer than this source, so the date rule generates the program again.
  t.tm_year = 80;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  EXPECT_EQ(*generator::stamp_seconds("MENU1.PRG"), static_cast<std::int64_t>(std::mktime(&t)));
}

TEST_F(VandorBatch, AbsentCodeGeneratorInABatchWritesTheBatchErrorFile) {
  testing_support::OwnInstallation without_back_end("installation");
  // SetUp of the batch fixture made this file, and it would otherwise be found.
  std::filesystem::remove("VOSTIL");
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  Ending e = run("SALES{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::Restart);
  EXPECT_EQ(bytes("MODA.GEN"), "VOSTIL not found\r\n");
  // The module's error file and the batch's get the same line; the batch's is the one that later
  // stops the link.
  EXPECT_EQ(bytes("SALES.ERR"), "VOSTIL not found\r\n");
  EXPECT_FALSE(exists("MODA.PRG"));  // no menu procedures: nothing to keep
  EXPECT_EQ(bytes("bmf.$$$"), "\"SALES\",\"MODA\"\r\n");
}

TEST_F(VandorDriver, AbortedMenuGenerationRemovesTheSource) {
  make_program("MENU1", 5, "DEMO");
  // The menu step reports an abort, so the run ends before any code generator is looked for and
  // leaves no source behind.
  menu_result.aborted = true;
  Ending e = run("MENU1{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_FALSE(exists("MENU1.PRG"));
}

}  // namespace
