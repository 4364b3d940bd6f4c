// The date-stamp selection of a batch of 26 modules, each using 10 database
// files and a report (target under 5 ms), by the driver's own rule: for
// every module its program definition is opened and its "C" and "I"
// entries read, the candidate files are listed and stamped against the
// generated source, and the object file is compared, as in batch mode with
// All Modules "N". Every source is up to date, so every candidate is examined;
// each module's ten database files and its report are its own, so the
// folder holds about 1,000 files.
// Real files in a fresh temporary folder. The reference, in the same run
// on the same folder: a bare stat of each module's candidate names and a
// bare SQLite open of its program definition, its "C" and "I" entries read.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "framework/program.h"
#include "generator/driver.h"
#include "platform/dos_files.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMs = 5.0;
constexpr int kModules = 26, kDatabases = 10;

using Bench = bench_support::ProgramInTempFolder;

std::string module_name(int m) { return "MOD" + std::to_string(100 + m); }
std::string database_name(int m, int d) { return "DB" + std::to_string(100 + m) + std::to_string(d); }

void touch(const fs::path& p, fs::file_time_type when) {
  std::ofstream(p, std::ios::binary) << "x";
  fs::last_write_time(p, when);
}

// One module as the driver examines it in a batch with All Modules "N" and
// Compile "Y": true when it is to be generated or compiled.
bool selected(framework::Program& p, const std::string& module) {
  generator::Generation g;
  g.program = module;
  g.system = "BENCH";
  g.options.compile = "Y";
  bool compile_only = false;
  const bool generate = generator::date_rule_selects(p, g, compile_only);
  p.close_all_files();
  return generate || compile_only;
}

// The folder of the benchmark laid out in the current folder: 26 modules,
// each with its program definition, database files, report, source and
// object file; with `every_candidate` also the source parts and the .SLB.
void lay_out_batch(Bench& b, bool every_candidate) {
  const auto now = fs::file_time_type::clock::now();
  const auto definitions_time = now - std::chrono::hours(2), source_time = now - std::chrono::hours(1);
  touch("BENCH.SY", definitions_time);
  if (every_candidate) touch("BENCH.SLB", definitions_time);
  for (int m = 0; m < kModules; ++m) {
    const std::string module = module_name(m);
    std::string c = "C";
    for (int d = 0; d < kDatabases; ++d) {
      std::string name = database_name(m, d);
      name.resize(10, '\0');
      c += name;
      for (const char* ext : {".SD", ".FD", ".VP"}) touch(database_name(m, d) + ext, definitions_time);
    }
    const std::string report = "RPT" + std::to_string(100 + m);
    std::string i = "I" + report;
    i.resize(11, '\0');
    b.create(module + ".PD", {"A\x04" + module, c, i});
    fs::last_write_time(module + ".PD", definitions_time);
    for (const char* ext : {".RD", ".RL", ".RV"}) touch(report + ext, definitions_time);
    if (every_candidate)
      for (int part = 1; part <= 19; ++part) touch(module + ".P" + std::to_string(part), definitions_time);
    touch(module + ".PRG", source_time);
    touch(module + ".OBJ", now);
  }
}

// Argument 0: the source parts .P1-.P19 and the system's .SLB do not exist,
// as on most disks; 1: they exist too, so no name is looked for in vain.
void BM_DateSelectionOf26Modules(benchmark::State& state) {
  const bool every_candidate = state.range(0) == 1;
  Bench b("quorva-date-bench-");
  lay_out_batch(b, every_candidate);
  const auto now = fs::file_time_type::clock::now();
  int chosen = 0;
  for (auto _ : state) {
    chosen = 0;
    for (int m = 0; m < kModules; ++m) {
      if (selected(b.p, module_name(m))) ++chosen;
    }
    benchmark::DoNotOptimize(chosen);
  }
  if (chosen != 0) state.SkipWithError("a module that is up to date was selected");
  // The last database file of a module, named only in its definition, made
  // newer than its source: that module alone is selected.
  touch(database_name(kModules - 1, kDatabases - 1) + ".VP", now);
  if (!selected(b.p, module_name(kModules - 1)) || selected(b.p, module_name(0)))
    state.SkipWithError("a newer database file did not select its module");
  state.counters["modules"] = kModules;
  state.counters["candidates_per_module"] = static_cast<double>(
      generator::candidate_files("", "M", "S", std::vector<std::string>(kDatabases, "D"), "R").size());
  state.counters["target_ms"] = kTargetMs;
}

// The reference: for each module a bare stat of each of its 55 candidate
// names as written and of its .PRG and .OBJ, and a bare SQLite connection
// opened on its program definition, its "C" and "I" entries read and the
// connection closed.
void BM_BareStatsAndSqliteReadsOf26Modules(benchmark::State& state) {
  Bench b("quorva-date-bench-");
  lay_out_batch(b, state.range(0) == 1);
  std::vector<std::vector<std::string>> names;
  for (int m = 0; m < kModules; ++m) {
    std::vector<std::string> databases;
    for (int d = 0; d < kDatabases; ++d) databases.push_back(database_name(m, d));
    names.push_back(
        generator::candidate_files("", module_name(m), "BENCH", databases, "RPT" + std::to_string(100 + m)));
    names.back().push_back(module_name(m) + ".PRG");
    names.back().push_back(module_name(m) + ".OBJ");
  }
  std::size_t read = 0;
  int present = 0;
  std::chrono::steady_clock::duration stats{};
  for (auto _ : state) {
    read = 0;
    present = 0;
    for (int m = 0; m < kModules; ++m) {
      struct stat st {};
      const auto before = std::chrono::steady_clock::now();
      for (const std::string& name : names[m]) present += ::stat(name.c_str(), &st) == 0 ? 1 : 0;
      stats += std::chrono::steady_clock::now() - before;
      bench_support::BareSqlite s(module_name(m) + ".PD");
      sqlite3_stmt* entries = s.prepare("SELECT k, rec FROM keys WHERE k >= ?1 AND k < ?2 ORDER BY k");
      sqlite3_bind_blob(entries, 2, "J", 1, SQLITE_STATIC);
      read += bench_support::BareSqlite::run(entries, "C");
    }
    benchmark::DoNotOptimize(present);
  }
  if (read != static_cast<std::size_t>(kModules) * 2 * platform::kKeyFieldLength)
    state.SkipWithError("the entries were not read");
  state.counters["files_present"] = present;
  // The part of each batch the stat calls took.
  state.counters["stats_ms"] =
      std::chrono::duration<double, std::milli>(stats).count() /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

}  // namespace

BENCHMARK(BM_DateSelectionOf26Modules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStatsAndSqliteReadsOf26Modules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
