// The date-stamp selection of a batch of 26 modules, each using 10 database
// files and a report (target under 5 ms): for every module its program
// definition is opened and its "C" and "I" entries read, the candidate
// files are listed and stamped against the generated source, and the
// object file is compared, as the driver does in batch mode with All
// Modules "N". Every source is up to date, so every candidate is examined;
// each module's ten database files and its report are its own, so the
// folder holds about 1,000 files.
// Real files in a fresh temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "definitions/bytes.h"
#include "definitions/keyed_channels.h"
#include "framework/program.h"
#include "generator/driver.h"
#include "platform/dos_files.h"
#include "bench/bench_support.h"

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

// One module as the driver examines it: true when it is to be generated.
bool selected(framework::Program& p, const std::string& module, bool& compile_only) {
  std::vector<std::string> databases;
  std::string report;
  if (definitions::open_channel(p, 1, module + ".PD") == 0) {
    if (definitions::keyed_request(p, "SG", 1, "C", 1) == 0 && p.keyed.key[0] == 'C') {
      for (int i = 0; i < kDatabases; ++i) {
        std::string name = definitions::bytes::get_text(p.keyed.key, 1 + i * 10, 10);
        if (name.empty()) break;
        databases.push_back(name);
      }
    }
    if (definitions::keyed_request(p, "SG", 1, "I", 1) == 0 && p.keyed.key[0] == 'I')
      report = definitions::bytes::get_text(p.keyed.key, 1, 10);
    p.close_all_files();
  }
  const auto source = generator::stamp_seconds(module + ".PRG");
  for (const auto& stamp : platform::file_stamps(generator::candidate_files("", module, "BENCH", databases, report)))
    if (generator::newer_than(stamp ? std::optional<std::int64_t>(stamp->seconds) : std::nullopt, source))
      return true;
  const auto object = generator::stamp_seconds(module + ".OBJ");
  compile_only = !object || generator::newer_than(source, object);
  return false;
}

// Argument 0: the source parts .P1-.P19 and the system's .SLB do not exist,
// as on most disks; 1: they exist too, so no name is looked for in vain.
void BM_DateSelectionOf26Modules(benchmark::State& state) {
  const bool every_candidate = state.range(0) == 1;
  Bench b("quorva-date-bench-");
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
  int chosen = 0;
  for (auto _ : state) {
    chosen = 0;
    for (int m = 0; m < kModules; ++m) {
      bool compile_only = false;
      if (selected(b.p, module_name(m), compile_only) || compile_only) ++chosen;
    }
    benchmark::DoNotOptimize(chosen);
  }
  if (chosen != 0) state.SkipWithError("a module that is up to date was selected");
  state.counters["modules"] = kModules;
  state.counters["candidates_per_module"] =
      static_cast<double>(generator::candidate_files("", "M", "S", std::vector<std::string>(kDatabases, "D"), "R").size());
  state.counters["target_ms"] = kTargetMs;
}

}  // namespace

BENCHMARK(BM_DateSelectionOf26Modules)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
