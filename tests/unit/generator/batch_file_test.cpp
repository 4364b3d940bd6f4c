// Batch mode files of both versions, their refusals, their version 2.0 form,
// and the batch progress file of the current directory.
#include "generator/batch_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/test_helpers.h"

namespace {

using generator::BatchFault;
using generator::BatchModule;
using generator::Dialect;

// A version 1 line has four items, quoted or bare. The fifth member of the expected modules, the
// process flag, has no place in such a line, so the parser fills in "Y" for each of them.
TEST(BatchFile, VersionOneLinesGetProcessFlagY) {
  auto f = generator::parse_batch_file("A,x,y,\r\n\"B\",\"1\",\"2\",\"E\"\r\nC,,,\r\n", Dialect::C);
  ASSERT_TRUE(f.complete());
  EXPECT_EQ(f.version, 1);
  const std::vector<BatchModule> expected = {
      {"A", "x", "y", "", "Y"}, {"B", "1", "2", "E", "Y"}, {"C", "", "", "", "Y"}};
  EXPECT_EQ(f.modules, expected);
  // The fourth item decides this: left empty, the module has no overlay file of its own; with "E"
  // it has one.
  EXPECT_FALSE(f.modules[0].own_overlay_file());
  EXPECT_TRUE(f.modules[1].own_overlay_file());
}

TEST(BatchFile, VersionTwoCarriesTheProcessFlag) {
  // The first line "V2.0" sets the version and does not become a module. The lines after it need
  // five items, and an "N" in the last one comes through as it stands.
  auto f = generator::parse_batch_file("\"V2.0\"\nA,,,,\"N\"\nB,p,q,E,Y\n", Dialect::C);
  ASSERT_TRUE(f.complete());
  EXPECT_EQ(f.version, 2);
  const std::vector<BatchModule> expected = {{"A", "", "", "", "N"}, {"B", "p", "q", "E", "Y"}};
  EXPECT_EQ(f.modules, expected);
}

TEST(BatchFile, NamesAreTakenInCapitalsAndBlankLinesSkipped) {
  // A line that holds nothing but blanks counts as empty too, so it is passed over and not refused
  // for missing items.
  auto f = generator::parse_batch_file("sales1,,,\r\n\r\n  \r\nstock,,,\r\n", Dialect::F);
  ASSERT_TRUE(f.complete());
  ASSERT_EQ(f.modules.size(), 2u);
  EXPECT_EQ(f.modules[0].name, "SALES1");
  EXPECT_EQ(f.modules[1].name, "STOCK");
}

// Files written by editors of any kind: every module is read whatever ends
// its lines.
TEST(BatchFile, LinesEndAtCrLfLfOrALoneCr) {
  const std::vector<std::string> expected = {"A", "B", "C"};
  // In the first and third case "E" stands right before a line end, so a CR or LF left on the item
  // would make own_overlay_file() false. The second case also has no line end after its last
  // module.
  const std::string cases[] = {
      "A,,,\rB,,,E\rC,,,\r",
      "\"V2.0\"\rA,,,,Y\rB,,,E,N\rC,,,,Y",
      "A,,,\r\nB,,,E\nC,,,\r",
  };
  for (const std::string& bytes : cases) {
    auto f = generator::parse_batch_file(bytes, Dialect::C);
    EXPECT_TRUE(f.complete()) << bytes;
    std::vector<std::string> names;
    for (const BatchModule& m : f.modules) names.push_back(m.name);
    EXPECT_EQ(names, expected) << bytes;
    // This check must come before the next line, which would otherwise index past the end of a
    // shorter list.
    ASSERT_EQ(f.modules.size(), 3u);
    EXPECT_TRUE(f.modules[1].own_overlay_file()) << bytes;
  }
  auto progress = generator::parse_batch_progress("\"SALES\",\"A\"\r");
  EXPECT_EQ(progress.state, generator::ProgressState::Read);
  EXPECT_EQ(progress.progress, (generator::BatchProgress{"SALES", "A"}));
}

TEST(BatchFile, Refusals) {
  // The loop makes the different names M0 to M26, so the longer text is one module above the limit
  // of dialect "C" and the shorter one, ending at M25, is exactly at it.
  std::string twenty_seven, twenty_six;
  for (int i = 0; i < 27; ++i) {
    std::string line = "M" + std::to_string(i) + ",,,\r\n";
    twenty_seven += line;
    if (i < 26) twenty_six += line;
  }
  struct Case {
    std::string bytes;
    Dialect dialect;
    BatchFault fault;
    // The number of modules still in the result beside the fault.
    std::size_t modules_read;
    std::string message;
  };
  const Case cases[] = {
      {"", Dialect::C, BatchFault::NoModule, 0, "Batch mode file holds no module line"},
      {"\"V2.0\"\r\n", Dialect::C, BatchFault::NoModule, 0, "Batch mode file holds no module line"},
      {"A,,,\r\nB,,,\r\nA,,,\r\nC,,,\r\n", Dialect::C, BatchFault::ModuleTwice, 4,
       "Batch mode file names module A twice"},
      {"A,,,\r\na,,,\r\n", Dialect::F, BatchFault::ModuleTwice, 2, "Batch mode file names module A twice"},
      {twenty_seven, Dialect::C, BatchFault::TooManyModules, 27,
       "Batch mode file holds more than 26 modules"},
      {"A,,,\r\nB,,\r\nC,,,\r\n", Dialect::C, BatchFault::BadLine, 1,
       "Batch mode file line 2 does not hold all module items"},
      {"\"V2.0\"\r\nA,,,\r\n", Dialect::C, BatchFault::BadLine, 0,
       "Batch mode file line 2 does not hold all module items"},
      {"A,,,\r\n..\\X,,,\r\n", Dialect::C, BatchFault::BadName, 1,
       "Batch mode file line 2 names no valid module"},
      {"TOOLONGNAME,,,\r\n", Dialect::C, BatchFault::BadName, 0,
       "Batch mode file line 1 names no valid module"},
      {",,,\r\n", Dialect::C, BatchFault::BadName, 0, "Batch mode file line 1 names no valid module"},
      {std::string("A\0B,,,\r\n", 8), Dialect::C, BatchFault::BadName, 0,
       "Batch mode file line 1 names no valid module"},
  };
  for (const Case& c : cases) {
    auto f = generator::parse_batch_file(c.bytes, c.dialect);
    EXPECT_EQ(f.fault, c.fault) << c.bytes;
    EXPECT_EQ(f.modules.size(), c.modules_read) << c.bytes;
    EXPECT_EQ(generator::batch_fault_message(f), c.message) << c.bytes;
    EXPECT_LE(generator::batch_fault_message(f).size(), 80u);
  }
  // Twenty-six modules fit the prefixes; dialect "F" has no prefixes to run out of.
  EXPECT_TRUE(generator::parse_batch_file(twenty_six, Dialect::C).complete());
  EXPECT_TRUE(generator::parse_batch_file(twenty_seven, Dialect::F).complete());
}

// The fourth item is still found behind an item of 5000 characters, so the length of a line
// neither cuts an item nor shifts the ones after it.
TEST(BatchFile, LongLinesAreReadWhole) {
  std::string long_item(5000, 'x');
  auto f = generator::parse_batch_file("A," + long_item + ",,E\r\n", Dialect::C);
  ASSERT_TRUE(f.complete());
  EXPECT_EQ(f.modules[0].item2, long_item);
  EXPECT_EQ(f.modules[0].overlay_kind, "E");
}

TEST(BatchFile, VersionTwoFormQuotesEveryItem) {
  const std::vector<BatchModule> modules = {{"A", "", "", "", "Y"}, {"B", "1", "2", "E", "N"}};
  // Writing produces the version 2.0 form, so the process flag survives: reading the bytes back
  // gives equal modules, including the "N" of B.
  const std::string bytes = generator::encode_batch_file(modules);
  EXPECT_EQ(bytes, "\"V2.0\"\r\n\"A\",\"\",\"\",\"\",\"Y\"\r\n\"B\",\"1\",\"2\",\"E\",\"N\"\r\n");
  auto back = generator::parse_batch_file(bytes, Dialect::C);
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.modules, modules);
}

TEST(BatchFile, NameIsDirectoryBatchAndExtension) {
  // The three parts are joined without a separator, so the directory has to bring its own ending,
  // here the colon.
  EXPECT_EQ(generator::batch_file_name("B:", "SALES"), "B:SALES.BMF");
}

TEST(BatchProgress, ParsedStates) {
  using generator::ProgressState;
  struct Case {
    std::string bytes;
    ProgressState state;
  };
  // A bare line end counts as empty. Damaged covers a missing second item, an empty first item, a
  // second item that is no valid name, and binary bytes.
  const Case cases[] = {
      {"", ProgressState::Empty},
      {"\r\n", ProgressState::Empty},
      {"\"SALES\",\"A\"\r\n", ProgressState::Read},
      {"\"SALES\"\r\n", ProgressState::Damaged},
      {"\"SALES\",\"..\\\\X\"\r\n", ProgressState::Damaged},
      {"\"\",\"A\"\r\n", ProgressState::Damaged},
      {"\x01\xfe\xff", ProgressState::Damaged},
  };
  for (const Case& c : cases) EXPECT_EQ(generator::parse_batch_progress(c.bytes).state, c.state) << c.bytes;
  // The line end is optional when the progress is read.
  EXPECT_EQ(generator::parse_batch_progress("\"SALES\",\"B2\"").progress,
            (generator::BatchProgress{"SALES", "B2"}));
}

// The progress functions take no path and work in the current directory, so each test runs inside
// a directory of its own.
class BatchProgressFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("bmf_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leave the directory before removing it, so that the process does not stay in one that no
    // longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

TEST_F(BatchProgressFile, WrittenReadAndDeletedInTheCurrentDirectory) {
  // The steps build on each other: the file has to be absent before the write, and the later read
  // depends on the bytes written.
  EXPECT_EQ(generator::read_batch_progress().state, generator::ProgressState::Absent);
  ASSERT_TRUE(generator::write_batch_progress({"SALES", "STOCK"}));
  EXPECT_EQ(testing_support::contents(dir_ / "bmf.$$$"), "\"SALES\",\"STOCK\"\r\n");
  auto r = generator::read_batch_progress();
  EXPECT_EQ(r.state, generator::ProgressState::Read);
  EXPECT_EQ(r.progress, (generator::BatchProgress{"SALES", "STOCK"}));
  generator::delete_batch_progress();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bmf.$$$"));
}

}  // namespace
