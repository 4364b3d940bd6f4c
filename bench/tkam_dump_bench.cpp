// `tkam dump` of a keyed file of 100,000 keys: the tool's dump (open, every
// key written as a dump line to a stream that drops the text, close) beside
// the reference in the same run: one SQL select of the same entries on a
// bare connection with the engine's settings (open, every row's key and
// record read, close). Target: the dump within 1.5 times the select. A
// third figure, the dump as it was made before (one search request, and so
// one read transaction, a key), shows what the one read saves.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "bench/bench_support.h"
#include "platform/keyed_engine.h"
#include "tools/key_dump.h"

namespace {

constexpr int kKeys = 100'000;
constexpr int kKeyLength = 20;
const char* const kFile = "DUMP.SY";

// A stream buffer that counts what it is given and keeps none of it.
class CountingBuffer : public std::streambuf {
 public:
  std::size_t count = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += static_cast<std::size_t>(n);
    return n;
  }
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
};

// The benchmark folder with the keyed file, made once for the run.
bench_support::TempFolder& folder() {
  static bench_support::TempFolder instance("quorva_tkam_dump_bench_");
  static const bool made = [] {
    platform::KeyedEngine engine;
    platform::EngineRequest r;
    r.function = platform::kFnCreate;
    r.filename = kFile;
    r.key_length = kKeyLength;
    r.channel = 1;
    engine.call(r);
    engine.begin_batch(1);
    for (int i = 0; i < kKeys; ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "CUSTOMER%06d", (i * 7919) % kKeys);
      r.function = platform::kFnAddKey;
      r.key_in = text;
      r.key_in.resize(platform::kKeyFieldLength, '\0');
      r.record_in = static_cast<std::int16_t>(i % 30000 + 1);
      engine.call(r);
    }
    engine.commit_batch(1);
    return true;
  }();
  (void)made;
  return instance;
}

void count_keys(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * kKeys); }

void BM_TkamDump(benchmark::State& state) {
  folder();
  platform::KeyedEngine engine;
  CountingBuffer buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  for (auto _ : state) {
    if (tools::write_dump(engine, kFile, out, err) != 0) state.SkipWithError("the dump failed");
  }
  benchmark::DoNotOptimize(buffer.count);
  count_keys(state);
}

// The dump as it was: a search request a key, each its own read.
void BM_TkamDumpKeyByKey(benchmark::State& state) {
  folder();
  platform::KeyedEngine engine;
  CountingBuffer buffer;
  std::ostream out(&buffer);
  for (auto _ : state) {
    platform::EngineRequest r;
    r.filename = kFile;
    r.channel = 1;
    r.function = platform::kFnOpen;
    engine.call(r);
    r.function = platform::kFnFindFirst;
    int keys = 0;
    for (engine.call(r); r.error_code == 0; engine.call(r)) {
      out << tools::format_dump_line(std::string_view(r.key_out).substr(0, kKeyLength), r.record_out) << '\n';
      r.function = platform::kFnFindNext;
      ++keys;
    }
    r.function = platform::kFnCloseAll;
    engine.call(r);
    if (keys != kKeys) state.SkipWithError("the walk missed keys");
  }
  benchmark::DoNotOptimize(buffer.count);
  count_keys(state);
}

// The reference: one select of the same entries.
void BM_SqlSelect(benchmark::State& state) {
  folder();
  std::size_t sum = 0;
  for (auto _ : state) {
    bench_support::BareSqlite bare(kFile);
    sqlite3_stmt* select = bare.prepare("SELECT k, rec FROM keys ORDER BY k");
    int rows = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      sum += static_cast<std::size_t>(sqlite3_column_bytes(select, 0));
      sum += static_cast<const unsigned char*>(sqlite3_column_blob(select, 0))[0];
      sum += static_cast<std::size_t>(sqlite3_column_int(select, 1));
      ++rows;
    }
    sqlite3_reset(select);
    if (rows != kKeys) state.SkipWithError("the select missed rows");
  }
  benchmark::DoNotOptimize(sum);
  count_keys(state);
}

BENCHMARK(BM_SqlSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkamDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TkamDumpKeyByKey)->Unit(benchmark::kMillisecond);

// Collects each benchmark's real time per run (the median of repetitions
// when there are some), for the table after them.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        ms_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double select = ms_["BM_SqlSelect"];
    std::printf("\n%-26s %10s %10s\n", "100,000 keys", "ms", "x select");
    for (const char* name : {"BM_SqlSelect", "BM_TkamDump", "BM_TkamDumpKeyByKey"}) {
      double ms = ms_[name];
      std::printf("%-26s %10.2f %10.2f%s\n", name, ms, select > 0 ? ms / select : 0,
                  std::string(name) == "BM_TkamDump" && ms > 1.5 * select ? "  MISSED (1.5)" : "");
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
