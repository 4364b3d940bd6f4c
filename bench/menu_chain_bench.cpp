// From choosing a main-menu option to the next program's first screen. In
// process: the menu draws, takes the key, finds the executable and says
// "Program loading"; the chain area is written to and read from its file;
// the next program runs its start-up and draws its page heading. Beside it
// the start of a child process, the part an exec adds. Target: under 30 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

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

class QueueKeyboard : public platform::Keyboard {
 public:
  std::deque<platform::KeyValue> keys;
  std::optional<platform::KeyValue> wait_key(double) override {
    if (keys.empty()) return std::nullopt;
    auto k = keys.front();
    keys.pop_front();
    return k;
  }
};

class StillClock : public platform::Clock {
 public:
  double time_of_day() override { return 9 * 3600.0 + 0.5; }
  double monotonic() override { return 100.0; }
  int year() override { return 2026; }
  int month() override { return 12; }
  int day() override { return 22; }
  void wait(double) override {}
};

class Silence : public platform::Sound {
 public:
  void beep() override {}
};

class NoShell : public platform::Shell {
 public:
  void run_shell() override {}
};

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
  platform::Video video;
  QueueKeyboard keyboard;
  StillClock clock;
  Silence sound;
  NoShell shell;
  platform::KeyedEngine engine;
  platform::RealPrinter printer;  // never opened
  platform::Machine machine{video, keyboard, clock, sound, shell, engine, printer};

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
    benchmark::DoNotOptimize(video.cells.data());
  }
}
BENCHMARK(BM_MenuChoiceToNextFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)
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
BENCHMARK(BM_ChildProcessStart)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == kChildFlag) return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
