// The statement editor's costs: validating one statement line of 90
// characters with four field references against a system definition of
// 1,000 fields (target under 1 ms), and saving a full statement block of 100
// lines of 90 characters that all changed, then loading it again (target
// under 5 ms together), on real keyed files in a fresh temporary folder.
// The references, in the same run: the four referenced fields' keys found
// in a bare SQLite table of the 1,000 field keys, and bare SQLite deleting
// 100 keys of 110 bytes, adding 100 new ones in one transaction and reading
// them back.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "definitions/keyed_channels.h"
#include "definitions/system_entries.h"
#include "framework/program.h"
#include "progdef/program_definition.h"
#include "progdef/statement_editor.h"

namespace {

namespace fs = std::filesystem;

constexpr double kValidateTargetMs = 1.0, kBlockTargetMs = 5.0;
constexpr int kFields = 1000;

std::string field_name(int n) {
  char name[8];
  std::snprintf(name, sizeof name, "F%04d", n);
  return name;
}

// A program in a temporary folder with its keyed files created there.
using Bench = bench_support::ProgramInTempFolder;
using bench_support::BareSqlite;

definitions::SystemField bench_field(int n) {
  definitions::SystemField f;
  f.name = field_name(n);
  f.file = "SALES";
  f.description = "Field " + f.name;
  f.type = "NU";
  f.width = 10;
  f.layout_width = 10;
  f.array = n % 3 == 0 ? 'Y' : 'N';
  f.elements = n % 3 == 0 ? 12 : 0;
  f.suffix = '#';
  return f;
}

void BM_ValidateStatementLine(benchmark::State& state) {
  Bench b("quorva-statements-bench-");
  std::vector<std::string> keys{"A" + std::string("Bench system")};
  for (int n = 1; n <= kFields; ++n) keys.push_back(definitions::system_field_key(bench_field(n)));
  b.create("BENCH.SY", keys);
  definitions::open_channel(b.p, progdef::kSystemChannel, "BENCH.SY");
  // F0123 and F0999 are arrays (one with an element, one inside SUM()).
  std::string line = "REPLACE ~F0101~ WITH ~F0500~ + ~F0123~(2) * SUM(~F0999~) + \"~ text ~\" && a comment";
  line.resize(progdef::kStatementWidth, ' ');
  const progdef::FieldLookup lookup = progdef::system_field_lookup(b.p);
  std::string message = progdef::validate_statement(line, '~', "@", lookup);
  if (!message.empty()) state.SkipWithError(message.c_str());
  for (auto _ : state) {
    message = progdef::validate_statement(line, '~', "@", lookup);
    benchmark::DoNotOptimize(message);
  }
  state.counters["line_chars"] = static_cast<double>(line.size());
  state.counters["target_ms"] = kValidateTargetMs;
}

void BM_SaveAndLoadFullStatementBlock(benchmark::State& state) {
  Bench b("quorva-statements-bench-");
  b.create("BENCH.PD", {"A"});
  definitions::open_channel(b.p, progdef::kProgramChannel, "BENCH.PD");
  progdef::StatementBlock block = progdef::load_statement_block(b.p, 1, 1);
  // Two versions of every line, so that each save changes all 100 lines.
  std::string versions[2];
  for (int v = 0; v < 2; ++v)
    versions[v] = std::string(progdef::kStatementWidth - 4, static_cast<char>('A' + v));
  int round = 0;
  std::size_t loaded = 0;
  for (auto _ : state) {
    for (int l = 1; l <= progdef::kStatementLines; ++l)
      block.lines[l] = versions[round % 2] + std::to_string(1000 + l);
    progdef::save_statement_block(b.p, 1, 1, block);
    block = progdef::load_statement_block(b.p, 1, 1);
    loaded = 0;
    for (int l = 1; l <= progdef::kStatementLines; ++l) loaded += block.lines[l].size();
    ++round;
  }
  if (loaded != static_cast<std::size_t>(progdef::kStatementLines * progdef::kStatementWidth))
    state.SkipWithError("the block did not come back whole");
  state.counters["target_ms"] = kBlockTargetMs;
}

// The reference of the validation: the keys of the four fields the line
// names found one by one in a bare table of the 1,000 field keys.
void BM_BareSqliteFindFourFieldKeys(benchmark::State& state) {
  bench_support::TempFolder folder("quorva-statements-bench-");
  BareSqlite s("BARE.SY", true);
  sqlite3_stmt* add = s.prepare("INSERT INTO keys VALUES(?1, ?2)");
  s.exec("BEGIN");
  for (int n = 1; n <= kFields; ++n) BareSqlite::run(add, definitions::system_field_key(bench_field(n)), 1);
  s.exec("COMMIT");
  sqlite3_stmt* find = s.prepare("SELECT k, rec FROM keys WHERE k = ?1");
  std::vector<std::string> named;
  for (int n : {101, 500, 123, 999}) named.push_back(definitions::system_field_key(bench_field(n)));
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const std::string& key : named) found += BareSqlite::run(find, key);
    benchmark::DoNotOptimize(found);
  }
  if (found != named[0].size() * 4) state.SkipWithError("a field key was not found");
}

// The reference of the block: bare SQLite deleting the 100 keys of the
// block, adding 100 new ones (line number and text, NUL-padded to 110 bytes)
// in one transaction, and reading them back in key order.
void BM_BareSqliteReplaceAndRead100Keys(benchmark::State& state) {
  bench_support::TempFolder folder("quorva-statements-bench-");
  BareSqlite s("BARE.PD", true);
  sqlite3_stmt* add = s.prepare("INSERT INTO keys VALUES(?1, ?2)");
  sqlite3_stmt* remove = s.prepare("DELETE FROM keys WHERE k = ?1");
  sqlite3_stmt* read = s.prepare("SELECT k, rec FROM keys WHERE k >= ?1 ORDER BY k");
  std::vector<std::string> stored;
  int round = 0;
  std::size_t loaded = 0;
  for (auto _ : state) {
    const std::string text(progdef::kStatementWidth - 4, static_cast<char>('A' + round % 2));
    s.exec("BEGIN");
    for (const std::string& key : stored) BareSqlite::run(remove, key);
    stored.clear();
    for (int l = 1; l <= progdef::kStatementLines; ++l) {
      stored.push_back(
          bench_support::nul_padded("L" + std::to_string(100 + l) + text + std::to_string(1000 + l), 110));
      BareSqlite::run(add, stored.back(), 1);
    }
    s.exec("COMMIT");
    loaded = BareSqlite::run(read, "L");
    ++round;
  }
  if (loaded != 110u * progdef::kStatementLines) state.SkipWithError("the keys did not come back whole");
}

}  // namespace

BENCHMARK(BM_ValidateStatementLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareSqliteFindFourFieldKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveAndLoadFullStatementBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteReplaceAndRead100Keys)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
