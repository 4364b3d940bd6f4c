// The save of a full report: 100 layout lines of 254 columns and 100 placed
// fields (placement table in reverse order, so the sort has work to do),
// written as the ".RL" (temporary file, flush, rename) and records 2-14 of an
// open ".RD", in a fresh temporary folder. Target: under 20 ms a save.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "framework/program.h"
#include "painter/report_files.h"
#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/printer.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMs = 20.0;

struct NoKeyboard : platform::Keyboard {
  std::optional<platform::KeyValue> wait_key(double) override { return std::nullopt; }
};
struct StillClock : platform::Clock {
  double time_of_day() override { return 9 * 3600.0; }
  double monotonic() override { return 0; }
  int year() override { return 2026; }
  int month() override { return 1; }
  int day() override { return 1; }
  void wait(double) override {}
};
struct Silence : platform::Sound {
  void beep() override {}
};
struct NoShell : platform::Shell {
  void run_shell() override {}
};

// Every line full of text, a field picture every 25 columns of lines 3-12.
painter::Report full_report() {
  painter::Report r;
  r.name = "FULLREP";
  r.description = "Full report";
  r.system = "DEMO";
  r.system_description = "Demo Sales and Stock";
  r.width = painter::kMaxWidth;
  r.last_line = painter::kLayoutLines;
  r.clear_layout();
  for (int n = 1; n <= painter::kLayoutLines; ++n)
    for (int c = 1; c <= r.width; ++c) r.cell(n, c) = static_cast<char>('A' + (n + c) % 26);
  for (int k = 1; k <= painter::kMaxFields; ++k) {
    const int i = painter::kMaxFields - k;  // reverse order
    r.placements[k] = {3 + i / 10, 1 + 25 * (i % 10), painter::kFirstFieldRecord + i};
  }
  r.field_count = painter::kMaxFields;
  r.sequence = painter::kMaxFields;
  return r;
}

void BM_SaveFullReport(benchmark::State& state) {
  const fs::path previous = fs::current_path();
  const fs::path dir = fs::temp_directory_path() / ("quorva-report-save-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  fs::current_path(dir);
  {
    platform::Video video;
    NoKeyboard keyboard;
    StillClock clock;
    Silence sound;
    NoShell shell;
    platform::KeyedEngine engine;
    platform::RealPrinter printer;  // never opened
    platform::Machine machine{video, keyboard, clock, sound, shell, engine, printer};
    framework::Program p(machine);
    painter::open_report_definition(p, "FULLREP");
    const painter::Report full = full_report();
    for (auto _ : state) {
      painter::Report r = full;
      painter::save_report_files(p, r);
      benchmark::DoNotOptimize(r.last_line);
    }
    painter::close_report_definition(p);
    state.counters["rl_bytes"] = static_cast<double>(fs::file_size("FULLREP.RL"));
    state.counters["target_ms"] = kTargetMs;
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_SaveFullReport)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
