// How long a report file list takes to open over a folder of 300 matching
// files: the directory scan, the first page drawn with the first entry's
// description fetched from its report definition, then Esc. Beside it the
// scan alone (the names matched, kept and sorted) and, as the reference,
// a bare readdir of the same folder.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "framework/listfile.h"
#include "framework/program.h"
#include "platform/dos_files.h"
#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/printer.h"

namespace {

namespace fs = std::filesystem;

struct EscKeyboard : platform::Keyboard {
  std::optional<platform::KeyValue> wait_key(double) override { return platform::KeyValue("\x1b"); }
};
struct StillClock : platform::Clock {
  double time_of_day() override { return 9 * 3600.0; }
  double monotonic() override { return 1000.0; }
  int year() override { return 2026; }
  int month() override { return 1; }
  int day() override { return 1; }
  void wait(double) override {}
};
struct QuietSound : platform::Sound {
  void beep() override {}
};
struct NoShell : platform::Shell {
  void run_shell() override {}
};

// A folder of 300 report layouts with their report definitions, made the
// current directory while it lives.
class ReportFolder {
 public:
  ReportFolder() {
    previous_ = fs::current_path();
    path_ = fs::temp_directory_path() / ("quorva_file_list_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
    fs::current_path(path_);
    for (int n = 1; n <= 300; ++n) {
      std::string digits = std::to_string(n);
      std::string name = "R" + std::string(3 - digits.size(), '0') + digits;
      std::ofstream(name + ".RL", std::ios::binary) << std::string(132, ' ') << "\r\n";
      std::string records(144, '\0');
      records.replace(73, 14, "Report " + name + "   ");
      std::ofstream(name + ".RD", std::ios::binary) << records;
    }
  }
  ~ReportFolder() {
    fs::current_path(previous_);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }

 private:
  fs::path path_, previous_;
};

void BM_ReportFileListOpens(benchmark::State& state) {
  ReportFolder folder;
  platform::Video video;
  EscKeyboard keyboard;
  StillClock clock;
  QuietSound sound;
  NoShell shell;
  platform::KeyedEngine engine;
  platform::RealPrinter printer;  // never opened
  platform::Machine machine{video, keyboard, clock, sound, shell, engine, printer};
  framework::Program p(machine);
  p.keys.items[framework::kEscape] = "\x1b";
  p.keys.items[framework::kReturn] = "\r";
  for (auto _ : state) {
    std::string result;
    framework::LISTRP(p, 7, 35, 23, 73, "", "*.RL", result, 3);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ReportFileListOpens)->Unit(benchmark::kMillisecond);

void BM_FindFiles(benchmark::State& state) {
  ReportFolder folder;
  for (auto _ : state) benchmark::DoNotOptimize(platform::find_files("*.RL"));
}
BENCHMARK(BM_FindFiles)->Unit(benchmark::kMicrosecond);

// The reference: every name of the folder read, nothing kept.
void BM_BareReaddir(benchmark::State& state) {
  ReportFolder folder;
  for (auto _ : state) {
    DIR* dir = ::opendir(".");
    std::size_t names = 0;
    while (const dirent* entry = ::readdir(dir)) names += entry->d_name[0] != 0;
    ::closedir(dir);
    benchmark::DoNotOptimize(names);
  }
}
BENCHMARK(BM_BareReaddir)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
