// Single requests of the keyed-file engine on a 10,000-key file (find equal,
// find >=, next, previous through KeyedEngine::call) beside the same
// statements on a bare SQLite connection to the same file (with the same
// exclusive locking mode the engine uses), so that the
// engine's own overhead shows. Target: 100,000 requests a second or more,
// within 1.5 times the bare statement.
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/keyed_engine.h"

namespace {

constexpr int kKeys = 10000;
constexpr int kKeyLength = 20;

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

void BM_Engine_FindEqual(benchmark::State& s) { engine_search(s, platform::kFnFindEqual, 0); }
void BM_Engine_FindGreaterOrEqual(benchmark::State& s) {
  engine_search(s, platform::kFnFindGreaterOrEqual, 1);
}
void BM_Engine_Next(benchmark::State& s) { engine_walk(s, platform::kFnFindNext, platform::kFnFindFirst); }
void BM_Engine_Previous(benchmark::State& s) {
  engine_walk(s, platform::kFnFindPrevious, platform::kFnFindLast);
}

// The same statements on a bare connection: bind, step, copy the row, reset.
struct RawFixture {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_stmt* restart = nullptr;
  std::string found, position;
  int record = 0;
  RawFixture(const char* sql, const char* restart_sql) {
    sqlite3_open_v2(bench_file().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (restart_sql) sqlite3_prepare_v3(db, restart_sql, -1, SQLITE_PREPARE_PERSISTENT, &restart, nullptr);
  }
  ~RawFixture() {
    sqlite3_finalize(stmt);
    sqlite3_finalize(restart);
    sqlite3_close(db);
  }
  bool run(sqlite3_stmt* s, const std::string* key) {
    if (key) sqlite3_bind_blob(s, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
    bool row = sqlite3_step(s) == SQLITE_ROW;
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

void BM_Raw_FindEqual(benchmark::State& s) {
  raw_search(s, "SELECT k, rec FROM keys WHERE k = ?1", 0);
}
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

BENCHMARK(BM_Engine_FindEqual);
BENCHMARK(BM_Raw_FindEqual);
BENCHMARK(BM_Engine_FindGreaterOrEqual);
BENCHMARK(BM_Raw_FindGreaterOrEqual);
BENCHMARK(BM_Engine_Next);
BENCHMARK(BM_Raw_Next);
BENCHMARK(BM_Engine_Previous);
BENCHMARK(BM_Raw_Previous);

}  // namespace

BENCHMARK_MAIN();
