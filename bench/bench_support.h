// What the in-process benchmarks share: quiet stand-ins for the keyboard,
// clock, sound and shell, a machine made of them with the real keyed-file
// engine and video, a fresh temporary folder made the current one for a
// run, the demo disk laid out in it, and keyed files made through the
// engine, and the bare references: a SQLite connection with the engine's
// settings, a file written through a temporary file. Benchmarks that count
// terminal bytes use pty_capture.h instead.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "framework/program.h"
#include "generator/menu_program.h"
#include "platform/child_process.h"
#include "platform/keyed_engine.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "tools/quorva_launcher.h"

namespace bench_support {

// The keys queued, one a wait; nothing once they are used up, or, when
// `strict`, a std::runtime_error: a key asked for past them is a run that
// went another way than planned (a prompt would otherwise wait for ever).
class QueueKeyboard : public platform::Keyboard {
 public:
  std::deque<platform::KeyValue> keys;
  bool strict = false;
  std::optional<platform::KeyValue> wait_key(double) override {
    if (keys.empty() && strict) throw std::runtime_error("no key left");
    if (keys.empty()) return std::nullopt;
    auto k = keys.front();
    keys.pop_front();
    return k;
  }
};

// A clock that stands still at one moment of one day and never waits.
class StillClock : public platform::Clock {
 public:
  explicit StillClock(double time_of_day = 9 * 3600.0, double monotonic = 0, int year = 2026, int month = 1,
                      int day = 1)
      : time_of_day_(time_of_day), monotonic_(monotonic), year_(year), month_(month), day_(day) {}
  double time_of_day() override { return time_of_day_; }
  double monotonic() override { return monotonic_; }
  int year() override { return year_; }
  int month() override { return month_; }
  int day() override { return day_; }
  void wait(double) override {}

 private:
  double time_of_day_, monotonic_;
  int year_, month_, day_;
};

class Silence : public platform::Sound {
 public:
  void beep() override {}
};

class NoShell : public platform::Shell {
 public:
  void run_shell() override {}
};

// A machine of the stand-ins above, the in-memory video, the real keyed-file
// engine and a printer that is never opened.
struct QuietMachine {
  explicit QuietMachine(StillClock still = StillClock()) : clock(still) {}
  platform::Video video;
  QueueKeyboard keyboard;
  StillClock clock;
  Silence sound;
  NoShell shell;
  platform::KeyedEngine engine;
  platform::RealPrinter printer;
  platform::Machine machine{video, keyboard, clock, sound, shell, engine, printer};
};

// A fresh folder under the system's temporary folder, named `prefix` and a
// random number, made the current folder until it is removed again.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device{}()))),
        previous_(std::filesystem::current_path()) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, previous_;
};

// Lays out the demo disk in the current folder from the installation
// folders beside this program. False when that fails.
inline bool lay_out_demo_disk() {
  std::ostringstream out;
  const tools::InstallFolders from = tools::find_install_folders(platform::running_executable());
  return tools::init_disk(std::filesystem::current_path(), true, from, out, out) == 0;
}

// The folder of the built programs: QUORVA_BIN_DIR when set, else the
// folder of the running benchmark.
inline std::filesystem::path bin_dir() {
  if (const char* env = std::getenv("QUORVA_BIN_DIR"); env != nullptr && *env != '\0') return env;
  return platform::running_executable().parent_path();
}

// A fresh temporary folder, made the current folder, with the demo disk
// laid out in it; `ready` is false when that failed.
struct DemoDiskFolder {
  explicit DemoDiskFolder(const std::string& prefix) : folder(prefix) {}
  TempFolder folder;
  bool ready = lay_out_demo_disk();
  const std::filesystem::path& path() const { return folder.path(); }
};

// Creates the keyed file `name` with unique keys of `key_length`, adds each
// of `keys` (NUL-padded to the key field) for record 1 and closes it.
// Refusals are not looked at: a benchmark checks its own results.
inline void make_keyed_file(platform::KeyedEngine& engine, const std::string& name,
                            const std::vector<std::string>& keys, int key_length = 110) {
  platform::EngineRequest r;
  r.function = platform::kFnCreate;
  r.filename = name;
  r.key_length = static_cast<std::int16_t>(key_length);
  r.channel = 60;
  engine.call(r);
  for (const std::string& key : keys) {
    r.function = platform::kFnAddKey;
    r.key_in = key;
    r.key_in.resize(platform::kKeyFieldLength, '\0');
    r.record_in = 1;
    engine.call(r);
  }
  r.function = platform::kFnClose;
  engine.call(r);
}

// A program on a quiet machine in a fresh temporary folder; its files are
// closed before the folder goes.
struct ProgramInTempFolder {
  explicit ProgramInTempFolder(const std::string& prefix) : folder(prefix) {}
  ~ProgramInTempFolder() { p.close_all_files(); }
  void create(const std::string& name, const std::vector<std::string>& keys) {
    make_keyed_file(rig.engine, name, keys);
  }

  TempFolder folder;
  QuietMachine rig;
  framework::Program p{rig.machine};
};

// Text cut or NUL-padded to `width`, as keys store it.
inline std::string nul_padded(const std::string& text, std::size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, '\0');
  return out;
}

// The entries of ten menus of 21 items: a menu entry "D", item entries "E"
// whose actions are programs, other menus and RETURN, and a message entry
// "F" for every item.
inline std::vector<std::string> ten_menus_of_21_items() {
  std::vector<std::string> keys = {"A\x05" + nul_padded("BENCHMNU", 10) + nul_padded("Benchmark menus", 25) +
                                   '\0' + nul_padded("BENCH", 10)};
  for (int m = 0; m < generator::kMenuCount; ++m) {
    const std::string menu = nul_padded("MENU" + std::to_string(m), 10);
    keys.push_back("D" + menu + nul_padded("Menu number " + std::to_string(m) + " of the benchmark", 50));
    for (int i = 1; i <= generator::kMaxMenuItems; ++i) {
      std::string action = i == generator::kMaxMenuItems ? "RETURN"
                           : i % 5 == 0                  ? "MENU" + std::to_string((m + 1) % 10)
                                        : "P" + std::to_string(m) + "ITEM" + std::to_string(i);
      const char seq = static_cast<char>(i);
      keys.push_back(
          "E" + menu + seq + nul_padded(action, 10) + std::string(2, '\0') +
          nul_padded("Item " + std::to_string(i) + " of menu " + std::to_string(m) + " [choice]", 50));
      keys.push_back("F" + menu + seq +
                     nul_padded("Runs item " + std::to_string(i) + " of menu " + std::to_string(m), 70));
    }
  }
  return keys;
}

// A bare SQLite connection with the settings of a keyed-file connection:
// the write-ahead log, synchronous=FULL. With `create` the file gets a table
// laid out as a keyed file's.
struct BareSqlite {
  explicit BareSqlite(const std::string& path, bool create = false) {
    sqlite3_open_v2(path.c_str(), &db,
                    SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL");
    if (create) exec("CREATE TABLE keys(k BLOB PRIMARY KEY, rec INTEGER NOT NULL) STRICT, WITHOUT ROWID");
  }
  ~BareSqlite() {
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  BareSqlite(const BareSqlite&) = delete;
  BareSqlite& operator=(const BareSqlite&) = delete;
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    statements.push_back(s);
    return s;
  }
  // Steps `s` with `key` bound to its first parameter (and `record` to its
  // second when not negative) until it is done; the rows' key bytes.
  static std::size_t run(sqlite3_stmt* s, const std::string& key, int record = -1) {
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (record >= 0) sqlite3_bind_int(s, 2, record);
    std::size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, 0));
    sqlite3_reset(s);
    return bytes;
  }
  sqlite3* db = nullptr;
  std::vector<sqlite3_stmt*> statements;
};

// `bytes` written to a temporary file beside `target`, forced to the disk,
// renamed over `target` and the folder forced: a crash-safe file write and
// nothing more. False when a step fails.
inline bool write_through_temporary(const std::string& target, const std::string& bytes) {
  const std::string temp = target + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ok = ::fsync(folder) == 0 && ok;
    ::close(folder);
  }
  return ok;
}

}  // namespace bench_support
