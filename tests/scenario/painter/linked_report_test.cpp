// Reports whose files are links to files in another folder (or files with a
// second name): the painter neither edits them nor saves over them, so an
// edit never writes through a link into a file that undoing the edit would
// not put back; the files the links name keep every byte. Reading and
// deleting such a report stay as they are: a delete removes the disk's names
// only.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <vector>

#include "tests/scenario/painter/report_flow_fixture.h"

namespace report_flow_test {
namespace {

namespace fs = std::filesystem;

// Amend CUSTLIST: its name, then Amend.
constexpr const char* kNameAndAmend = "CUSTLIST{Enter}A{Enter}";
constexpr const char* kEditRefused = "is a link to another file and cannot be edited";
constexpr const char* kSaveRefused = "is a link to another file and cannot be saved over";
constexpr const char* kHelp = "Replace the link with a copy of the file to change the report";

class LinkedReport : public ReportFlow {
 protected:
  LinkedReport() {
    std::string folder = (fs::temp_directory_path() / "quorva-outside-XXXXXX").string();
    if (::mkdtemp(folder.data())) outside_ = folder;
  }
  ~LinkedReport() override {
    std::error_code ec;
    fs::remove_all(outside_, ec);
  }

  // Moves the disk's file `name` to the other folder and leaves a symbolic
  // link to it under its name (`name` not on the disk: a link to nothing).
  void link_outside(const std::string& name) {
    ASSERT_FALSE(outside_.empty());
    if (fs::exists(name)) {
      fs::rename(name, outside_ / name);
      outside_bytes_[name] = file_bytes((outside_ / name).string());
    }
    fs::create_symlink(outside_ / name, name);
    links_.push_back(name);
  }
  // Gives the disk's file `name` a second name in the other folder.
  void second_name_outside(const std::string& name) {
    ASSERT_FALSE(outside_.empty());
    fs::create_hard_link(name, outside_ / name);
    outside_bytes_[name] = file_bytes(name);
  }

  // Every file of the other folder holds what it held before, the disk's
  // links are still there, and no edit's journal was left.
  void expect_outside_unchanged(const std::string& report) {
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(outside_)) {
      const std::string name = entry.path().filename().string();
      ++files;
      ASSERT_TRUE(outside_bytes_.count(name)) << name << " was made in the other folder";
      EXPECT_EQ(file_bytes(entry.path().string()), outside_bytes_[name]) << name;
    }
    EXPECT_EQ(files, outside_bytes_.size()) << "a file of the other folder is gone";
    for (const std::string& link : links_)
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link << " is no longer a link";
    for (const char* ext : {".brl", ".brd", ".bnr"})
      EXPECT_FALSE(fs::exists(fs::symlink_status(report + ext))) << report << ext << " left";
  }

  fs::path outside_;
  std::map<std::string, std::string> outside_bytes_;
  std::vector<std::string> links_;
};

struct AmendCase {
  const char* name;
  std::vector<std::string> links;         // moved out, a link left in their place
  std::vector<std::string> second_names;  // given a second name outside
  const char* refused_file;               // as the message names it
};

void PrintTo(const AmendCase& c, std::ostream* out) { *out << c.name; }

const AmendCase kAmendCases[] = {
    {"BothFilesLinkedOutside", {"CUSTLIST.RL", "CUSTLIST.RD"}, {}, "CUSTLIST.RL"},
    {"DefinitionLinkedOutside", {"CUSTLIST.RD"}, {}, "CUSTLIST.RD"},
    {"LayoutLinkedOutside", {"CUSTLIST.RL"}, {}, "CUSTLIST.RL"},
    {"DefinitionWithASecondName", {}, {"CUSTLIST.RD"}, "CUSTLIST.RD"},
};

class LinkedReportAmend : public LinkedReport, public ::testing::WithParamInterface<AmendCase> {};

// The amend stops before the journal is begun, with the message, back at
// the report's name.
TEST_P(LinkedReportAmend, IsRefusedAndTheOtherFilesKeepEveryByte) {
  const AmendCase& c = GetParam();
  for (const std::string& name : c.links) link_outside(name);
  for (const std::string& name : c.second_names) second_name_outside(name);
  const std::string message = std::string("Report file ") + c.refused_file + " " + kEditRefused;
  then(kNameAndAmend);
  then(
      [&] {
        EXPECT_TRUE(message_shown(message)) << tm.dump();
        EXPECT_TRUE(message_shown(kHelp)) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 8) << "back at the report name";
        EXPECT_FALSE(exists("CUSTLIST.brl")) << "no edit began";
      },
      "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_outside_unchanged("CUSTLIST");
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedReportAmend, ::testing::ValuesIn(kAmendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Links that name no file yet: a new report would make its files where they
// point.
TEST_F(LinkedReport, ANewReportThroughLinksToNothingIsRefused) {
  link_outside("NEWREP.RL");
  link_outside("NEWREP.RD");
  then("NEWREP{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown(std::string("Report file NEWREP.RL ") + kEditRefused)) << tm.dump();
        EXPECT_FALSE(message_shown("Report does not exist")) << tm.dump();
        EXPECT_EQ(tm.video.cursor_row, 8) << "back at the report name";
      },
      "{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_outside_unchanged("NEWREP");
}

// An edit of a report of its own saved to a name whose files are links:
// refused at the save prompt; the edit is then quit and both reports are as
// they were.
TEST_F(LinkedReport, SavingOverALinkedReportIsRefusedAtTheSavePrompt) {
  ASSERT_TRUE(platform::copy_file("CUSTLIST.RL", "SHARED.RL"));
  ASSERT_TRUE(platform::copy_file("CUSTLIST.RD", "SHARED.RD"));
  link_outside("SHARED.RL");
  link_outside("SHARED.RD");
  const std::string rl = file_bytes("CUSTLIST.RL"), rd = file_bytes("CUSTLIST.RD");
  then(std::string(kNameAndAmend) + "N{Enter}");
  then("XYZ{Ctrl+E}SHARED{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown(std::string("Report file SHARED.RL ") + kSaveRefused)) << tm.dump();
        EXPECT_EQ(tm.row(23).substr(0, 29), "COMMAND: Save to report name:") << "back at the name to save to";
        EXPECT_FALSE(exists("SHARED.brl")) << "no journal of the target began";
      },
      "{Esc}");
  then("{Ctrl+Q}");
  then("Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  expect_outside_unchanged("SHARED");
  EXPECT_EQ(file_bytes("CUSTLIST.RL"), rl);
  EXPECT_EQ(file_bytes("CUSTLIST.RD"), rd);
  EXPECT_FALSE(exists("CUSTLIST.brl"));
}

// Deleting a linked report removes the disk's names; the files they named
// stay whole.
TEST_F(LinkedReport, DeleteRemovesTheLinksOnly) {
  link_outside("CUSTLIST.RL");
  link_outside("CUSTLIST.RD");
  then("CUSTLIST{Enter}D{Enter}");
  then("Y{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit);
  EXPECT_FALSE(fs::exists(fs::symlink_status("CUSTLIST.RL")));
  EXPECT_FALSE(fs::exists(fs::symlink_status("CUSTLIST.RD")));
  links_.clear();
  expect_outside_unchanged("CUSTLIST");
}

}  // namespace
}  // namespace report_flow_test
