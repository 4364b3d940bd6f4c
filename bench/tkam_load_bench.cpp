// `tkam load` of a dump of a million keys: the real program, started as a
// child process on a dump file in a fresh temporary folder, timed from the
// fork to its end, its peak resident memory read from the rusage of its end
// (target: under 10 MB at any dump size). Beside it, in the same run, the
// reference: a bare SQLite program (a forked child of this benchmark) that
// inserts the same keys with the same records in one transaction into a
// table laid out as a keyed file's, on the write-ahead log with a sync at
// the commit, as the engine's files are. A smaller dump shows whether the
// memory grows with the dump.
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "tools/key_dump.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kKeyLength = 10;
constexpr int kRuns = 3;

// The n-th key of a dump of `count`: "K" and seven digits, in a scattered
// order (a step prime to the count), so that the load does not only append.
std::string key_of(long n, long count) {
  return std::to_string(10'000'000 + (n * 7919) % count).replace(0, 1, "K");
}
int record_of(long n) { return static_cast<int>(n % 30000) + 1; }

void write_dump(const fs::path& name, long count) {
  std::ofstream out(name, std::ios::binary);
  for (long n = 0; n < count; ++n) out << tools::format_dump_line(key_of(n, count), record_of(n)) << '\n';
}

struct ChildRun {
  double ms = 0;
  long peak_kib = 0;
  int status = -1;
};

// Forks, runs `child` in the child (its result the exit status) and waits.
ChildRun run_child(const std::function<int()>& child) {
  ChildRun run;
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  struct rusage usage {};
  while (pid > 0 && wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

ChildRun run_tkam(const fs::path& tkam, const std::vector<std::string>& args) {
  return run_child([&] {
    std::vector<char*> argv{const_cast<char*>("tkam")};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tkam.c_str(), argv.data());
    return 127;
  });
}

// The reference: the same keys, NUL-padded to the key length as the engine
// stores them, into the same table in one transaction. 0 when it worked.
int bare_sqlite_load(const std::string& file, long count) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return 1;
  const std::string schema =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
      "CREATE TABLE keys(k BLOB PRIMARY KEY CHECK(length(k) = " +
      std::to_string(kKeyLength) + "), rec INTEGER NOT NULL) STRICT, WITHOUT ROWID;";
  int rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db, "INSERT INTO keys(k, rec) VALUES(?1, ?2)", -1, &insert, nullptr);
  for (long n = 0; rc == SQLITE_OK && n < count; ++n) {
    std::string key = key_of(n, count);
    key.resize(kKeyLength, '\0');
    sqlite3_bind_blob(insert, 1, key.data(), kKeyLength, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, record_of(n));
    rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rc == SQLITE_OK ? 0 : 1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  double ms = 0;
  double peak_kib = 0;
  bool ok = true;
};

Figures load_with_tkam(const fs::path& tkam, const fs::path& dump, long count) {
  std::vector<double> ms, kib;
  Figures f;
  for (int i = 0; i < kRuns; ++i) {
    const std::string file = "TKAM" + std::to_string(i) + ".SY";
    f.ok = f.ok && run_tkam(tkam, {"create", file, std::to_string(kKeyLength)}).status == 0;
    ChildRun run = run_tkam(tkam, {"load", file, dump.string()});
    f.ok = f.ok && run.status == 0;
    ms.push_back(run.ms);
    kib.push_back(static_cast<double>(run.peak_kib));
    fs::remove(file), fs::remove(file + "-wal"), fs::remove(file + "-shm");
  }
  f.ms = median(ms);
  f.peak_kib = median(kib);
  return f;
}

Figures load_with_bare_sqlite(long count) {
  std::vector<double> ms, kib;
  Figures f;
  for (int i = 0; i < kRuns; ++i) {
    const std::string file = "BARE" + std::to_string(i) + ".db";
    ChildRun run = run_child([&] { return bare_sqlite_load(file, count); });
    f.ok = f.ok && run.status == 0;
    ms.push_back(run.ms);
    kib.push_back(static_cast<double>(run.peak_kib));
    fs::remove(file), fs::remove(file + "-wal"), fs::remove(file + "-shm");
  }
  f.ms = median(ms);
  f.peak_kib = median(kib);
  return f;
}

}  // namespace

int main() {
  std::error_code ec;
  const fs::path tkam = fs::read_symlink("/proc/self/exe", ec).parent_path() / "tkam";
  bench_support::TempFolder folder("quorva_tkam_load_bench_");
  // The resident memory a forked copy of this benchmark starts with: every
  // child's peak is at least this.
  const long floor_kib = run_child([] { return 0; }).peak_kib;
  std::printf("tkam load against bare SQLite, median of %d runs each; fork floor %ld KiB\n", kRuns,
              floor_kib);
  std::printf("%-9s %12s %12s %7s %14s %14s %7s\n", "keys", "tkam ms", "SQLite ms", "ratio", "tkam peak KiB",
              "SQLite KiB", "ratio");
  bool ok = true;
  for (long count : {100'000L, 1'000'000L}) {
    const fs::path dump = folder.path() / ("keys" + std::to_string(count) + ".dump");
    write_dump(dump, count);
    Figures ours = load_with_tkam(tkam, dump, count);
    Figures bare = load_with_bare_sqlite(count);
    ok = ok && ours.ok && bare.ok;
    std::printf("%-9ld %12.0f %12.0f %7.2f %14.0f %14.0f %7.2f%s\n", count, ours.ms, bare.ms,
                ours.ms / bare.ms, ours.peak_kib, bare.peak_kib, ours.peak_kib / bare.peak_kib,
                ours.peak_kib < 10 * 1024 ? "" : "  MISSED (memory)");
    fs::remove(dump);
  }
  if (!ok) std::printf("a load FAILED\n");
  return ok ? 0 : 1;
}
