// Generating a menu program of ten menus MENU0-MENU9 of 21 items each, every
// item with a message: the menus read from a real program definition, laid
// out, emitted in dialect "C" and the source file written (target under
// 5 ms), in a fresh temporary folder. The references, in the same run: the
// same entries read in key order by a bare SQLite connection, the look-ups
// the generation makes made one by one by bare SQLite, and the same
// bytes written through a temporary file, forced, renamed and the folder
// forced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "definitions/keyed_channels.h"
#include "framework/program.h"
#include "generator/menu_program.h"
#include "platform/keyed_engine.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetMs = 5.0;

using Bench = bench_support::ProgramInTempFolder;

// With `write_source` the source file is written (to a temporary name,
// flushed to the disk and renamed into place); without it the generated text
// is only returned, which shows the part the disk takes.
void menu_program(benchmark::State& state, bool write_source) {
  Bench b("quorva-menu-bench-");
  b.create("BENCHMNU.PD", bench_support::ten_menus_of_21_items());
  if (definitions::open_channel(b.p, generator::kMenuProgramChannel, "BENCHMNU.PD") != 0) {
    state.SkipWithError("the program definition cannot be opened");
    return;
  }
  generator::MenuGeneration in;
  in.dialect = generator::Dialect::C;
  in.prefix = "B";
  in.system_description = "Benchmark system";
  if (write_source) in.source_file = "BENCHMNU.PRG";
  generator::MenuResult r;
  for (auto _ : state) {
    r = generator::write_menu_procedures(b.p, in);
    benchmark::DoNotOptimize(r.code_size);
  }
  if (!r.complete() || r.procedures != generator::kMenuCount)
    state.SkipWithError("the menu program is not complete");
  state.counters["lines"] = static_cast<double>(std::count(r.text.begin(), r.text.end(), '\n'));
  state.counters["code_size"] = static_cast<double>(r.code_size);
  state.counters["target_ms"] = kTargetMs;
}

void BM_MenuProgramOfTenMenusOf21Items(benchmark::State& state) { menu_program(state, true); }
void BM_MenuProgramOfTenMenusOf21ItemsTextOnly(benchmark::State& state) { menu_program(state, false); }

// The generated text of the first benchmark, written as a bare crash-safe
// file write.
void BM_SameBytesThroughTemporaryFile(benchmark::State& state) {
  Bench b("quorva-menu-bench-");
  b.create("BENCHMNU.PD", bench_support::ten_menus_of_21_items());
  definitions::open_channel(b.p, generator::kMenuProgramChannel, "BENCHMNU.PD");
  generator::MenuGeneration in;
  in.dialect = generator::Dialect::C;
  in.prefix = "B";
  in.system_description = "Benchmark system";
  const std::string text = generator::write_menu_procedures(b.p, in).text;
  if (text.empty()) state.SkipWithError("no menu program was generated");
  for (auto _ : state) {
    if (!bench_support::write_through_temporary("BENCHMNU.PRG", text))
      state.SkipWithError("the write failed");
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}

// The entries the generation reads, read from the same file in key order by
// a bare SQLite connection with nothing made of them.
void BM_BareReadOfTheSameEntries(benchmark::State& state) {
  Bench b("quorva-menu-bench-");
  b.create("BENCHMNU.PD", bench_support::ten_menus_of_21_items());
  bench_support::BareSqlite s("BENCHMNU.PD");
  sqlite3_stmt* all = s.prepare("SELECT k FROM keys WHERE k >= ?1 ORDER BY k");
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = bench_support::BareSqlite::run(all, "D");
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes == 0) state.SkipWithError("no entries were read");
  state.counters["key_bytes"] = static_cast<double>(bytes);
}

// The look-ups the generation makes, one statement step each as a keyed
// request is, by a bare SQLite connection on the same file: for each menu
// its entry, for each item its message, the item again and the one after.
void BM_BareLookUpsOfTheGeneration(benchmark::State& state) {
  Bench b("quorva-menu-bench-");
  const std::vector<std::string> entries = bench_support::ten_menus_of_21_items();
  b.create("BENCHMNU.PD", entries);
  bench_support::BareSqlite s("BENCHMNU.PD");
  sqlite3_stmt* from = s.prepare("SELECT k FROM keys WHERE k >= ?1 ORDER BY k LIMIT 1");
  sqlite3_stmt* after = s.prepare("SELECT k FROM keys WHERE k > ?1 ORDER BY k LIMIT 1");
  std::vector<std::pair<sqlite3_stmt*, std::string>> look_ups;
  for (const std::string& e : entries) {
    const std::string key = e.substr(0, e[0] == 'D' ? 11 : 12);
    if (e[0] == 'D') look_ups.emplace_back(from, key);
    if (e[0] != 'E') continue;
    std::string stored = e;  // as the file holds it, so that "after" finds the next entry
    stored.resize(platform::kKeyFieldLength, '\0');
    look_ups.emplace_back(from, "F" + key.substr(1));
    look_ups.emplace_back(from, key);
    look_ups.emplace_back(after, stored);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& [statement, key] : look_ups) bytes += bench_support::BareSqlite::run(statement, key);
    benchmark::DoNotOptimize(bytes);
  }
  if (bytes == 0) state.SkipWithError("no entries were read");
  state.counters["look_ups"] = static_cast<double>(look_ups.size());
}

}  // namespace

BENCHMARK(BM_MenuProgramOfTenMenusOf21Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuProgramOfTenMenusOf21ItemsTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameBytesThroughTemporaryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareReadOfTheSameEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLookUpsOfTheGeneration)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
