// The save of a full report: 100 layout lines of 254 columns and 100 placed
// fields (placement table in reverse order, so the sort has work to do), in
// a fresh temporary folder of the disk the benchmark runs on. Two figures:
//  - the file writes alone: the ".RL" (temporary file, flush, rename) and
//    records 2-14 of an open ".RD";
//  - the save a user triggers with save-and-continue, from the save name
//    accepted (Enter, then Y to the question whether to overwrite) to the
//    editor ready on the saved report: the writes, the files forced to the
//    disk, the commit (the journal removed), the fresh journal (the
//    backups) and the report read and opened again. Target: under 5 ms.
// Beside them, the reference: one file of the layout's size written, forced
// to the disk and renamed into place, with its folder forced (the least a
// save that survives a crash can do).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report_files.h"
#include "platform/child_process.h"
#include "programs/veskar.h"
#include "tools/quorva_launcher.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMs = 20.0;
constexpr double kInteractiveTargetMs = 5.0;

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
  {
    bench_support::TempFolder folder("quorva-report-save-bench-");
    bench_support::QuietMachine rig;
    rig.keyboard.strict = true;
    framework::Program p(rig.machine);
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
}

void BM_InteractiveSave(benchmark::State& state) {
  bench_support::TempFolder folder("quorva-report-save-bench-");
  const fs::path data = tools::find_install_folders(platform::running_executable()).data;
  for (const char* name : {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A"})
    fs::copy_file(data / name, folder.path() / name, fs::copy_options::overwrite_existing);
  bench_support::QuietMachine rig;
  rig.keyboard.strict = true;
  platform::Video& video = rig.video;
  bench_support::QueueKeyboard& keyboard = rig.keyboard;
  framework::Program p(rig.machine);
  framework::start_up(p, programs::veskar_traits());
  // The report on the disk, then its Amend: the journal and the open ".RD".
  painter::Report r = full_report();
  r.system.clear();
  painter::open_report_definition(p, r.name);
  painter::save_report_files(p, r);
  painter::close_report_definition(p);
  painter::start_edit_journal(p, r.name, true);
  painter::open_report_definition(p, r.name);
  painter::Editor e(p, r);
  e.existed = true;
  for (auto _ : state) {
    keyboard.keys = {"\r", "Y", "\r"};
    try {
      painter::save_command(e, false);
    } catch (const std::runtime_error&) {
      state.SkipWithError(("the save asked for more keys: " + video.row_text(24)).c_str());
      break;
    }
    if (!e.restart || !keyboard.keys.empty()) {
      state.SkipWithError("the save did not go as a user's does");
      break;
    }
    // The editor's start again on the saved report opens its ".RD".
    painter::open_report_definition(p, r.name);
  }
  painter::close_report_definition(p);
  state.counters["target_ms"] = kInteractiveTargetMs;
}

// One file of the layout's size, as a save that survives a crash writes it.
void BM_ReferenceDurableWrite(benchmark::State& state) {
  bench_support::TempFolder folder("quorva-report-save-bench-");
  const std::string bytes(100 * 256, 'x');
  for (auto _ : state) {
    if (!bench_support::write_through_temporary("REF.RL", bytes))
      state.SkipWithError("reference write failed");
  }
}

}  // namespace

BENCHMARK(BM_SaveFullReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InteractiveSave)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReferenceDurableWrite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
