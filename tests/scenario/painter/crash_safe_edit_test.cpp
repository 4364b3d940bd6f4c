// A real edit and save of a report on a demo disk, run in a child program
// that is killed (SIGKILL) before its n-th file call of each kind, for every
// n up to the last call it makes; afterwards a fresh program names each
// report involved, and finds it exactly as it stood before the edit or
// exactly as the uninterrupted run saved it, with nothing of the edit's
// journal left and a message whenever an edit was put back.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "platform/file_faults.h"
#include "tests/scenario/painter/report_flow_fixture.h"
#include "tests/support/test_disk.h"

namespace report_flow_test {
namespace {

namespace fs = std::filesystem;
using platform::FileCall;

constexpr const char* kRestored = "Report restored from the copy made before an unfinished edit";
constexpr const char* kRemoved = "Unfinished new report removed";

struct Version {
  std::string rl, rd;
  bool operator==(const Version&) const = default;
};

Version version_of(const std::string& report) {
  return {file_bytes(report + ".RL"), file_bytes(report + ".RD")};
}

const Version kMissing{"<missing>", "<missing>"};

// Down to the blank line 7 and place TOWN there from the system: a new field
// record goes into the ".RD" at once.
constexpr const char* kPlaceTown = "{Down}{Down}{Down}{Down}{Down}{Ctrl+F}TOWN{Enter}{Enter}";
// The same field once more, on line 8.
constexpr const char* kPlaceTownBelow = "{Down}{Ctrl+F}TOWN{Enter}{Enter}";

struct Scenario {
  const char* name;
  std::vector<std::string> stages;   // the first is typed with the kill armed
  std::vector<std::string> reports;  // the reports to name afterwards
  // Those that must always come back as they were before the edit (the
  // report a save under another name leaves).
  std::vector<std::string> unchanged;
};

void PrintTo(const Scenario& s, std::ostream* out) { *out << s.name; }

const Scenario kScenarios[] = {
    {"AmendSaveAndExit",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+E}{Enter}Y{Enter}", "{Esc}"},
     {"CUSTLIST"},
     {}},
    // The program ends (is killed) in the editor after the save: the report
    // is as saved, the field placed afterwards undone.
    {"AmendSaveAndContinue",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+S}{Enter}Y{Enter}",
      kPlaceTownBelow},
     {"CUSTLIST"},
     {}},
    {"NewReportSaveAndExit",
     {"NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}", std::string("HELLO") + kPlaceTown, "{Ctrl+E}{Enter}",
      "{Esc}"},
     {"NEWREP"},
     {}},
    {"NewReportSaveAndContinue",
     {"NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}", std::string("HELLO") + kPlaceTown, "{Ctrl+S}{Enter}",
      kPlaceTownBelow},
     {"NEWREP"},
     {}},
    {"SaveUnderANewName",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+E}NEWREP{Enter}", "{Esc}"},
     {"CUSTLIST", "NEWREP"},
     {"CUSTLIST"}},
    {"SaveOverAnotherReport",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+E}OTHER{Enter}Y{Enter}",
      "{Esc}"},
     {"CUSTLIST", "OTHER"},
     {"CUSTLIST"}},
    {"SaveUnderANewNameAndContinue",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+S}NEWREP{Enter}",
      kPlaceTownBelow},
     {"CUSTLIST", "NEWREP"},
     {"CUSTLIST"}},
    {"QuitAfterAnEdit",
     {"CUSTLIST{Enter}A{Enter}N{Enter}", std::string("XYZ") + kPlaceTown, "{Ctrl+Q}Y{Enter}", "{Esc}"},
     {"CUSTLIST"},
     {"CUSTLIST"}},
    {"QuitANewReport",
     {"NEWREP{Enter}Weekly sales{Enter}{Enter}Y{Enter}", std::string("HELLO") + kPlaceTown,
      "{Ctrl+Q}Y{Enter}", "{Esc}"},
     {"NEWREP"},
     {"NEWREP"}},
};

// The child's end.
enum class Child { Finished, Killed, Failed };

class CrashSafeEdit : public ::testing::TestWithParam<Scenario> {
 protected:
  // The demo disk, and OTHER: a whole report of its own to be saved over.
  CrashSafeEdit() {
    testing_support::install_disk(pristine_, true);
    fs::copy_file(pristine_ / "CUSTLIST.RD", pristine_ / "OTHER.RD");
    std::string layout = file_bytes((pristine_ / "CUSTLIST.RL").string());
    layout.replace(0, 5, "OTHER");
    EXPECT_TRUE(platform::write_whole_file((pristine_ / "OTHER.RL").string(), layout));
  }

  // A fresh copy of the disk for one run.
  fs::path fresh_disk() {
    fs::path folder = fs::path(dir_.path()) / ("run" + std::to_string(++runs_));
    fs::copy(pristine_, folder, fs::copy_options::recursive);
    return folder;
  }

  // Runs the scenario in a child program on `folder`, the fault armed from
  // its first key on.
  Child run_child(const fs::path& folder, const std::optional<platform::FileFault>& fault) {
    const pid_t pid = ::fork();
    if (pid < 0) return Child::Failed;
    if (pid == 0) {
      int code = 0;
      try {
        fs::current_path(folder);
        PainterSession painter;
        const Scenario& s = GetParam();
        painter.then(
            [&] {
              if (fault) platform::arm_file_fault(*fault);
            },
            s.stages.front());
        for (std::size_t i = 1; i < s.stages.size(); ++i) painter.then(s.stages[i]);
        code = painter.run() == End::RuntimeError ? 3 : 0;
      } catch (...) {
        code = 4;
      }
      ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Child::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Child::Finished;
    return Child::Failed;
  }

  // Names each report of the scenario in a fresh program on `folder`, as
  // the next start would, and gives the versions found.
  std::map<std::string, Version> open_reports(const fs::path& folder) {
    std::map<std::string, Version> found;
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    for (const std::string& report : GetParam().reports) {
      SCOPED_TRACE(report);
      const bool restore = exists(report + ".brl");
      const bool remove = !restore && exists(report + ".bnr");
      PainterSession painter;
      painter.then(report + "{Enter}");
      painter.then("{Esc}");
      painter.then("{Esc}");
      EXPECT_NE(painter.run(), End::RuntimeError) << painter.tm.dump();
      EXPECT_EQ(painter.message_shown(kRestored), restore);
      EXPECT_EQ(painter.message_shown(kRemoved), remove);
      for (const char* journal : {".brl", ".brd", ".bnr"})
        EXPECT_FALSE(exists(report + journal)) << report << journal << " left";
      EXPECT_FALSE(fs::exists("." + report + ".lock")) << "the lock file stays after its program ended";
      found[report] = version_of(report);
    }
    fs::current_path(back);
    return found;
  }

  std::map<std::string, Version> versions_before() {
    const fs::path back = fs::current_path();
    fs::current_path(pristine_);
    std::map<std::string, Version> found;
    for (const std::string& report : GetParam().reports) found[report] = version_of(report);
    fs::current_path(back);
    return found;
  }

  testing_support::TempDir dir_;
  fs::path pristine_ = fs::path(dir_.path()) / "pristine";
  int runs_ = 0;
};

TEST_P(CrashSafeEdit, AKillAtAnyFileCallLeavesTheReportAsBeforeOrAsSaved) {
  const Scenario& s = GetParam();
  const std::map<std::string, Version> before = versions_before();

  const fs::path whole = fresh_disk();
  ASSERT_EQ(run_child(whole, std::nullopt), Child::Finished);
  const std::map<std::string, Version> saved = open_reports(whole);
  for (const std::string& report : s.reports) {
    const bool unchanged = std::count(s.unchanged.begin(), s.unchanged.end(), report) > 0;
    if (unchanged) EXPECT_EQ(saved.at(report), before.at(report)) << report;
    else EXPECT_NE(saved.at(report), before.at(report)) << report << ": the run saved nothing";
  }
  // What the edits write: "XYZ" on line 2 of the demo layout (width 80), or
  // "HELLO" on line 2 of a new one (width 132) under its header line.
  const bool new_report = s.stages.front().rfind("NEWREP{Enter}", 0) == 0;
  for (const std::string& report : s.reports) {
    if (saved.at(report) == before.at(report)) continue;
    const std::string& rl = saved.at(report).rl;
    if (new_report) EXPECT_EQ(rl.substr(134, 5), "HELLO") << report;
    else EXPECT_EQ(rl.substr(82, 3), "XYZ") << report;
  }

  int kill_points = 0;
  std::string per_kind;
  for (FileCall call :
       {FileCall::Open, FileCall::Write, FileCall::Fsync, FileCall::Close, FileCall::Rename}) {
    for (int n = 0;; ++n) {
      SCOPED_TRACE("killed before file call " + std::to_string(n) + " of kind " +
                   std::to_string(static_cast<int>(call)));
      platform::FileFault kill;
      kill.call = call;
      kill.after = n;
      kill.signal = SIGKILL;
      const fs::path folder = fresh_disk();
      const Child end = run_child(folder, kill);
      ASSERT_NE(end, Child::Failed);
      if (end == Child::Finished) {  // no n-th call of this kind
        per_kind += " " + std::to_string(n);
        break;
      }
      ++kill_points;
      const std::map<std::string, Version> found = open_reports(folder);
      for (const std::string& report : s.reports) {
        const Version& v = found.at(report);
        const bool unchanged = std::count(s.unchanged.begin(), s.unchanged.end(), report) > 0;
        EXPECT_TRUE(v == before.at(report) || (!unchanged && v == saved.at(report)))
            << report << " is neither as before nor as saved";
      }
      fs::remove_all(folder);
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(kill_points, 0);
  RecordProperty("kill_points", kill_points);
  std::cout << s.name << ": " << kill_points << " kill points (open, write, fsync, close, rename:" << per_kind
            << ")\n";
}

INSTANTIATE_TEST_SUITE_P(Edits, CrashSafeEdit, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace report_flow_test
