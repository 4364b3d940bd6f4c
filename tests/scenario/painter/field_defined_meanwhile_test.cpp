// Two painters on one system define the same new field: the name is new
// when each types it, the second to add finds it defined meanwhile, takes
// the stored definition with a timed message and goes on to place the
// field. The system holds the field once, with its one cross-reference.
#include "tests/scenario/painter/report_flow_fixture.h"
#include "tools/key_dump.h"

namespace report_flow_test {
namespace {

constexpr const char* kMeanwhile = "Field defined meanwhile in another program: its stored details are used";
// A new report on the demo system, in its editor at line 2, column 1.
constexpr const char* kNewReport = "{Enter}Weekly sales{Enter}{Enter}Y{Enter}";
// ZONE, new to the system, up to the array question: description, type AN,
// width, no right justification.
std::string new_zone_up_to_array(const std::string& description, int width) {
  return "{Ctrl+F}ZONE{Enter}{Wait 5}{Enter}" + description + "{Enter}AN{Enter}" + std::to_string(width) +
         "{Enter}N{Enter}";
}

// The keys of the system whose first 11 bytes are those of `prefix`.
std::vector<std::string> system_entries(platform::KeyedEngine& engine, const std::string& prefix) {
  std::ostringstream dump, err;
  EXPECT_EQ(tools::write_dump(engine, "DEMO.SY", dump, err), 0) << err.str();
  std::vector<std::string> out;
  std::istringstream lines(dump.str());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

TEST_F(ReportFlow, ASecondPainterAddingAFieldDefinedMeanwhileUsesTheStoredOne) {
  then(std::string("MINE") + kNewReport);
  then(new_zone_up_to_array("Mine", 3));
  // Before this painter answers the array question, another one defines
  // ZONE as a field of width 5 and places it.
  then(
      [&] {
        PainterSession other;
        other.then(std::string("THEIRS") + kNewReport);
        other.then(new_zone_up_to_array("Theirs", 5) + "N{Enter}");
        other.then(
            [&] {
              EXPECT_TRUE(other.message_shown("Field details added to system definition")) << other.tm.dump();
            },
            "{Enter}{Enter}");  // taken as found, Continue: placed
        other.then("{Ctrl+E}{Enter}");
        other.then("{Esc}");
        EXPECT_EQ(other.run(), End::Exit) << other.tm.dump();
      },
      "N{Enter}");
  then(
      [&] {
        EXPECT_TRUE(message_shown(kMeanwhile)) << tm.dump();
        EXPECT_FALSE(message_shown("ISAM ERROR")) << tm.dump();
        EXPECT_NE(tm.row(24).find("Continue, Next field or Re-enter"), std::string::npos) << tm.dump();
        EXPECT_EQ(tm.row(19).substr(53, 6), "Theirs") << "the stored details are shown";
      },
      "{Enter}");
  then("{Ctrl+E}{Enter}");
  then("{Esc}");
  EXPECT_EQ(run(), End::Exit) << tm.dump();

  // Placed with the stored details: description and width 5.
  const std::string rd = file_bytes("MINE.RD");
  ASSERT_GE(rd.size(), 15u * 72);
  const std::string field = rd.substr(14 * 72, 72);
  EXPECT_EQ(field.substr(1, 10), nul_padded("ZONE", 10));
  EXPECT_EQ(field.substr(11, 25), nul_padded("Theirs", 25));
  EXPECT_EQ(field[38], 5);
  EXPECT_EQ(field.substr(45, 10), nul_padded("TMPFLD", 10));
  EXPECT_EQ(file_bytes("MINE.RL").substr(0, 2 + 132 + 5), file_bytes("THEIRS.RL").substr(0, 2 + 132 + 5));

  EXPECT_EQ(system_entries(tm.engine, "CZONE").size(), 1u);
  EXPECT_EQ(system_entries(tm.engine, "DTMPFLD").size(), 1u);
}

}  // namespace
}  // namespace report_flow_test
