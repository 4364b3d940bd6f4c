// A batch of 26 modules with nothing to do (target: within 3 times the
// reference of the same run): VANDOR run in-process once per module, as the
// restart after each module runs it, on a disk where every module's source
// and object file are newer than all of its files, with All Modules "N".
// The first run is the request (the batch name typed, the displayed options
// accepted, "Proceed" answered); each later one resumes from "bmf.$$$". Each
// run writes the options file and "bmf.$$$", deletes the error and scratch
// files of the module (none of them exists), reads its program definition
// and system, stamps its candidate files and restarts. The time is that of
// the driver's runs; the start-up of each program (key table and
// configuration) is counted apart, as startup_ms.
//
// Argument: database files per module. 1 gives a folder of about 250 files,
// 10 one of about 1,000 (each module's files are its own).
//
// The reference, measured in the same benchmark, interleaved with the
// batch (reference_ms per batch; ratio: the batch's time over it, by the
// wall clock; cpu_ratio: the same by this thread's processor time, system
// calls included, which the disk work of other programs does not sway), on
// the same folder: for each module a bare
// read of "bmf.$$$", of the batch mode file and of the options file, a bare
// stat of every other name the driver looks at (the program definition and
// the system, the candidate files, the source and the object, the error
// and scratch files), and bare SQLite reads of the program definition's
// header, "C" and "I" entries and of the system's header.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/frame.h"
#include "framework/program.h"
#include "framework/run_error.h"
#include "generator/driver.h"
#include "platform/dos_files.h"
#include "programs/vandor.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The processor time of this thread, its system calls included: unlike the
// wall clock it leaves out the waits that other programs' disk work causes.
double thread_seconds() {
  struct timespec t {};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr double kTargetRatio = 3.0;
constexpr int kModules = 26;
constexpr const char* kSystem = "BENCH";
constexpr const char* kBatch = "SALES";
constexpr const char* kOptions =
    "\"Y\",\"Y\",\"Y\",\"N\",\"Y\",\"PLINK86\",\"\",\"Clipper,Dorvik,Extend\",\"ERRORSYS\"\r\n";

std::string module_name(int m) { return "MOD" + std::to_string(100 + m); }
std::string database_name(int m, int d) { return "DB" + std::to_string(100 + m) + std::to_string(d); }
std::string report_name(int m) { return "RPT" + std::to_string(100 + m); }

void touch(const fs::path& p, fs::file_time_type when) {
  std::ofstream(p, std::ios::binary) << "x";
  fs::last_write_time(p, when);
}

// The demo disk (key tables, configuration with dialect "C" and the
// current folder as definition directory) and the batch laid out in the
// current folder.
bool lay_out(bench_support::QuietMachine& rig, int databases) {
  if (!bench_support::lay_out_demo_disk()) return false;
  const auto now = fs::file_time_type::clock::now();
  const auto definitions_time = now - std::chrono::hours(2), source_time = now - std::chrono::hours(1);
  bench_support::make_keyed_file(rig.engine, std::string(kSystem) + ".SY", {"ABenchmark system"});
  fs::last_write_time(std::string(kSystem) + ".SY", definitions_time);
  std::ofstream(std::string(kSystem) + ".GRF", std::ios::binary) << kOptions;
  std::string bmf;
  for (int m = 0; m < kModules; ++m) {
    const std::string module = module_name(m);
    bmf += module + ",,,\r\n";
    std::string header(60, '\0');
    header[0] = 'A';
    header[1] = 1;
    header.replace(12, 25, bench_support::nul_padded(module + " of the benchmark", 25));
    header.replace(38, 10, bench_support::nul_padded(kSystem, 10));
    std::string c = "C";
    for (int d = 0; d < databases; ++d) {
      c += bench_support::nul_padded(database_name(m, d), 10);
      for (const char* ext : {".SD", ".FD", ".VP"}) touch(database_name(m, d) + ext, definitions_time);
    }
    const std::string i = "I" + bench_support::nul_padded(report_name(m), 10);
    bench_support::make_keyed_file(rig.engine, module + ".PD", {header, c, i});
    fs::last_write_time(module + ".PD", definitions_time);
    for (const char* ext : {".RD", ".RL", ".RV"}) touch(report_name(m) + ext, definitions_time);
    touch(module + ".PRG", source_time);
    touch(module + ".OBJ", now);
  }
  std::ofstream(std::string(kBatch) + ".BMF", std::ios::binary) << bmf;
  return true;
}

std::size_t bare_read(const std::string& name) {
  char buffer[4096];
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// The reference's names per module: those stat'ed.
std::vector<std::vector<std::string>> reference_names(int databases) {
  std::vector<std::vector<std::string>> stats;
  for (int m = 0; m < kModules; ++m) {
    std::vector<std::string> dbs;
    for (int d = 0; d < databases; ++d) dbs.push_back(database_name(m, d));
    const std::string module = module_name(m);
    std::vector<std::string> names = {module + ".PD", std::string(kSystem) + ".SY"};
    for (const std::string& n : generator::candidate_files("", module, kSystem, dbs, report_name(m)))
      names.push_back(n);
    for (const char* ext : {".PRG", ".OBJ", ".GEN", ".ERR"}) names.push_back(module + ext);
    for (const char* scratch : {"FD03", "FD04", "FD05", "FD06"}) names.push_back(scratch);
    stats.push_back(std::move(names));
  }
  return stats;
}

// The reference for the whole batch; false when it read nothing.
bool bare_reads(const std::vector<std::vector<std::string>>& stats) {
  std::size_t bytes = 0;
  int present = 0;
  for (int m = 0; m < kModules; ++m) {
    for (const char* text : {"bmf.$$$", "SALES.BMF", "BENCH.GRF"}) bytes += bare_read(text);
    struct stat st {};
    for (const std::string& name : stats[m]) present += ::stat(name.c_str(), &st) == 0 ? 1 : 0;
    {
      bench_support::BareSqlite s(module_name(m) + ".PD");
      sqlite3_stmt* one = s.prepare("SELECT k, rec FROM keys WHERE k >= ?1 ORDER BY k LIMIT 1");
      for (const char* from : {"A", "C", "I"}) bytes += bench_support::BareSqlite::run(one, from);
    }
    bench_support::BareSqlite sy(std::string(kSystem) + ".SY");
    sqlite3_stmt* first = sy.prepare("SELECT k, rec FROM keys WHERE k >= ?1 ORDER BY k LIMIT 1");
    bytes += bench_support::BareSqlite::run(first, "");
  }
  benchmark::DoNotOptimize(present);
  return bytes > 0 && present > 0;
}

// The driver ended the run; anything but a restart is a run that did work.
bool restarted(framework::Program& p, const generator::GenerationSteps& steps) {
  try {
    generator::run_vandor(p, steps);
  } catch (const framework::ProgramEnd& end) {
    return end.kind == framework::ProgramEnd::Kind::Restart;
  }
  return false;
}

void BM_NothingToDoBatchOf26Modules(benchmark::State& state) {
  const int databases = static_cast<int>(state.range(0));
  bench_support::TempFolder folder("quorva-batch-bench-");
  bench_support::QuietMachine rig;
  if (!lay_out(rig, databases)) {
    state.SkipWithError("the disk was not laid out");
    return;
  }
  const generator::GenerationSteps steps = generator::default_steps();
  const auto names = reference_names(databases);
  Clock::duration start_up{}, ours{}, reference{};
  double ours_cpu = 0, reference_cpu = 0;
  for (auto _ : state) {
    // The reference first, while "bmf.$$$" names the first module as the
    // last run of the batch leaves it.
    if (!platform::write_work_file("bmf.$$$", "\"SALES\",\"MOD100\"\r\n")) state.SkipWithError("no bmf.$$$");
    const auto reference_begin = Clock::now();
    const double reference_cpu_begin = thread_seconds();
    if (!bare_reads(names)) state.SkipWithError("the reference read nothing");
    reference_cpu += thread_seconds() - reference_cpu_begin;
    reference += Clock::now() - reference_begin;
    platform::delete_file("bmf.$$$");

    Clock::duration runs{};
    for (int m = 0; m < kModules; ++m) {
      if (m == 0) {
        for (char c : std::string(kBatch)) rig.keyboard.keys.push_back(std::string(1, c));
        rig.keyboard.keys.push_back("\r");
        rig.keyboard.keys.push_back(std::string("\0$", 2));  // Alt+J: the displayed options
        rig.keyboard.keys.push_back("\r");                   // Proceed: Y
      }
      const auto begin = Clock::now();
      framework::Program p(rig.machine);
      framework::start_up(p, programs::vandor_traits());
      p.chain.chain_indicator = generator::kReviewFlagClear;
      const auto started = Clock::now();
      const double started_cpu = thread_seconds();
      const bool nothing_done = restarted(p, steps);
      p.close_all_files();
      ours_cpu += thread_seconds() - started_cpu;
      runs += Clock::now() - started;
      start_up += started - begin;
      if (!nothing_done || !rig.keyboard.keys.empty()) {
        state.SkipWithError(("module " + module_name(m) + " was not passed over").c_str());
        return;
      }
    }
    if (!platform::delete_file("bmf.$$$")) state.SkipWithError("the batch left no progress file");
    state.SetIterationTime(std::chrono::duration<double>(runs).count());
    ours += runs;
  }
  const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["reference_ms"] = std::chrono::duration<double, std::milli>(reference).count() / iterations;
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() /
                            std::max(std::chrono::duration<double>(reference).count(), 1e-9);
  state.counters["cpu_ratio"] = ours_cpu / std::max(reference_cpu, 1e-9);
  state.counters["files_in_folder"] =
      static_cast<double>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
  state.counters["startup_ms"] =
      std::chrono::duration<double, std::milli>(start_up).count() /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["target_ratio"] = kTargetRatio;
}

}  // namespace

BENCHMARK(BM_NothingToDoBatchOf26Modules)
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->MinTime(2)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
