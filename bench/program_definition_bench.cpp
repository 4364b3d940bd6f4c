// Program definition's two hand-overs, each timed from the key that makes it
// to the next program's first screen arriving on a pseudo-terminal (80 x 25):
// - main-menu option G to the entry stage's "PROGRAM DEFINITION" screen: the
//   menu takes the key and hands over, the chain file is written, VOLTRA is
//   started on the terminal with it and draws its screen;
// - the entry stage to VOLTRA3's first screen: the entry stage, started back
//   with the demo's report program CUSTRPT, takes the confirmation, stores
//   the program definition in one group and hands over with channels 1 and
//   2, and VOLTRA3 is started with the chain file and draws its report
//   formats screen.
// Target: under 30 ms each. The end of each started program is not timed.
// The reference, in the same run: exec of bare_ncurses_reference (a bare
// ncursesw program that draws one screen) on the same pseudo-terminal, to
// its screen.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "framework/frame.h"
#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "platform/chain_file.h"
#include "platform/child_process.h"
#include "progdef/entry_stage.h"
#include "progdef/stage.h"
#include "programs/vandor.h"
#include "programs/voltra.h"

namespace {

namespace fs = std::filesystem;

// The demo disk in a fresh folder, made the current folder for the run.
struct BenchDisk : bench_support::DemoDiskFolder {
  BenchDisk() : DemoDiskFolder("quorva-progdef-bench-") {}
};

// Starts the program at `exe` as `name` on a fresh pseudo-terminal, with
// the chain file `chain_path` when one is given, and waits until its output
// holds `text`. The program is then stopped, untimed. False when the text
// did not come within 5 seconds.
bool exec_and_wait(const fs::path& exe, const std::string& name, const std::string* chain_path,
                   const std::string& text, benchmark::State& state) {
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    if (chain_path != nullptr) ::setenv(platform::kChainVariable, chain_path->c_str(), 1);
    std::string argv0 = name;
    char* argv[] = {argv0.data(), nullptr};
    ::execv(exe.c_str(), argv);
    ::_exit(127);
  }
  std::string seen;
  bool found = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    struct pollfd p = {master, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[8192];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<std::size_t>(n));
    found = seen.find(text) != std::string::npos;
  }
  state.PauseTiming();
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  state.ResumeTiming();
  return found;
}

// Starts `name` with the chain area, as the replacement does, and waits
// until its output holds `text`.
bool start_and_wait(const std::string& name, const platform::ChainArea& chain, const std::string& text,
                    benchmark::State& state) {
  auto chain_path = platform::write_chain_file(name, chain);
  if (!chain_path) return false;
  const std::string path = chain_path->string();
  const bool found = exec_and_wait(bench_support::bin_dir() / name, name, &path, text, state);
  state.PauseTiming();
  platform::remove_chain_file(*chain_path);  // when the program did not read it
  state.ResumeTiming();
  return found;
}

// The machine both hand-overs run on: a clock standing at 09:00:00.5 on
// 22 December 2026.
struct Rig : bench_support::QuietMachine {
  Rig() : QuietMachine(bench_support::StillClock(9 * 3600.0 + 0.5, 100.0, 2026, 12, 22)) {}
};

void BM_OptionGToEntryScreen(benchmark::State& state) {
  BenchDisk disk;
  if (!disk.ready) state.SkipWithError("the demo disk could not be laid out");
  Rig rig;
  for (auto _ : state) {
    state.PauseTiming();
    auto running = std::make_unique<framework::Program>(rig.machine);
    framework::start_up(*running, programs::vandor_traits());
    rig.keyboard.keys = {"g"};
    state.ResumeTiming();

    std::string next;
    try {
      framework::main_menu(*running);
    } catch (const framework::ProgramEnd& end) {
      next = end.next;
    }
    if (next != "VOLTRA") {
      state.SkipWithError("the menu did not hand over to VOLTRA");
      break;
    }
    if (!start_and_wait(next, running->chain, "DEFINITION", state)) {
      state.SkipWithError("VOLTRA showed no PROGRAM DEFINITION screen");
      break;
    }
  }
}
BENCHMARK(BM_OptionGToEntryScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EntryStageToVoltra3FirstScreen(benchmark::State& state) {
  BenchDisk disk;
  if (!disk.ready) state.SkipWithError("the demo disk could not be laid out");
  Rig rig;
  const std::string enter = "\r", form_key = std::string(1, '\0') + static_cast<char>(67);  // F9
  for (auto _ : state) {
    state.PauseTiming();
    // Started back by VOLTRA3 (stage code 11) on CUSTRPT: description,
    // type, system, primary database, the end of the list, F9 on the key
    // paths, Y to the confirmation.
    auto entry = std::make_unique<framework::Program>(rig.machine);
    framework::start_up(*entry, programs::voltra_traits("VOLTRA2"));
    progdef::StageValues back;
    back.stage_code = progdef::kLeaveBack;
    back.program = "CUSTRPT";
    back.back_out = 1;
    entry->chain.chain_indicator = 1;
    entry->chain.stage_values = progdef::format_stage_values(back);
    rig.keyboard.keys = {enter, enter, enter, enter, enter, form_key, "Y", enter};
    state.ResumeTiming();

    std::string next;
    try {
      progdef::run_entry_stage(*entry);
    } catch (const framework::ProgramEnd& end) {
      next = end.next;
    }
    if (next != "VOLTRA3" || entry->chain.channels.size() != 2) {
      state.SkipWithError("the entry stage did not hand over to VOLTRA3 with two channels");
      break;
    }
    // As the replacement does: this program's handles closed, the channels
    // travelling in the chain area.
    const platform::ChainArea chain = entry->chain;
    entry->close_all_files();
    if (!start_and_wait(next, chain, "REPORT FORMATS", state)) {
      state.SkipWithError("VOLTRA3 showed no REPORT FORMATS screen");
      break;
    }
  }
}
BENCHMARK(BM_EntryStageToVoltra3FirstScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The reference: a bare ncursesw program started on the terminal and timed
// to its one screen.
void BM_BareNcursesExecToScreen(benchmark::State& state) {
  BenchDisk disk;
  const fs::path exe = bench_support::bin_dir() / "bare_ncurses_reference";
  for (auto _ : state) {
    if (!exec_and_wait(exe, "bare_ncurses_reference", nullptr, "REFERENCE SCREEN", state)) {
      state.SkipWithError("the bare ncurses program showed no screen");
      break;
    }
  }
}
BENCHMARK(BM_BareNcursesExecToScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
