// Single requests of the keyed-file engine on a 10,000-key file (find equal,
// find >=, next, previous, and an add with its delete through
// KeyedEngine::call) beside the same statements on a bare SQLite connection
// to the same file with the engine's settings (write-ahead log,
// synchronous=FULL, normal locking, 1.5 s busy timeout), so that the
// engine's own overhead shows. Each request is its own transaction, as in
// the engine. After the runs a table gives both figures of each pair and
// their ratio. Target: 100,000 reads a second or more, each within 1.2 times
// the bare statement.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/keyed_engine.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kKeyLength = 20;

std::string padded_key(const char* text) {
  std::string key = text;
  key.resize(kKeyLength, '\0');
  return key;
}

std::string key_of(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "CUSTOMER%06d", i * 2);  // even numbers: odd ones fall between
  std::string key = text;
  key.resize(kKeyLength, '\0');
  return key;
}

std::filesystem::path bench_dir() {
  return std::filesystem::temp_directory_path() / ("quorva-keyed-bench-" + std::to_string(getpid()));
}

// The benchmark file, made once per run in a fresh temporary folder that
// goes again when the run ends.
const std::string& bench_file() {
  static const std::string path = [] {
    std::filesystem::path dir = bench_dir();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(bench_dir(), ec);
    });
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string file = (dir / "BENCH.SY").string();
    platform::KeyedEngine engine;
    platform::EngineRequest r;
    r.function = platform::kFnCreate;
    r.filename = file;
    r.key_length = kKeyLength;
    r.channel = 1;
    engine.call(r);
    engine.begin_batch(1);
    for (int i = 0; i < kKeys; ++i) {
      r.function = platform::kFnAddKey;
      r.key_in = key_of(i);
      r.key_in.resize(platform::kKeyFieldLength, '\0');
      r.record_in = static_cast<std::int16_t>(i);
      engine.call(r);
    }
    engine.commit_batch(1);
    return file;
  }();
  return path;
}

struct EngineFixture {
  platform::KeyedEngine engine;
  platform::EngineRequest r;
  EngineFixture() {
    r.function = platform::kFnOpen;
    r.filename = bench_file();
    r.channel = 1;
    engine.call(r);
  }
  void send(int function, const std::string& key) {
    r.function = static_cast<std::int16_t>(function);
    r.key_in.replace(0, key.size(), key);
    engine.call(r);
  }
};

void engine_search(benchmark::State& state, int function, int offset) {
  EngineFixture f;
  int i = 0;
  for (auto _ : state) {
    std::string key = key_of(i);
    key[13] = static_cast<char>(key[13] + offset);  // odd numbers are not on file
    f.send(function, key);
    if (f.r.error_code != 0) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(f.r.record_out);
    i = (i + 7) % (kKeys - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void engine_walk(benchmark::State& state, int step, int restart) {
  EngineFixture f;
  f.send(restart, "");
  for (auto _ : state) {
    f.send(step, "");
    if (f.r.error_code != 0) f.send(restart, "");
    benchmark::DoNotOptimize(f.r.record_out);
  }
  state.SetItemsProcessed(state.iterations());
}

// An add and the delete of the same key, two commits each synced to disk.
void engine_add_delete(benchmark::State& state) {
  EngineFixture f;
  const std::string key = padded_key("NEWCUSTOMER");
  for (auto _ : state) {
    f.send(platform::kFnAddKey, key);
    if (f.r.error_code != 0) state.SkipWithError("add failed");
    f.send(platform::kFnDeleteKey, key);
    if (f.r.error_code != 0) state.SkipWithError("delete failed");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Engine_FindEqual(benchmark::State& s) { engine_search(s, platform::kFnFindEqual, 0); }
void BM_Engine_FindGreaterOrEqual(benchmark::State& s) {
  engine_search(s, platform::kFnFindGreaterOrEqual, 1);
}
void BM_Engine_Next(benchmark::State& s) { engine_walk(s, platform::kFnFindNext, platform::kFnFindFirst); }
void BM_Engine_Previous(benchmark::State& s) {
  engine_walk(s, platform::kFnFindPrevious, platform::kFnFindLast);
}
void BM_Engine_AddDelete(benchmark::State& s) { engine_add_delete(s); }

// The same statements on a bare connection: bind, step, copy the row, reset.
struct RawFixture {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_stmt* restart = nullptr;
  std::string found, position;
  int record = 0;
  bool done = false;  // the last statement ran to its end
  RawFixture(const char* sql, const char* restart_sql) {
    sqlite3_open_v2(bench_file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db, platform::kDefaultBusyTimeoutMs);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (restart_sql) sqlite3_prepare_v3(db, restart_sql, -1, SQLITE_PREPARE_PERSISTENT, &restart, nullptr);
  }
  ~RawFixture() {
    sqlite3_finalize(stmt);
    sqlite3_finalize(restart);
    sqlite3_close(db);
  }
  bool run(sqlite3_stmt* s, const std::string* key, int record = -1) {
    if (key) sqlite3_bind_blob(s, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    if (record >= 0) sqlite3_bind_int(s, 2, record);
    int rc = sqlite3_step(s);
    done = rc == SQLITE_DONE;
    bool row = rc == SQLITE_ROW;
    if (row) {
      found.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
      record = sqlite3_column_int(s, 1);
    }
    sqlite3_reset(s);
    return row;
  }
};

void raw_search(benchmark::State& state, const char* sql, int offset) {
  RawFixture f(sql, nullptr);
  int i = 0;
  for (auto _ : state) {
    std::string key = key_of(i);
    key[13] = static_cast<char>(key[13] + offset);
    if (!f.run(f.stmt, &key)) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(f.record);
    i = (i + 7) % (kKeys - 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void raw_walk(benchmark::State& state, const char* sql, const char* restart_sql) {
  RawFixture f(sql, restart_sql);
  f.run(f.restart, nullptr);
  f.position = f.found;
  for (auto _ : state) {
    if (!f.run(f.stmt, &f.position)) f.run(f.restart, nullptr);
    f.position = f.found;
    benchmark::DoNotOptimize(f.record);
  }
  state.SetItemsProcessed(state.iterations());
}

void raw_add_delete(benchmark::State& state) {
  RawFixture f("INSERT INTO keys(k, rec) VALUES(?1, ?2)", "DELETE FROM keys WHERE k = ?1");
  const std::string key = padded_key("NEWCUSTOMER");
  for (auto _ : state) {
    f.run(f.stmt, &key, 0);
    if (!f.done) state.SkipWithError("add failed");
    f.run(f.restart, &key);
    if (!f.done || sqlite3_changes(f.db) != 1) state.SkipWithError("delete failed");
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Raw_FindEqual(benchmark::State& s) { raw_search(s, "SELECT k, rec FROM keys WHERE k = ?1", 0); }
void BM_Raw_FindGreaterOrEqual(benchmark::State& s) {
  raw_search(s, "SELECT k, rec FROM keys WHERE k >= ?1 ORDER BY k LIMIT 1", 1);
}
void BM_Raw_Next(benchmark::State& s) {
  raw_walk(s, "SELECT k, rec FROM keys WHERE k > ?1 ORDER BY k LIMIT 1",
           "SELECT k, rec FROM keys ORDER BY k LIMIT 1");
}
void BM_Raw_Previous(benchmark::State& s) {
  raw_walk(s, "SELECT k, rec FROM keys WHERE k < ?1 ORDER BY k DESC LIMIT 1",
           "SELECT k, rec FROM keys ORDER BY k DESC LIMIT 1");
}

void BM_Raw_AddDelete(benchmark::State& s) { raw_add_delete(s); }

BENCHMARK(BM_Engine_FindEqual);
BENCHMARK(BM_Raw_FindEqual);
BENCHMARK(BM_Engine_FindGreaterOrEqual);
BENCHMARK(BM_Raw_FindGreaterOrEqual);
BENCHMARK(BM_Engine_Next);
BENCHMARK(BM_Raw_Next);
BENCHMARK(BM_Engine_Previous);
BENCHMARK(BM_Raw_Previous);
BENCHMARK(BM_Engine_AddDelete);
BENCHMARK(BM_Raw_AddDelete);

// The console report, then one line per request kind: the engine's time per
// request, the bare connection's, and the ratio against the 1.2 limit. With
// --benchmark_repetitions the medians are compared.
class PairReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) continue;
      std::string name = run.run_name.function_name;
      for (const std::string side : {"BM_Engine_", "BM_Raw_"}) {
        if (name.rfind(side, 0) != 0) continue;
        Pair& pair = pairs_[name.substr(side.size())];
        Side& figure = side == "BM_Engine_" ? pair.engine : pair.raw;
        if (figure.median && !median) continue;
        figure = Side{run.GetAdjustedRealTime(), median};
        pair.unit = benchmark::GetTimeUnitString(run.time_unit);
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-20s %14s %14s %8s\n", "request", "engine", "bare SQLite", "ratio");
    for (const auto& [name, pair] : pairs_) {
      if (pair.engine.time <= 0 || pair.raw.time <= 0) continue;
      double ratio = pair.engine.time / pair.raw.time;
      std::printf("%-20s %11.0f %-2s %11.0f %-2s %8.2f%s\n", name.c_str(), pair.engine.time, pair.unit,
                  pair.raw.time, pair.unit, ratio, ratio > 1.2 ? "  over 1.2" : "");
    }
    std::fflush(stdout);
  }

 private:
  struct Side {
    double time = 0;  // per iteration, in `unit`
    bool median = false;
  };
  struct Pair {
    Side engine, raw;
    const char* unit = "";
  };
  std::map<std::string, Pair> pairs_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PairReporter reporter(isatty(STDOUT_FILENO) ? PairReporter::OO_ColorTabular : PairReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
