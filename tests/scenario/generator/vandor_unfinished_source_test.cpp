// What the driver leaves of a module's source and how it judges it: a
// header naming no program type is refused at load; stamps outside what
// DOS can hold compare clamped; the source the driver makes is dated as
// unfinished until the code writers complete it, so that a driver killed at
// any file call leaves a state that selects the module again and a batch
// that is never linked around an unfinished source.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "generator/batch_link.h"
#include "generator/module_selection.h"
#include "platform/file_faults.h"
#include "tests/scenario/generator/vandor_fixture.h"

namespace {

namespace fs = std::filesystem;
using vandor_test::nul_padded;
using vandor_test::VandorFixture;
using Ending = VandorFixture::Ending;

// Decades before any clock a test runs under, so that whatever a run writes
// now is later.
constexpr std::int64_t kMorning = 946717200;  // 2000-01-01 09:00:00 UTC
// The options of system DEMO: every option "Y" but All Modules "N", the
// automatic selection by date stamps.
constexpr const char* kDateRuleOptions =
    "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n";

class VandorSource : public VandorFixture {
 protected:
  void SetUp() override {
    make_system("DEMO", "Demo system");
    make_sibling("VOSTIL");
    make_sibling("VIMBRA");
  }
  std::optional<std::int64_t> stamp(const std::string& file) const { return generator::stamp_seconds(file); }
  bool unfinished(const std::string& file) const { return generator::unfinished_source(stamp(file)); }
  // A menu program of one menu with two items.
  void make_menu_program(const std::string& name) {
    auto b = [](int v) { return std::string(1, static_cast<char>(v)); };
    const std::string menu = nul_padded("MENU0", 10);
    make_program(name, 5, "DEMO",
                 {"D" + menu + nul_padded("Main menu", 50),
                  "E" + menu + b(1) + nul_padded("PROG1", 10) + b(0) + b(0) + nul_padded("First item", 50),
                  "E" + menu + b(2) + nul_padded("RETURN", 10) + b(0) + b(0) + nul_padded("Leave", 50)});
  }
};

// A header whose type byte names no program type is refused with a message
// when it is loaded: no question is asked and nothing is handed on.
TEST_F(VandorSource, HeaderWithAnUnknownProgramTypeIsRefusedAtLoad) {
  for (int type : {0, 7, 9, 255}) {
    SCOPED_TRACE(type);
    const std::string name = "ODD" + std::to_string(type);
    make_program(name, type, "DEMO");
    log.seen.clear();
    EXPECT_EQ(run(name + "{Enter}{Alt+J}{Enter}").kind, Ending::ScriptOut);
    EXPECT_TRUE(
        shown("Unknown program type " + std::to_string(type) + " on program definition (types are 1-6)"))
        << dump_log();
    EXPECT_FALSE(shown("Enter N if code generation not required"));
    EXPECT_FALSE(exists(name + ".PRG"));
    EXPECT_TRUE(chain.handoff_values.empty());
  }
  // Types 1 and 6 are the ends of the range: both load.
  for (int type : {1, 6}) {
    const std::string name = "TYPE" + std::to_string(type);
    make_program(name, type, "DEMO");
    EXPECT_EQ(run(name + "{Enter}{Alt+J}{Enter}").kind, Ending::Replace) << type;
    EXPECT_EQ(handoff(3), std::to_string(type));
  }
}

// Date-stamp decisions on stamps outside 1980-2107 compare them clamped, as
// DOS holds them: a definition dated 2150 is not newer than a source dated
// 2120, both being 31 December 2107 23:59:58.
TEST_F(VandorSource, DateRuleComparesStampsAfter2107Clamped) {
  make_program("MODA", 1, "DEMO");
  make_program("MODB", 1, "DEMO");
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  write("DEMO.GRF", kDateRuleOptions);
  write("MODB.PRG", "source");
  write("MODB.OBJ", "object");
  const std::int64_t year_2120 = 4733510400, year_2150 = 5680281600;  // 1 January, 00:00 UTC
  for (const char* f : {"DEMO.SY", "MODB.PRG", "MODB.OBJ"}) set_mtime(f, year_2120);
  set_mtime("MODB.PD", year_2150);
  write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
  EXPECT_EQ(run("").kind, Ending::Restart);  // up to date: on to the next module
  // Within the range the same definition one second later is newer.
  set_mtime("MODB.PD", kMorning + 1);
  for (const char* f : {"DEMO.SY", "MODB.PRG", "MODB.OBJ"}) set_mtime(f, kMorning);
  write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
  Ending e = run("");
  EXPECT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
}

// A source dated 1 January 1980 00:00 or before is unfinished: the module is
// selected even when every file of it is dated before 1980 too, which
// clamps to the same stamp.
TEST_F(VandorSource, UnfinishedSourceSelectsItsModuleWhateverTheOtherStamps) {
  make_program("MODA", 1, "DEMO");
  make_program("MODB", 1, "DEMO");
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  write("DEMO.GRF", kDateRuleOptions);
  write("MODB.PRG", "source");
  write("MODB.OBJ", "object");
  const std::int64_t year_1975 = 157766400, year_1979 = 283996800;
  for (const char* f : {"DEMO.SY", "MODB.PD", "MODB.OBJ"}) set_mtime(f, year_1975);
  set_mtime("MODB.PRG", year_1979);
  write("bmf.$$$", "\"SALES\",\"MODA\"\r\n");
  Ending e = run("");
  EXPECT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
  EXPECT_EQ(handoff(21), "0");  // generated, not only compiled
}

// The source handed to VOSTIL is dated unfinished: empty for a program of a
// type VOSTIL writes, the menu procedures for a menu program.
TEST_F(VandorSource, SourceHandedOnIsDatedUnfinished) {
  steps = generator::default_steps();
  make_program("PROG1", 1, "DEMO");
  write("PROG1.PRG", "an old finished source\r\n");
  EXPECT_EQ(run("PROG1{Enter}{Alt+J}{Enter}").kind, Ending::Replace);
  EXPECT_EQ(bytes("PROG1.PRG"), "");
  EXPECT_EQ(stamp("PROG1.PRG"), platform::earliest_stamp_seconds());

  make_menu_program("MENUA");
  Ending e = run("MENUA{Enter}{Alt+J}{Enter}");
  EXPECT_EQ(e.kind, Ending::Replace);
  EXPECT_EQ(e.next, "VOSTIL");
  EXPECT_NE(bytes("MENUA.PRG").find("PROCEDURE menu_0"), std::string::npos) << bytes("MENUA.PRG");
  EXPECT_NE(bytes("MENUA.PRG").find("First item"), std::string::npos);
  EXPECT_EQ(stamp("MENUA.PRG"), platform::earliest_stamp_seconds());
  EXPECT_NE(handoff(4), "0");  // the code size of the menu lines
}

// The link step does not link a batch around a module whose source is
// unfinished: it writes the batch error file and starts the review.
TEST_F(VandorSource, LinkStepRefusesABatchWithAnUnfinishedSource) {
  steps.link_batch = generator::link_batch;
  make_program("MODA", 1, "DEMO");
  make_program("MODB", 1, "DEMO");
  write("SALES.BMF", "MODA,,,\r\nMODB,,,\r\n");
  write("MODA.PRG", "finished");
  write("MODB.PRG", "");
  ASSERT_TRUE(generator::write_unfinished_source("MODB.PRG", ""));
  write("bmf.$$$", "\"SALES\",\"MODB\"\r\n");
  Ending e = run("");
  EXPECT_EQ(e.kind, Ending::Restart);
  EXPECT_EQ(chain.chain_indicator, 2);  // the review comes first
  EXPECT_EQ(bytes("SALES.ERR"), "Generation of MODB did not complete: generate it again\r\n");
  EXPECT_FALSE(exists("QUORVA1.BAT"));
  EXPECT_FALSE(exists("SALES.LNK"));

  // Finished, the same batch is linked.
  std::filesystem::remove("SALES.ERR");
  write("MODB.PRG", "finished");
  write("bmf.$$$", "\"SALES\",\"MODB\"\r\n");
  e = run("");
  EXPECT_EQ(e.kind, Ending::ToSystem);
  EXPECT_TRUE(exists("QUORVA1.BAT"));
}

// The driver generates the menu module of batch SALES, whose definition is
// newer than its old source (All Modules "N"), in a child program killed
// (SIGKILL) before its n-th file call of each kind, for every n up to the
// last call the run makes. After every kill a new batch request selects the
// module again, and a session that resumes the batch from what the kill
// left never links it.
class VandorKilledGeneration : public VandorSource {
 protected:
  void SetUp() override {
    VandorSource::SetUp();
    make_program("PROG1", 1, "DEMO");
    make_menu_program("MENUA");
    write("SALES.BMF", "MENUA,,,\r\n");
    write("DEMO.GRF", kDateRuleOptions);
    write("MENUA.PRG", "00064@ 0,0 CLEAR\r\n* an old finished source\r\n");
    write("MENUA.OBJ", "object");
    for (const char* f : {"MENUA.PRG", "MENUA.OBJ", "DEMO.SY"}) set_mtime(f, kMorning - 3600);
    set_mtime("MENUA.PD", kMorning);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      if (entry.is_regular_file()) pristine_.push_back(entry.path().filename());
  }

  // A fresh copy of the disk for one run, made the current folder.
  fs::path fresh_disk() {
    const fs::path folder = fs::path(dir.path()) / ("run" + std::to_string(++runs_));
    fs::create_directory(folder);
    for (const fs::path& name : pristine_) {
      fs::copy_file(fs::path(dir.path()) / name, folder / name);
      fs::last_write_time(folder / name, fs::last_write_time(fs::path(dir.path()) / name));
    }
    fs::current_path(folder);
    return folder;
  }

  enum class Child { HandedOn, Killed, Failed };
  // The batch request with the real steps in a child program on the
  // current folder, `kill` armed from its start.
  Child run_child(const std::optional<platform::FileFault>& kill) {
    const pid_t pid = ::fork();
    if (pid < 0) return Child::Failed;
    if (pid == 0) {
      int code = 5;
      try {
        steps = generator::default_steps();
        if (kill) platform::arm_file_fault(*kill);
        const Ending e = run("SALES{Enter}{Alt+J}{Enter}");
        if (e.kind == Ending::Replace && e.next == "VOSTIL") code = 0;
        else std::cerr << "child ended " << e.kind << " " << e.next << "\n" << tm.dump() << dump_log();
      } catch (...) {
        code = 4;
      }
      ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Child::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Child::HandedOn;
    return Child::Failed;
  }

  // The session after the kill: it resumes the batch when "bmf.$$$" says
  // so. True when it linked the batch (wrote the command file).
  bool resumed_session_links() {
    steps = generator::default_steps();
    steps.review_error_files = [](framework::Program&) {};
    run("");
    return exists("QUORVA1.BAT");
  }

  // A new request of the batch, after the user left to the main menu: true
  // when the menu module is generated again.
  bool new_request_selects_the_module() {
    steps = recorded_steps();
    menus.clear();
    std::filesystem::remove("bmf.$$$");
    const Ending e = run("SALES{Enter}{Alt+J}{Enter}");
    return e.kind == Ending::Replace && e.next == "VOSTIL" && menus == std::vector<std::string>{"MENUA/"};
  }

  std::vector<fs::path> pristine_;
  int runs_ = 0;
};

TEST_F(VandorKilledGeneration, EveryStateAKillLeavesSelectsTheModuleAgain) {
  const fs::path home = dir.path();
  fresh_disk();
  ASSERT_EQ(run_child(std::nullopt), Child::HandedOn);
  EXPECT_TRUE(unfinished("MENUA.PRG"));  // handed to VOSTIL unfinished
  EXPECT_NE(bytes("MENUA.PRG").find("PROCEDURE menu_0"), std::string::npos);

  int kills = 0, selected = 0, resumed_links = 0, resumed_unfinished_links = 0;
  std::string per_kind;
  using platform::FileCall;
  for (FileCall call :
       {FileCall::Open, FileCall::Write, FileCall::Fsync, FileCall::Close, FileCall::Rename}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE("killed before file call " + std::to_string(n) + " of kind " +
                   std::to_string(static_cast<int>(call)));
      fresh_disk();
      platform::FileFault kill;
      kill.call = call;
      kill.after = n;
      kill.signal = SIGKILL;
      const Child end = run_child(kill);
      ASSERT_NE(end, Child::Failed);
      if (end == Child::HandedOn) {  // no n-th call of this kind
        per_kind += " " + std::to_string(n);
        break;
      }
      ++kills;
      const bool unfinished_before = unfinished("MENUA.PRG");
      if (resumed_session_links()) {
        ++resumed_links;
        if (unfinished_before) ++resumed_unfinished_links;
      }
      const bool again = new_request_selects_the_module();
      if (again) ++selected;
      EXPECT_TRUE(again) << "the module passed as up to date; source " << bytes("MENUA.PRG");
      fs::current_path(home);
      if (HasFailure()) return;
    }
  }
  fs::current_path(home);
  EXPECT_GT(kills, 0);
  // A resumed session never moves past the module: what the kill left is
  // either the old progress file (so the module is worked on again) or an
  // unfinished source (which the link step refuses).
  EXPECT_EQ(resumed_links, 0);
  EXPECT_EQ(resumed_unfinished_links, 0);
  RecordProperty("kills", kills);
  RecordProperty("selected_again", selected);
  std::cout << kills << " kills (open, write, fsync, close, rename:" << per_kind << "), " << selected
            << " left a state that selects the module again; " << resumed_links
            << " resumed sessions linked the batch (" << resumed_unfinished_links
            << " around an unfinished source)\n";
}

}  // namespace
