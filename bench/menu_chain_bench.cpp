// From choosing a main-menu option to the next program's first screen.
// On a terminal (below): from the key to the next program's screen, exec
// included (target: median under 10 ms), and whether the terminal left the
// program screen in between. In process, the parts without the exec: the
// menu draws, takes the key, finds the executable and says "Program
// loading"; the chain area is written to and read from its file; the next
// program runs its start-up and draws its page heading. Beside them the
// start of a child process, the part an exec adds.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/screen_watch.h"
#include "framework/dates.h"
#include "framework/frame.h"
#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "platform/chain_file.h"
#include "platform/child_process.h"
#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "programs/vandor.h"
#include "programs/veskar.h"
#include "tools/quorva_launcher.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFlag = "--exit-at-once";

// A QUORVA disk with the default files and an executable VELDA, made the
// current folder for the run.
struct BenchDisk {
  fs::path folder = fs::temp_directory_path() / ("quorva-menu-bench-" + std::to_string(std::rand()));
  fs::path previous = fs::current_path();
  BenchDisk() {
    fs::create_directories(folder);
    const fs::path data = tools::find_install_folders(platform::running_executable()).data;
    for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A"})
      fs::copy_file(data / name, folder / name, fs::copy_options::overwrite_existing);
    std::ofstream(folder / "VELDA") << "#!/bin/sh\n";
    fs::permissions(folder / "VELDA", fs::perms::owner_all);
    fs::current_path(folder);
  }
  ~BenchDisk() {
    std::error_code ec;
    fs::current_path(previous, ec);
    fs::remove_all(folder, ec);
  }
};

void BM_MenuChoiceToNextFirstScreen(benchmark::State& state) {
  BenchDisk disk;
  bench_support::QuietMachine quiet{bench_support::StillClock(9 * 3600.0 + 0.5, 100.0, 2026, 12, 22)};
  bench_support::QueueKeyboard& keyboard = quiet.keyboard;
  platform::Machine& machine = quiet.machine;

  for (auto _ : state) {
    // The running program, started before the timing begins.
    state.PauseTiming();
    auto running = std::make_unique<framework::Program>(machine);
    framework::start_up(*running, programs::vandor_traits());
    state.ResumeTiming();

    keyboard.keys.push_back("a");
    std::string next;
    try {
      framework::main_menu(*running);
    } catch (const framework::ProgramEnd& end) {
      next = end.next;
    }
    if (next != "VELDA") state.SkipWithError("the menu did not hand over to VELDA");

    auto chain_path = platform::write_chain_file(next, running->chain);
    if (!chain_path) state.SkipWithError("chain file not written");
    std::ifstream in(*chain_path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto handed = platform::parse_chain_area(text, next);
    platform::remove_chain_file(*chain_path);
    if (!handed || handed->chain_indicator != 1) state.SkipWithError("chain area lost");

    framework::Program started(machine);
    started.chain = *handed;
    framework::start_up(started, programs::veskar_traits());
    framework::page_heading(started, "REPORT DEFINITION");
    benchmark::DoNotOptimize(quiet.video.cells.data());
  }
}
BENCHMARK(BM_MenuChoiceToNextFirstScreen)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The start of a process and its end: this very program run with a flag that
// makes it exit at once.
void BM_ChildProcessStart(benchmark::State& state) {
  const fs::path self = platform::running_executable();
  for (auto _ : state) {
    auto status = platform::run_child(self, {kChildFlag});
    if (!status || *status != 0) state.SkipWithError("child did not run");
  }
}
BENCHMARK(BM_ChildProcessStart)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// ---------------------------------------------------------------------------
// The same as a user meets it: on a pseudo-terminal (TERM=xterm-256color,
// 80 x 25) in a copy of the demo disk laid out as `quorva init DIR --demo` does,
// VESKAR is started and left with Esc for the main menu; then, again and
// again, "H" (Generate/Compile) is typed there and VANDOR replaces the
// menu's program and shows "PROGRAM GENERATION", Esc brings the menu back,
// "E" (Report Definition) brings VESKAR and "REPORT LAYOUTS" the same way. The time
// runs from the write of the key to the read that brings the title: the
// menu's handling of the key, the chain file, the exec and the next
// program's start-up to its first screen. Target: median under 10 ms. The
// counter left_screen counts the changes in which the terminal left the
// program screen (the shell's screen showed in between); it should be 0.

// A program on a pseudo-terminal.
class PtyProgram {
 public:
  PtyProgram(const fs::path& program, const fs::path& dir) {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("QUORVA_CHAIN");
      unsetenv("LC_ALL");
      execl(program.c_str(), program.filename().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool started() const { return pid_ > 0; }
  void send(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
  }
  // Reads until `title` shows (true) or 5 seconds pass or the output ends.
  bool wait_for(std::string_view title) {
    char buf[16384];
    for (;;) {
      if (watch.shows(title)) return true;
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return false;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      watch.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }
  bench_support::ScreenWatch watch;

 private:
  pid_t pid_ = -1;
  int master_ = -1;
};

constexpr const char* kMenuTitle = "Development System";
constexpr const char* kVeskarTitle = "REPORT LAYOUTS";
constexpr const char* kVandorTitle = "PROGRAM GENERATION";

// A copy of the demo disk, removed at the end; the programs beside this
// benchmark run there.
struct DemoDisk : bench_support::DemoDiskFolder {
  DemoDisk() : DemoDiskFolder("quorva-menu-pty-bench-") {}
  const fs::path bin = platform::running_executable().parent_path();
};

double median_of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void BM_MenuChoiceOnATerminal(benchmark::State& state) {
  const DemoDisk demo;
  const fs::path& bin = demo.bin;
  const fs::path& disk = demo.path();
  if (!demo.ready) {
    state.SkipWithError("cannot lay out the demo disk");
    return;
  }
  {
    PtyProgram veskar(bin / "VESKAR", disk);
    if (!veskar.started() || !veskar.wait_for(kVeskarTitle)) {
      state.SkipWithError("VESKAR did not show REPORT LAYOUTS");
    } else {
      veskar.watch.mark();
      veskar.send("\x1b");
      if (!veskar.wait_for(kMenuTitle)) state.SkipWithError("Esc did not lead to the main menu");
    }
    int left = 0;
    std::vector<double> times;
    // VANDOR and VESKAR in turn: a choice of the running program would
    // start it again in place, without an exec.
    bool to_vandor = true;
    for (auto _ : state) {
      const char* key = to_vandor ? "H" : "E";
      const char* title = to_vandor ? kVandorTitle : kVeskarTitle;
      to_vandor = !to_vandor;
      veskar.watch.mark();
      const auto start = std::chrono::steady_clock::now();
      veskar.send(key);
      if (!veskar.wait_for(title)) {
        state.SkipWithError((std::string("the choice did not bring ") + title).c_str());
        break;
      }
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      state.SetIterationTime(ms / 1000.0);
      times.push_back(ms);
      left += veskar.watch.left_alternate_screen() > 0 ? 1 : 0;
      veskar.watch.mark();
      veskar.send("\x1b");
      if (!veskar.wait_for(kMenuTitle)) {
        state.SkipWithError("Esc did not lead to the main menu");
        break;
      }
    }
    state.counters["left_screen"] = left;
    if (!times.empty()) state.counters["median_ms"] = median_of(times);
  }
}
BENCHMARK(BM_MenuChoiceOnATerminal)->UseManualTime()->Iterations(51)->Unit(benchmark::kMillisecond);

// The references: a program started from nothing on the same terminal in
// the same disk, timed from the fork to its first screen: VESKAR and
// VANDOR, and the bare ncursesw program linked as the programs are.
void BM_StartOnATerminal(benchmark::State& state, const char* program, const char* title) {
  const DemoDisk demo;
  if (!demo.ready) {
    state.SkipWithError("cannot lay out the demo disk");
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PtyProgram run(demo.bin / program, demo.path());
    if (!run.started() || !run.wait_for(title)) {
      state.SkipWithError((std::string(program) + " did not show " + title).c_str());
      break;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(ms / 1000.0);
    times.push_back(ms);
  }
  if (!times.empty()) state.counters["median_ms"] = median_of(times);
}
BENCHMARK_CAPTURE(BM_StartOnATerminal, VESKAR, "VESKAR", kVeskarTitle)
    ->UseManualTime()
    ->Iterations(51)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartOnATerminal, VANDOR, "VANDOR", kVandorTitle)
    ->UseManualTime()
    ->Iterations(51)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartOnATerminal, bare_ncurses, "bare_ncurses_reference_static", "REFERENCE SCREEN")
    ->UseManualTime()
    ->Iterations(51)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kChildFlag) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
