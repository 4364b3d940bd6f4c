// A batch of three modules in a real terminal. The disk's definition
// directory is "B:" and the batch SALES lists the modules A, B and C with
// the overlay kinds blank, "E" and blank: A a menu program, B a file
// maintenance program and C a report program of the demo system DEMO.
// VANDOR and the launcher run from an installation of the test's own, where
// stand-ins for VOSTIL and VIMBRA lie in place of the build's back end (or
// are left out); they return to VANDOR after each module. The run ends with the link command file and the
// command line of the three-module example; a second run selects modules by
// date stamps; the launcher carries out the command line without a
// compile-and-link command and the session goes on in the error-file
// review; without VOSTIL every module fails and the batch is not linked.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/keyed_engine.h"
#include "tests/e2e/disk_session.h"
#include "tools/key_dump.h"

namespace fs = std::filesystem;

namespace {

using testing_support::contents;
using testing_support::make_file;

// The link command file and the command line of the example: modules A, B
// and C with overlay kinds blank, "E" and blank, definition directory "B:",
// batch SALES, Objects ERRORSYS and the default Libraries.
constexpr const char* kLinkFile =
    "batch\r\n"
    "uppercase\r\n"
    "file B:A,ERRORSYS\r\n"
    "output B:SALES\r\n"
    "search Clipper,Dorvik,Extend\r\n"
    "beginarea\r\n"
    "section into B:B.OVL file B:B\r\n"
    "section file B:C\r\n"
    "endarea\r\n";
constexpr const char* kCommandLine = "kestrun N B: SALES Y PLINK86\r\n";

constexpr const char* kProgramPrompt = "Enter a defined program name or Batch Mode File(.BMF) name";
constexpr const char* kGenerateQuestion = "Enter N if code generation not required , otherwise enter Y";
constexpr const char* kReviewHeading = "GENERATION / COMPILATION / LINK ERROR FILES";

// One line of standins.log: the program that wrote it, then name=value pairs.
struct LogLine {
  std::string by, module;
  std::map<std::string, std::string> values;
};

std::vector<LogLine> read_log(const fs::path& p) {
  std::vector<LogLine> lines;
  std::istringstream in(contents(p));
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    LogLine l;
    words >> l.by >> l.module;
    std::string pair;
    while (words >> pair) {
      auto eq = pair.find('=');
      if (eq != std::string::npos) l.values[pair.substr(0, eq)] = pair.substr(eq + 1);
    }
    lines.push_back(l);
  }
  return lines;
}

// True when a line of the screen lists the file `name` with its kind.
bool lists(const std::string& screen, const std::string& name, const std::string& kind) {
  std::istringstream rows(screen);
  std::string row;
  while (std::getline(rows, row)) {
    auto at = row.find(name);
    if (at != std::string::npos && row.find(kind, at + name.size()) != std::string::npos) return true;
  }
  return false;
}

class VandorBatchE2e : public e2e::DiskSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(make_disk("vandor-batch-e2e", true));
    // The definition directory "B:" is the disk folder (QUORVA_DRIVE_B).
    const std::string fd01 = contents(disk_ / "FD01");
    ASSERT_EQ(fd01.substr(0, 2), "\r\n");
    make_file(disk_ / "FD01", "B:" + fd01);

    const fs::path demo = fs::path(QUORVA_SOURCE_DIR) / "demo";
    platform::KeyedEngine engine;
    std::ostringstream err;
    for (const auto& [module, from] : {std::pair{"A", "SALESMNU"}, {"B", "CUSTMNT"}, {"C", "CUSTLIST"}}) {
      const std::string pd = (disk_ / (std::string(module) + ".PD")).string();
      ASSERT_EQ(tools::create_keyed_file(engine, pd, 110, 'U', err), 0) << err.str();
      ASSERT_EQ(tools::load_dump(engine, pd, contents(demo / (std::string(from) + ".PD.dump")), err), 0)
          << err.str();
    }
    make_file(disk_ / "SALES.BMF",
              "\"A\",\"\",\"\",\"\"\r\n\"B\",\"\",\"\",\"E\"\r\n\"C\",\"\",\"\",\"\"\r\n");

    make_file(dir_ / "run.sh",
              "cd disk && QUORVA_DRIVE_B=\"$PWD\" && export QUORVA_DRIVE_B && \"$1\"\n"
              "echo \"ended $?\"\n"
              "sleep 60\n");
  }

  // The installation: the build's VANDOR and launcher, nothing else.
  fs::path installation() {
    const fs::path folder = dir_ / "installation";
    if (!fs::exists(folder)) {
      fs::create_directories(folder);
      for (const char* program : {"VANDOR", "quorva"}) fs::copy_file(e2e::bin(program), folder / program);
    }
    return folder;
  }

  void add_standin(const char* program) {
    fs::copy_file(fs::path(QUORVA_STANDIN_DIR) / program, installation() / program);
  }

  std::unique_ptr<e2e::TmuxSession> start(const std::string& program) {
    const std::string command = "sh run.sh " + e2e::TmuxSession::quote((installation() / program).string());
    auto s = std::make_unique<e2e::TmuxSession>(command, dir_.string());
    EXPECT_TRUE(s->started());
    return s;
  }

  // The batch SALES from the program prompt: the displayed options
  // accepted at the first question, then "Proceed".
  void run_batch(e2e::TmuxSession& s) {
    ASSERT_TRUE(s.wait_for(kProgramPrompt)) << s.capture();
    ASSERT_TRUE(s.send_keys({"SALES", "Enter"}));
    ASSERT_TRUE(s.wait_for(kGenerateQuestion)) << s.capture();
    ASSERT_TRUE(s.send_keys({"M-j"}));
    ASSERT_TRUE(s.wait_for("Proceed")) << s.capture();
    ASSERT_TRUE(s.send_keys({"Y", "Enter"}));
  }
};

TEST_F(VandorBatchE2e, ThreeModulesReturnToVandorAndEndWithTheLinkFiles) {
  add_standin("VOSTIL");
  add_standin("VIMBRA");
  {
    auto s = start("VANDOR");
    run_batch(*s);
    ASSERT_TRUE(s->wait_for("ended 0", 30)) << s->capture() << contents(disk_ / "standins.log");
  }
  EXPECT_EQ(contents(disk_ / "SALES.LNK"), kLinkFile);
  EXPECT_EQ(contents(disk_ / "QUORVA1.BAT"), kCommandLine);
  EXPECT_FALSE(fs::exists(disk_ / "bmf.$$$"));
  EXPECT_FALSE(fs::exists(disk_ / "SALES.ERR"));
  // The options of the system, with the defaults of a system without them.
  EXPECT_EQ(contents(disk_ / "DEMO.GRF"),
            "\"Y\",\"Y\",\"Y\",\"Y\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n");

  // Each module went to VOSTIL and on to VIMBRA, in batch order, with the
  // hand-off values of its place in the batch: the root module A with the
  // root-module mark, the tables of the two database files the modules use
  // (CUSTOMER and CUSTEXT) and the menu code it holds; B and C with the
  // prefixes B and C, no tables collected (size 50) and no code written.
  auto log = read_log(disk_ / "standins.log");
  ASSERT_EQ(log.size(), 6u) << contents(disk_ / "standins.log");
  const char* modules[] = {"A", "A", "B", "B", "C", "C"};
  for (std::size_t i = 0; i < log.size(); ++i) {
    const LogLine& l = log[i];
    SCOPED_TRACE(contents(disk_ / "standins.log"));
    EXPECT_EQ(l.by, i % 2 == 0 ? "VOSTIL" : "VIMBRA");
    EXPECT_EQ(l.module, modules[i]);
    EXPECT_EQ(l.values.at("batch"), "Y");
    EXPECT_EQ(l.values.at("batch_name"), "SALES");
    EXPECT_EQ(l.values.at("system"), "DEMO");
    EXPECT_EQ(l.values.at("compile_only"), "0");
    const bool root = l.module == "A";
    EXPECT_EQ(l.values.at("root"), root ? "1" : "0");
    EXPECT_EQ(l.values.at("prefix"), root ? "" : l.module);
    EXPECT_EQ(l.values.at("tables"), root ? "2" : "50");
    EXPECT_EQ(l.values.at("type"), root ? "5" : l.module == "B" ? "1" : "4");
    if (root) EXPECT_NE(l.values.at("code_size"), "0");
    else EXPECT_EQ(l.values.at("code_size"), "0");
  }
  // VANDOR wrote the menu procedures of A after the set-up line; VOSTIL
  // completed every source and VIMBRA compiled it.
  const std::string a = contents(disk_ / "A.PRG");
  EXPECT_EQ(a.substr(0, 18), "00064@ 0,0 CLEAR\r\n");
  EXPECT_NE(a.find("PROCEDURE menu_0\r\n"), std::string::npos);
  EXPECT_EQ(a.substr(a.size() - 25), "* A completed by VOSTIL\r\n");
  EXPECT_EQ(contents(disk_ / "B.PRG"), "* B completed by VOSTIL\r\n");
  EXPECT_EQ(contents(disk_ / "C.PRG"), "* C completed by VOSTIL\r\n");
  for (const char* m : {"A", "B", "C"})
    EXPECT_EQ(contents(disk_ / (std::string(m) + ".OBJ")), "object of " + std::string(m) + "\r\n");

  // Automatic selection: B's definition is newer than its source, C has no
  // object file any more, A is up to date. Only B is generated again, C is
  // handed to VIMBRA to be compiled only, and the batch is linked again.
  fs::last_write_time(disk_ / "B.PD", fs::file_time_type::clock::now() + std::chrono::minutes(1));
  fs::remove(disk_ / "C.OBJ");
  fs::remove(disk_ / "QUORVA1.BAT");
  fs::remove(disk_ / "SALES.LNK");
  {
    auto s = start("VANDOR");
    ASSERT_TRUE(s->wait_for(kProgramPrompt)) << s->capture();
    ASSERT_TRUE(s->send_keys({"SALES", "Enter"}));
    for (const char* question :
         {kGenerateQuestion, "Enter N if networked code not required, otherwise enter Y",
          "Enter N if compilation not required, otherwise enter Y"}) {
      ASSERT_TRUE(s->wait_for(question)) << s->capture();
      ASSERT_TRUE(s->send_keys({"Enter"}));
    }
    ASSERT_TRUE(s->wait_for("N for automatic selection based on date stamps")) << s->capture();
    ASSERT_TRUE(s->send_keys({"N", "Enter"}));
    ASSERT_TRUE(s->wait_for("Enter N if a .EXE program is not to be produced, otherwise enter Y"))
        << s->capture();
    ASSERT_TRUE(s->send_keys({"M-j"}));
    ASSERT_TRUE(s->wait_for("Proceed")) << s->capture();
    ASSERT_TRUE(s->send_keys({"Y", "Enter"}));
    ASSERT_TRUE(s->wait_for("ended 0", 30)) << s->capture() << contents(disk_ / "standins.log");
  }
  log = read_log(disk_ / "standins.log");
  ASSERT_EQ(log.size(), 9u) << contents(disk_ / "standins.log");
  EXPECT_EQ(log[6].by + " " + log[6].module + " " + log[6].values.at("prefix"), "VOSTIL B B");
  EXPECT_EQ(log[7].by + " " + log[7].module + " " + log[7].values.at("compile_only"), "VIMBRA B 0");
  EXPECT_EQ(log[8].by + " " + log[8].module + " " + log[8].values.at("compile_only"), "VIMBRA C 1");
  EXPECT_EQ(contents(disk_ / "SALES.LNK"), kLinkFile);
  EXPECT_EQ(contents(disk_ / "QUORVA1.BAT"), kCommandLine);
}

// The launcher carries out the command line. With no compile-and-link
// command on the disk it says so and starts VANDOR again, whose error-file
// review opens on the batch error file with the reason; the session goes on
// to the main menu and ends there.
TEST_F(VandorBatchE2e, LauncherWithoutTheLinkCommandGoesOnInTheReview) {
  add_standin("VOSTIL");
  add_standin("VIMBRA");
  auto s = start("quorva");
  run_batch(*s);
  ASSERT_TRUE(s->wait_for(kReviewHeading, 30)) << s->capture();
  std::string screen = s->capture();
  EXPECT_TRUE(lists(screen, "SALES.ERR", "Compilation/Link Error File")) << screen;
  EXPECT_EQ(contents(disk_ / "SALES.LNK"), kLinkFile);
  EXPECT_FALSE(fs::exists(disk_ / "QUORVA1.BAT"));
  EXPECT_EQ(read_log(disk_ / "standins.log").size(), 6u);

  ASSERT_TRUE(s->send_keys({"Right"}));
  ASSERT_TRUE(s->wait_for("CONTENTS OF FILE SALES.ERR")) << s->capture();
  EXPECT_TRUE(s->wait_for("Batch SALES was generated but not linked: program kestrun not found"))
      << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));
  ASSERT_TRUE(s->wait_for(kReviewHeading)) << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));
  ASSERT_TRUE(s->wait_for(kProgramPrompt)) << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));
  ASSERT_TRUE(s->wait_for("X. End Session")) << s->capture();
  ASSERT_TRUE(s->send_keys({"x"}));
  ASSERT_TRUE(s->wait_for("ended 0")) << s->capture();
  EXPECT_NE(s->capture().find("quorva: program kestrun not found; the batch was generated but not linked"),
            std::string::npos)
      << s->capture();
}

// Without VOSTIL every module's generation fails: the faults are in the
// generation error files and the batch error file, the error-file review
// shows them, and nothing is linked. The menu procedures of A stay, dated
// 1 January 1980, 00:00; the other sources are removed.
TEST_F(VandorBatchE2e, WithoutTheCodeGeneratorTheBatchIsNotLinked) {
  add_standin("VIMBRA");
  auto s = start("VANDOR");
  run_batch(*s);
  ASSERT_TRUE(s->wait_for(kReviewHeading, 30)) << s->capture();
  const std::string screen = s->capture();
  for (const char* name : {"A.GEN", "B.GEN", "C.GEN"})
    EXPECT_TRUE(lists(screen, name, "Generation Error File")) << name << "\n" << screen;
  EXPECT_TRUE(lists(screen, "SALES.ERR", "Compilation/Link Error File")) << screen;
  EXPECT_FALSE(fs::exists(disk_ / "SALES.LNK"));
  EXPECT_FALSE(fs::exists(disk_ / "QUORVA1.BAT"));
  EXPECT_FALSE(fs::exists(disk_ / "bmf.$$$"));
  EXPECT_FALSE(fs::exists(disk_ / "standins.log"));
  EXPECT_FALSE(fs::exists(disk_ / "B.PRG"));
  EXPECT_FALSE(fs::exists(disk_ / "C.PRG"));
  EXPECT_EQ(contents(disk_ / "A.PRG").substr(0, 18), "00064@ 0,0 CLEAR\r\n");
  std::tm t{};
  t.tm_year = 80;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  const auto stamp = std::chrono::file_clock::to_sys(fs::last_write_time(disk_ / "A.PRG"));
  EXPECT_EQ(std::chrono::system_clock::to_time_t(
                std::chrono::time_point_cast<std::chrono::system_clock::duration>(stamp)),
            std::mktime(&t));
  for (const char* m : {"A", "B", "C"})
    EXPECT_EQ(contents(disk_ / (std::string(m) + ".GEN")), "VOSTIL not found\r\n") << m;

  ASSERT_TRUE(s->send_keys({"Right"}));
  ASSERT_TRUE(s->wait_for("CONTENTS OF FILE A.GEN")) << s->capture();
  EXPECT_TRUE(s->wait_for(" VOSTIL not found")) << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));
  ASSERT_TRUE(s->wait_for(kReviewHeading)) << s->capture();
  ASSERT_TRUE(s->send_keys({"Escape"}));
  ASSERT_TRUE(s->wait_for(kProgramPrompt)) << s->capture();
}

}  // namespace
