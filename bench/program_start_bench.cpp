// Start-up of the three programs in a real terminal: each is started on a
// pseudo-terminal (TERM=xterm-256color, 80 x 25) in a fresh folder holding the
// installation files, timed from the fork to the first bytes of its first
// screen (target: median under 20 ms), and its peak resident memory is read
// from the rusage of its end (target: under 8 MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr const char* kInstallationFiles[] = {"TABLE.KYS", "SCREEN.KYS", "FD01", "FD01A"};
constexpr const char* kPrograms[] = {"VESKAR", "VOLTRA3", "VANDOR"};
// Seen on the screen only when start-up failed (for instance a missing file).
constexpr std::string_view kErrorWindowTitle = "Run-Time Error";

constexpr double kTargetMedianMs = 20.0;
constexpr long kTargetPeakKiB = 8 * 1024;

// Runs per program: a few unmeasured ones first (page cache, dynamic loader
// caches), then the measured ones whose median is the reported time.
constexpr int kWarmUpRuns = 3;
constexpr int kDefaultMeasuredRuns = 51;

constexpr int kFirstScreenTimeoutMs = 10'000;
constexpr int kEndTimeoutMs = 2'000;

// ---------------------------------------------------------------------------
// Where things are.

// The folder holding data/TABLE.KYS: QUORVA_SOURCE_DIR, or the nearest folder
// above the benchmark executable that holds it.
std::optional<fs::path> source_dir() {
  auto holds_data = [](const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "data" / "TABLE.KYS", ec);
  };
  if (const char* env = std::getenv("QUORVA_SOURCE_DIR"); env != nullptr && *env != '\0') {
    if (holds_data(env)) return fs::path(env);
    return std::nullopt;
  }
  std::error_code ec;
  fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !ec && !dir.empty(); dir = dir.parent_path()) {
    if (holds_data(dir)) return dir;
    if (dir == dir.root_path()) break;
  }
  return std::nullopt;
}

// The folder of the built programs: QUORVA_BIN_DIR, or the benchmark's own.
fs::path bin_dir() {
  if (const char* env = std::getenv("QUORVA_BIN_DIR"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

int measured_runs() {
  if (const char* v = std::getenv("QUORVA_STARTBENCH_RUNS"); v != nullptr) {
    const int n = std::atoi(v);
    if (n > 0) return n;
  }
  return kDefaultMeasuredRuns;
}

// ---------------------------------------------------------------------------
// What the terminal receives.

// Reads the bytes the program sends and notes where the screen begins: the
// switch to the alternate screen, the first visible (non-blank) character
// written after it, and the switch back. Escape sequences (CSI, OSC, DCS and
// the short ESC forms) and control characters are not cell text; every byte
// of a UTF-8 sequence is.
class ScreenWatch {
 public:
  bool alternate_screen() const { return alternate_; }
  bool text_seen() const { return text_; }
  bool left_alternate_screen() const { return left_; }

  void feed(std::string_view bytes) {
    for (char c : bytes) step(static_cast<unsigned char>(c));
  }

 private:
  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

  void step(unsigned char b) {
    switch (state_) {
      case State::Ground:
        if (b == 0x1B) {
          state_ = State::Escape;
        } else if (b > 0x20 && b != 0x7F && alternate_ && !left_) {
          text_ = true;
        }
        return;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          csi_.clear();
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          state_ = State::String;
        } else if (b >= 0x20 && b <= 0x2F) {
          state_ = State::EscapeIntermediate;
        } else {
          state_ = State::Ground;
        }
        return;
      case State::EscapeIntermediate:
        if (b >= 0x30 && b <= 0x7E) state_ = State::Ground;
        return;
      case State::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          csi_ += static_cast<char>(b);
          end_csi();
          state_ = State::Ground;
        } else if (csi_.size() < 32) {
          csi_ += static_cast<char>(b);
        }
        return;
      case State::String:
        if (b == 0x07) state_ = State::Ground;
        if (b == 0x1B) state_ = State::StringEscape;
        return;
      case State::StringEscape:
        state_ = b == '\\' ? State::Ground : State::String;
        return;
    }
  }

  void end_csi() {
    if (csi_ == "?1049h" || csi_ == "?1047h" || csi_ == "?47h") alternate_ = true;
    if (alternate_ && (csi_ == "?1049l" || csi_ == "?1047l" || csi_ == "?47l")) left_ = true;
  }

  State state_ = State::Ground;
  std::string csi_;
  bool alternate_ = false, text_ = false, left_ = false;
};

// ---------------------------------------------------------------------------
// One start of one program.

struct StartResult {
  std::string error;          // empty when the run went as planned
  double alternate_ms = 0;    // fork to the switch to the alternate screen
  double first_screen_ms = 0; // fork to the first screen
  bool text_seen = false;     // the first screen held cell text
  long peak_kib = 0;          // ru_maxrss of the child
  std::string output;         // every byte received, for error reports
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The environment of the child: this one with the terminal, the locale and
// the chain area fixed.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry = *e;
    if (entry.starts_with("TERM=") || entry.starts_with("LANG=") || entry.starts_with("LC_") ||
        entry.starts_with("LINES=") || entry.starts_with("COLUMNS=") ||
        entry.starts_with("QUORVA_CHAIN="))
      continue;
    env.emplace_back(entry);
  }
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  return env;
}

// Waits up to `timeout_ms` for bytes on the master; appends them. Returns
// false at the end of the output (every slave side closed) or on a timeout
// (then `timed_out` is set).
bool read_some(int master, std::string& out, int timeout_ms, bool& timed_out) {
  timed_out = false;
  struct pollfd p = {master, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      timed_out = true;
      return false;
    }
    char buf[16384];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;  // EIO: the program has closed the terminal
    out.append(buf, static_cast<std::size_t>(n));
    return true;
  }
}

// Ends the child if it still runs, drains what it still writes, and reaps it.
void end_and_reap(pid_t pid, int master, bool output_ended, bool signal_it, StartResult& r) {
  if (signal_it) kill(pid, SIGTERM);
  int signals_sent = signal_it ? 1 : 0;
  bool timed_out = false;
  while (!output_ended) {
    if (read_some(master, r.output, kEndTimeoutMs, timed_out)) continue;
    if (!timed_out) break;
    // A second terminate signal ends it at once; then nothing is left to try.
    kill(pid, ++signals_sent <= 2 ? SIGTERM : SIGKILL);
    if (signals_sent > 3) break;
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  r.peak_kib = usage.ru_maxrss;
  if (r.error.empty() && !signal_it && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    r.error = "the program ended on its own with status " +
              std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// Starts `program` in `dir` on a new 80 x 25 pseudo-terminal and waits for
// its first screen: the first visible character written on the alternate
// screen or, when the program leaves the alternate screen (or ends) without
// writing one, the moment it does so.
StartResult start_once(const fs::path& program, const fs::path& dir) {
  StartResult r;
  const std::vector<std::string> env_strings = child_environment();
  std::vector<char*> envp;
  for (const auto& s : env_strings) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);
  const std::string path = program.string(), cwd = dir.string();
  std::string name = program.filename().string();
  char* argv[] = {name.data(), nullptr};

  struct winsize ws {};
  ws.ws_row = kRows;
  ws.ws_col = kCols;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    r.error = std::string("forkpty: ") + std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  const Clock::time_point start = Clock::now();

  ScreenWatch watch;
  bool output_ended = false, timed_out = false;
  for (;;) {
    const std::size_t before = r.output.size();
    if (!read_some(master, r.output, kFirstScreenTimeoutMs, timed_out)) {
      output_ended = !timed_out;
      if (timed_out) r.error = "no first screen within " + std::to_string(kFirstScreenTimeoutMs) + " ms";
      else if (!watch.alternate_screen()) r.error = "the program ended without opening its screen";
      else r.first_screen_ms = ms_since(start);  // ended without leaving the screen
      break;
    }
    const bool had_alternate = watch.alternate_screen();
    watch.feed(std::string_view(r.output).substr(before));
    if (!had_alternate && watch.alternate_screen()) r.alternate_ms = ms_since(start);
    if (watch.text_seen() || watch.left_alternate_screen()) {
      r.first_screen_ms = ms_since(start);
      r.text_seen = watch.text_seen();
      break;
    }
  }
  end_and_reap(pid, master, output_ended, !output_ended, r);
  close(master);
  if (r.error.empty() && r.output.find(kErrorWindowTitle) != std::string::npos)
    r.error = "the program stopped in its run-time error window";
  return r;
}

// The resident memory a forked copy of this benchmark holds before it starts
// anything: ru_maxrss of a child is at least this, whatever it executes.
long fork_floor_kib() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return -1;
  return usage.ru_maxrss;
}

// A fresh folder with copies of the installation files; removed on leaving.
class RunFolder {
 public:
  RunFolder(const fs::path& source, std::string& error) {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("quorva-startbench-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    std::error_code ec;
    fs::create_directories(dir_, ec);
    for (const char* file : kInstallationFiles) {
      if (ec) break;
      fs::copy_file(source / "data" / file, dir_ / file, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) error = "cannot lay out " + dir_.string() + ": " + ec.message();
  }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// ---------------------------------------------------------------------------
// The benchmarks and their summary.

struct Figures {
  double median_ms = 0, p90_ms = 0, max_ms = 0, alternate_median_ms = 0;
  long peak_kib = 0, floor_kib = 0;
  int runs = 0, runs_with_text = 0;
};
std::map<std::string, Figures> g_figures;

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

void BM_ProgramStart(benchmark::State& state, const char* name) {
  const std::optional<fs::path> source = source_dir();
  if (!source) {
    state.SkipWithError("no folder holding data/TABLE.KYS (set QUORVA_SOURCE_DIR)");
    return;
  }
  const fs::path program = bin_dir() / name;
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError(("not built: " + program.string() + " (set QUORVA_BIN_DIR)").c_str());
    return;
  }
  const int runs = measured_runs();
  std::vector<double> times, alternate_times;
  Figures f;
  f.floor_kib = fork_floor_kib();

  std::string failure;
  for (auto _ : state) {
    for (int i = 0; i < kWarmUpRuns + runs && failure.empty(); ++i) {
      RunFolder folder(*source, failure);
      if (!failure.empty()) break;
      StartResult r = start_once(program, folder.path());
      if (!r.error.empty()) {
        failure = std::string(name) + ": " + r.error;
        const std::size_t tail = std::min<std::size_t>(r.output.size(), 300);
        std::fprintf(stderr, "%s; last output: %s\n", failure.c_str(),
                     r.output.substr(r.output.size() - tail).c_str());
        break;
      }
      if (i < kWarmUpRuns) continue;
      times.push_back(r.first_screen_ms);
      alternate_times.push_back(r.alternate_ms);
      f.peak_kib = std::max(f.peak_kib, r.peak_kib);
      f.runs_with_text += r.text_seen ? 1 : 0;
    }
    if (!failure.empty()) {
      state.SkipWithError(failure.c_str());
      break;
    }
    f.runs = runs;
    f.median_ms = percentile(times, 0.5);
    state.SetIterationTime(f.median_ms / 1000.0);
  }
  if (!failure.empty()) return;
  f.p90_ms = percentile(times, 0.9);
  f.max_ms = *std::max_element(times.begin(), times.end());
  f.alternate_median_ms = percentile(alternate_times, 0.5);
  g_figures[name] = f;

  state.counters["runs"] = f.runs;
  state.counters["p90_ms"] = f.p90_ms;
  state.counters["max_ms"] = f.max_ms;
  state.counters["alt_screen_ms"] = f.alternate_median_ms;
  state.counters["peak_rss_KiB"] = static_cast<double>(f.peak_kib);
  state.counters["fork_floor_KiB"] = static_cast<double>(f.floor_kib);
  state.counters["text_runs"] = f.runs_with_text;
}

void print_summary() {
  if (g_figures.empty()) return;
  std::printf("\nProgram start-up (fork to first screen, %d runs each; targets: median < %.0f ms, "
              "peak RSS < %ld KiB)\n",
              g_figures.begin()->second.runs, kTargetMedianMs, kTargetPeakKiB);
  std::printf("%-8s %10s %8s %8s %13s %13s %10s %9s  %s\n", "program", "median_ms", "p90_ms", "max_ms",
              "alt_screen_ms", "peak_rss_KiB", "floor_KiB", "text_runs", "targets");
  for (const char* name : kPrograms) {
    auto it = g_figures.find(name);
    if (it == g_figures.end()) continue;
    const Figures& f = it->second;
    const bool time_ok = f.median_ms < kTargetMedianMs;
    const bool memory_ok = f.peak_kib < kTargetPeakKiB;
    std::printf("%-8s %10.2f %8.2f %8.2f %13.2f %13ld %10ld %5d/%-3d  %s\n", name, f.median_ms, f.p90_ms,
                f.max_ms, f.alternate_median_ms, f.peak_kib, f.floor_kib, f.runs_with_text, f.runs,
                time_ok && memory_ok ? "met"
                : time_ok            ? "MISSED (memory)"
                : memory_ok          ? "MISSED (time)"
                                     : "MISSED (time, memory)");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : kPrograms) {
    benchmark::RegisterBenchmark((std::string("BM_ProgramStart/") + name).c_str(), BM_ProgramStart, name)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
