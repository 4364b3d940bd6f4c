// From a menu definition to a program that runs, over the Harbour compiler
// named by QUORVA_HARBOUR: VANDOR, VOSTIL and VIMBRA build the demo's
// SALESMNU, which then runs in the terminal with the layout of its menus; a
// batch with programs of other types stops with their faults in the
// error-file review; a batch of two menu programs is linked by kestrun; and
// a title expression that does not compile shows its fault in the review.
// Without QUORVA_HARBOUR these tests are skipped (in CI they fail).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/keyed_engine.h"
#include "tests/e2e/disk_session.h"
#include "tests/support/test_helpers.h"
#include "tools/key_dump.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contents;

constexpr const char* kProgramPrompt = "Enter a defined program name or Batch Mode File(.BMF) name";
constexpr const char* kGenerateQuestion = "Enter N if code generation not required , otherwise enter Y";
constexpr const char* kReviewHeading = "GENERATION / COMPILATION / LINK ERROR FILES";

// The characters of a captured row, one per column.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < row.size();) {
    const unsigned char c = static_cast<unsigned char>(row[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

std::vector<std::string> rows_of(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream in(screen);
  std::string row;
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

// The text at row `r`, column `c` (from 0) of `screen`, `length` columns long.
std::string at(const std::string& screen, int r, int c, std::size_t length) {
  const std::vector<std::string> rows = rows_of(screen);
  if (r >= static_cast<int>(rows.size())) return "<no row " + std::to_string(r) + ">";
  const std::vector<std::string> row = cells(rows[static_cast<std::size_t>(r)]);
  std::string text;
  for (std::size_t i = static_cast<std::size_t>(c); i < row.size() && i < c + length; ++i) text += row[i];
  return text;
}

// At the program prompt: `name`, the displayed options accepted, Proceed.
void generate(e2e::TmuxSession& s, const std::string& name) {
  ASSERT_TRUE(s.wait_for(kProgramPrompt)) << s.capture();
  ASSERT_TRUE(s.send_keys({name, "Enter"}));
  ASSERT_TRUE(s.wait_for(kGenerateQuestion)) << s.capture();
  ASSERT_TRUE(s.send_keys({"M-j"}));
  ASSERT_TRUE(s.wait_for("Proceed")) << s.capture();
  ASSERT_TRUE(s.send_keys({"Y", "Enter"}));
}

class HarbourBuildE2e : public e2e::DiskSession {
 protected:
  void SetUp() override {
    const char* harbour = std::getenv("QUORVA_HARBOUR");
    if (harbour == nullptr || *harbour == '\0') {
      if (testing_support::in_ci()) FAIL() << "QUORVA_HARBOUR is not set; .ci/run builds Harbour and sets it";
      GTEST_SKIP() << "QUORVA_HARBOUR is not set (a Harbour prefix holding bin/harbour and bin/hbmk2)";
    }
    ASSERT_NO_FATAL_FAILURE(make_disk("harbour-build-e2e", true));
  }

  // A program definition `name` from `dump` (the tkam dump form).
  void make_definition(const std::string& name, const std::string& dump) {
    platform::KeyedEngine engine;
    std::ostringstream err;
    const std::string pd = (disk_ / (name + ".PD")).string();
    ASSERT_EQ(tools::create_keyed_file(engine, pd, 110, 'U', err), 0) << err.str();
    ASSERT_EQ(tools::load_dump(engine, pd, dump, err), 0) << err.str();
  }

  // Runs the built program `name` of the disk in a terminal of its own.
  std::unique_ptr<e2e::TmuxSession> run_built(const std::string& name) {
    const std::string command =
        "sh -c " + e2e::TmuxSession::quote("cd disk && TERM=xterm-256color ./" + name +
                                           "; echo \"menu ended $?\"; sleep 60");
    auto s = std::make_unique<e2e::TmuxSession>(command, dir_.string());
    EXPECT_TRUE(s->started());
    return s;
  }
};

// The demo's SALESMNU: menu 0 "Sales and Stock" with five items, the
// longest of 20 characters (first row 11 - 5 = 6, column (80 - 20) / 2 =
// 30, box 5,28 to 15,51); menu 1 "Reports" with three items, the longest
// of 14 (first row 8, column 33, box 7,31 to 13,48).
TEST_F(HarbourBuildE2e, TheDemoMenuProgramIsBuiltAndRunsAsItsMenusAreLaidOut) {
  {
    e2e::TmuxSession s(run_command("quorva"), dir_.string());
    ASSERT_TRUE(s.started());
    generate(s, "SALESMNU");
    ASSERT_TRUE(s.wait_for("SALESMNU built")) << s.capture() << disk_file("SALESMNU.ERR");
    EXPECT_FALSE(fs::exists(disk_ / "SALESMNU.ERR"));
    EXPECT_FALSE(fs::exists(disk_ / "SALESMNU.GEN"));
    EXPECT_TRUE(fs::exists(disk_ / "SALESMNU.OBJ"));
  }
  // The finished source has no line-number column.
  EXPECT_EQ(disk_file("SALESMNU.PRG").find("00064"), std::string::npos);

  auto s = run_built("SALESMNU");
  ASSERT_TRUE(s->wait_for("Leave the system")) << s->capture();
  std::string screen = s->capture();
  EXPECT_EQ(at(screen, 2, 32, 15), "SALES AND STOCK") << screen;
  const char* items[] = {"Customer maintenance", "Product enquiry", "Invoice posting", "Reports",
                         "Leave the system"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(screen, 6 + 2 * i, 30, 20).rfind(items[i], 0), 0u) << screen;
  EXPECT_EQ(at(screen, 5, 28, 1), "╔") << screen;
  EXPECT_EQ(at(screen, 5, 51, 1), "╗") << screen;
  EXPECT_EQ(at(screen, 15, 28, 1), "╚") << screen;
  EXPECT_EQ(at(screen, 15, 51, 1), "╝") << screen;
  // The first item's message, centred on the message line.
  EXPECT_NE(rows_of(screen).at(24).find("Add, change and delete customers"), std::string::npos) << screen;

  ASSERT_TRUE(s->send_keys({"Down"}));
  EXPECT_TRUE(s->wait_for("Look up products and stock levels")) << s->capture();
  // A program that is not part of this application says so.
  ASSERT_TRUE(s->send_keys({"C"}));
  EXPECT_TRUE(s->wait_for("CUSTMNT is not part of this application")) << s->capture();
  ASSERT_TRUE(s->send_keys({"Space"}));
  // The first letter chooses: the Reports menu, then back to the main menu.
  ASSERT_TRUE(s->send_keys({"R"}));
  ASSERT_TRUE(s->wait_for("Main menu")) << s->capture();
  screen = s->capture();
  EXPECT_EQ(at(screen, 2, 36, 7), "REPORTS") << screen;
  const char* reports[] = {"Customer list", "Nightly update", "Main menu"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(screen, 8 + 2 * i, 33, 14).rfind(reports[i], 0), 0u) << screen;
  EXPECT_EQ(at(screen, 7, 31, 1), "╔") << screen;
  EXPECT_EQ(at(screen, 13, 48, 1), "╝") << screen;
  ASSERT_TRUE(s->send_keys({"M"}));
  ASSERT_TRUE(s->wait_for("Customer maintenance")) << s->capture();
  // Leave the system (RETURN on menu 0) ends the program with status 0.
  ASSERT_TRUE(s->send_keys({"L"}));
  ASSERT_TRUE(s->wait_for("menu ended 0")) << s->capture();
  EXPECT_EQ(s->pane_value("#{cursor_flag}"), "1");
}

// The same program in dialect "F" (the last record of FD01): the menus
// with their "F" keywords are completed with the "F" support routines,
// built into SALESMNU and its object SALESMNU.FOX, and run.
TEST_F(HarbourBuildE2e, TheDialectFProgramIsBuiltAndRuns) {
  std::string fd01 = disk_file("FD01");
  ASSERT_EQ(fd01.substr(fd01.size() - 3), "C\r\n");
  fd01.replace(fd01.size() - 3, 1, "F");
  testing_support::make_file(disk_ / "FD01", fd01);
  {
    e2e::TmuxSession s(run_command("quorva"), dir_.string());
    ASSERT_TRUE(s.started());
    generate(s, "SALESMNU");
    ASSERT_TRUE(s.wait_for("SALESMNU built")) << s.capture() << disk_file("SALESMNU.ERR");
  }
  EXPECT_TRUE(fs::exists(disk_ / "SALESMNU.FOX"));
  EXPECT_NE(disk_file("SALESMNU.PRG").find("std_text(73)"), std::string::npos);
  auto s = run_built("SALESMNU");
  ASSERT_TRUE(s->wait_for("Leave the system")) << s->capture();
  EXPECT_EQ(at(s->capture(), 6, 30, 20), "Customer maintenance") << s->capture();
  ASSERT_TRUE(s->send_keys({"R"}));
  ASSERT_TRUE(s->wait_for("Main menu")) << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));  // back to menu 0
  ASSERT_TRUE(s->wait_for("Customer maintenance")) << s->capture();
  ASSERT_TRUE(s->send_keys({"L"}));
  ASSERT_TRUE(s->wait_for("menu ended 0")) << s->capture();
}

// SHOP holds SALESMNU and two programs of other types: their generation
// faults stop the batch before the link, and the review shows them.
TEST_F(HarbourBuildE2e, ABatchWithProgramsOfOtherTypesStopsWithTheirFaultsInTheReview) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  generate(s, "SHOP");
  ASSERT_TRUE(s.wait_for(kReviewHeading, 60)) << s.capture();
  const std::string screen = s.capture();
  for (const char* file : {"CUSTLIST.GEN", "CUSTMNT.GEN", "SHOP.ERR"})
    EXPECT_NE(screen.find(file), std::string::npos) << file << "\n" << screen;
  EXPECT_EQ(disk_file("CUSTLIST.GEN"), "Programs of type Report are not generated yet\r\n");
  EXPECT_EQ(disk_file("CUSTMNT.GEN"), "Programs of type File Maintenance are not generated yet\r\n");
  EXPECT_TRUE(fs::exists(disk_ / "SALESMNU.OBJ"));  // the menu module was compiled
  EXPECT_FALSE(fs::exists(disk_ / "CUSTLIST.PRG"));
  EXPECT_FALSE(fs::exists(disk_ / "SHOP"));
}

// A batch of two menu programs is linked by kestrun into one program, which
// starts with the root module's menu.
TEST_F(HarbourBuildE2e, ABatchOfMenuProgramsIsLinkedIntoOneProgram) {
  std::string dump = contents(fs::path(QUORVA_SOURCE_DIR) / "demo" / "SALESMNU.PD.dump");
  const std::string from = "SALESMNU", to = "SALES2\\x00\\x00";
  ASSERT_NE(dump.find(from), std::string::npos);
  dump.replace(dump.find(from), from.size(), to);
  ASSERT_NO_FATAL_FAILURE(make_definition("SALES2", dump));
  testing_support::make_file(disk_ / "MENUS.BMF", "SALESMNU,,,\r\nSALES2,,,\r\n");
  {
    e2e::TmuxSession s(run_command("quorva"), dir_.string());
    ASSERT_TRUE(s.started());
    generate(s, "MENUS");
    // VANDOR comes back at its prompt once kestrun has linked the batch.
    ASSERT_TRUE(s.wait_for(kProgramPrompt, 60)) << s.capture();
  }
  EXPECT_FALSE(fs::exists(disk_ / "MENUS.ERR")) << disk_file("MENUS.ERR");
  ASSERT_TRUE(fs::exists(disk_ / "MENUS")) << disk_file("MENUS.ERR");
  auto s = run_built("MENUS");
  ASSERT_TRUE(s->wait_for("Leave the system")) << s->capture();
  ASSERT_TRUE(s->send_keys({"L"}));
  ASSERT_TRUE(s->wait_for("menu ended 0")) << s->capture();
}

// A title expression that does not compile: the compiler's fault is in the
// program's error file, which the review lists, and no program is made.
TEST_F(HarbourBuildE2e, ACompileErrorShowsInTheReview) {
  // A text in the dump form, NUL-padded to `width`.
  auto padded = [](const std::string& text, std::size_t width) {
    std::string out = text;
    for (std::size_t n = text.size(); n < width; ++n) out += "\\x00";
    return out;
  };
  ASSERT_NO_FATAL_FAILURE(
      make_definition("BADMNU", "A\\x05" + padded("BADMNU", 10) + padded("Broken title", 26) +
                                    "DEMO\n"
                                    "D" +
                                    padded("MENU0", 10) +
                                    "*V 1 +* 2\n"
                                    "E" +
                                    padded("MENU0", 10) + "\\x01" + padded("RETURN", 12) + "Leave\n"));
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  generate(s, "BADMNU");
  ASSERT_TRUE(s.wait_for(kReviewHeading, 60)) << s.capture();
  EXPECT_NE(s.capture().find("BADMNU.ERR"), std::string::npos) << s.capture();
  EXPECT_NE(disk_file("BADMNU.ERR").find("BADMNU.PRG"), std::string::npos) << disk_file("BADMNU.ERR");
  EXPECT_FALSE(fs::exists(disk_ / "BADMNU"));
  ASSERT_TRUE(s.send_keys({"Right"}));
  EXPECT_TRUE(s.wait_for("CONTENTS OF FILE BADMNU.ERR")) << s.capture();
}

// Without Harbour the menu source is still completed, and the compile
// leaves a fault that names QUORVA_HARBOUR in the program's error file.
class NoHarbourE2e : public e2e::DiskSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_disk("no-harbour-e2e", true));
    std::ofstream(dir_ / "run.sh") << "cd disk && QUORVA_HARBOUR=\"$PWD/no-harbour\" \"$1\"\n"
                                   << "echo \"session ended $?\"\n"
                                   << "sleep 60\n";
  }
};

TEST_F(NoHarbourE2e, TheSourceIsCompletedAndTheCompileFaultNamesTheVariable) {
  e2e::TmuxSession s(run_command("quorva"), dir_.string());
  ASSERT_TRUE(s.started());
  generate(s, "SALESMNU");
  ASSERT_TRUE(s.wait_for(kReviewHeading)) << s.capture();
  EXPECT_NE(s.capture().find("SALESMNU.ERR"), std::string::npos) << s.capture();
  EXPECT_NE(disk_file("SALESMNU.ERR").find("Harbour not found: QUORVA_HARBOUR="), std::string::npos)
      << disk_file("SALESMNU.ERR");
  const std::string source = disk_file("SALESMNU.PRG");
  EXPECT_EQ(source.rfind("* SALESMNU: menu program of the system DEMO\r\n", 0), 0u) << source.substr(0, 200);
  EXPECT_NE(source.find("PROCEDURE menu_1"), std::string::npos);
  EXPECT_FALSE(fs::exists(disk_ / "SALESMNU.OBJ"));
}

}  // namespace
