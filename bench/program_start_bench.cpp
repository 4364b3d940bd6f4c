// Start-up of the three programs in a real terminal: each is started on a
// pseudo-terminal (TERM=xterm-256color, 80 x 25) in a fresh copy of a disk
// laid out by `quorva init DIR --demo`, as a user starts it there, and timed
// from the fork to its own first screen (its title on the screen; target:
// median under 10 ms); its peak resident memory is read from the rusage of
// its end (target: under 5 MB), and where the memory of one run lies at the
// first screen is read from /proc/PID/smaps with the program stopped there.
// Beside them, the references, measured in the same run the same way:
// `true` (a bare process start) and a 20-line ncursesw program that draws
// one line and waits for a key, linked dynamically ("ncurses") and, where
// the programs are linked statically, statically too ("ncurses-static").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "bench/screen_watch.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRows = 25, kCols = 80;
// Each program as it is started, and the title of its first screen. The
// references come last; `true` draws no screen (its end is its time).
struct ProgramRun {
  const char* label;
  const char* executable;
  std::vector<std::string> arguments;
  const char* title;  // nullptr: the end of the output
  bool reference;
};
const ProgramRun kPrograms[] = {
    {"VESKAR", "VESKAR", {}, "REPORT LAYOUTS", false},
    {"VOLTRA3", "VOLTRA3", {"CUSTRPT"}, "PROGRAM DEFINITION - REPORT FORMATS", false},
    {"VANDOR", "VANDOR", {}, "PROGRAM GENERATION", false},
    {"ncurses", "bare_ncurses_reference", {}, "REFERENCE SCREEN", true},
    {"ncurses-static", "bare_ncurses_reference_static", {}, "REFERENCE SCREEN", true},
    {"true", "/bin/true", {}, nullptr, true},
};
// Seen on the screen only when start-up failed (for instance a missing file).
constexpr std::string_view kErrorWindowTitle = "Run-Time Error";

constexpr double kTargetMedianMs = 10.0;
constexpr long kTargetPeakKiB = 5 * 1024;

// Runs per program: a few unmeasured ones first (page cache, dynamic loader
// caches), then the measured ones whose median is the reported time.
constexpr int kWarmUpRuns = 3;
constexpr int kDefaultMeasuredRuns = 51;

constexpr int kFirstScreenTimeoutMs = 10'000;
constexpr int kEndTimeoutMs = 2'000;

// ---------------------------------------------------------------------------
// Where things are.

int measured_runs() {
  if (const char* v = std::getenv("QUORVA_STARTBENCH_RUNS"); v != nullptr) {
    const int n = std::atoi(v);
    if (n > 0) return n;
  }
  return kDefaultMeasuredRuns;
}

// ---------------------------------------------------------------------------
// One start of one program.

struct StartResult {
  std::string error;                         // empty when the run went as planned
  double alternate_ms = 0;                   // fork to the switch to the alternate screen
  double first_screen_ms = 0;                // fork to the first screen
  long peak_kib = 0;                         // ru_maxrss of the child
  std::map<std::string, long> resident_kib;  // at the first screen, by mapping
  std::string output;                        // every byte received, for error reports
};

// The resident memory of a stopped process by what is mapped: the program,
// each library, the heap, the stack, other anonymous memory; under " pss"
// and " private" its proportional and its private memory in all.
std::map<std::string, long> resident_by_mapping(pid_t pid, const fs::path& program) {
  std::map<std::string, long> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      // "start-end perms offset dev inode [path]"
      std::size_t at = 0;
      for (int field = 0; field < 5 && at != std::string::npos; ++field) at = line.find(' ', at + 1);
      std::string path;
      if (at != std::string::npos) {
        const std::size_t first = line.find_first_not_of(' ', at);
        if (first != std::string::npos) path = line.substr(first);
      }
      if (path.empty()) name = "anonymous";
      else if (path == program.string()) name = "program " + program.filename().string();
      else if (path[0] == '[') name = path;
      else name = fs::path(path).filename().string();
      continue;
    }
    if (line.starts_with("Rss:")) out[name] += std::atol(line.c_str() + 4);
    // The whole process's own share: its private pages, and its part of
    // the pages it shares with other processes.
    if (line.starts_with("Pss:")) out[" pss"] += std::atol(line.c_str() + 4);
    if (line.starts_with("Private_Clean:")) out[" private"] += std::atol(line.c_str() + 14);
    if (line.starts_with("Private_Dirty:")) out[" private"] += std::atol(line.c_str() + 14);
  }
  return out;
}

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
        entry.starts_with("LINES=") || entry.starts_with("COLUMNS=") || entry.starts_with("QUORVA_CHAIN="))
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
StartResult start_once(const ProgramRun& run, const fs::path& program, const fs::path& dir,
                       bool read_memory) {
  StartResult r;
  const std::vector<std::string> env_strings = child_environment();
  std::vector<char*> envp;
  for (const auto& s : env_strings) envp.push_back(const_cast<char*>(s.c_str()));
  envp.push_back(nullptr);
  const std::string path = program.string(), cwd = dir.string();
  std::vector<std::string> arg_strings = {program.filename().string()};
  for (const auto& a : run.arguments) arg_strings.push_back(a);
  std::vector<char*> argv;
  for (auto& a : arg_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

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
    execve(path.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  const Clock::time_point start = Clock::now();

  bench_support::ScreenWatch watch;
  const std::string_view title = run.title != nullptr ? run.title : "";
  bool output_ended = false, timed_out = false;
  for (;;) {
    const std::size_t before = r.output.size();
    if (!read_some(master, r.output, kFirstScreenTimeoutMs, timed_out)) {
      output_ended = !timed_out;
      if (timed_out) r.error = "no first screen within " + std::to_string(kFirstScreenTimeoutMs) + " ms";
      else if (run.title == nullptr) r.first_screen_ms = ms_since(start);
      else r.error = std::string("the program ended without showing \"") + run.title + "\"";
      break;
    }
    const bool had_alternate = watch.alternate_screen();
    watch.feed(std::string_view(r.output).substr(before));
    if (!had_alternate && watch.alternate_screen()) r.alternate_ms = ms_since(start);
    if (watch.shows_on_alternate_screen(title)) {
      r.first_screen_ms = ms_since(start);
      break;
    }
    if (watch.left_alternate_screen() > 0) {
      r.error = std::string("the program left its screen without showing \"") + run.title + "\"";
      break;
    }
  }
  if (read_memory && !output_ended && r.error.empty()) {
    kill(pid, SIGSTOP);
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    r.resident_kib = resident_by_mapping(pid, program);
    kill(pid, SIGCONT);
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

// A folder of its own under the temporary folder; removed on leaving.
class TempFolder {
 public:
  explicit TempFolder(const std::string& what) {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("quorva-startbench-" + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    std::error_code ec;
    fs::create_directories(dir_, ec);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// The demo disk, laid out once by `quorva init DIR --demo`; each run gets a
// fresh copy of it. Empty when it cannot be laid out (`error` says why).
const TempFolder* demo_disk(std::string& error) {
  static std::unique_ptr<TempFolder> disk;
  static std::string failure;
  if (!disk && failure.empty()) {
    disk = std::make_unique<TempFolder>("demo");
    const fs::path quorva = bench_support::bin_dir() / "quorva";
    const fs::path target = disk->path() / "disk";
    const std::string command =
        "'" + quorva.string() + "' init '" + target.string() + "' --demo >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) failure = "cannot lay out the demo disk with " + quorva.string();
  }
  error = failure;
  return failure.empty() ? disk.get() : nullptr;
}

// A fresh copy of the demo disk.
class RunFolder {
 public:
  RunFolder(const fs::path& disk, std::string& error) : folder_("run") {
    std::error_code ec;
    fs::copy(disk, folder_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) error = "cannot copy the demo disk to " + folder_.path().string() + ": " + ec.message();
  }
  const fs::path& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

// ---------------------------------------------------------------------------
// The benchmarks and their summary.

struct Figures {
  double median_ms = 0, p90_ms = 0, max_ms = 0, alternate_median_ms = 0;
  long peak_kib = 0, floor_kib = 0;
  int runs = 0;
  std::map<std::string, long> resident_kib;
};
std::map<std::string, Figures> g_figures;

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const auto low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

void BM_ProgramStart(benchmark::State& state, const ProgramRun* run) {
  std::string failure;
  const TempFolder* disk = demo_disk(failure);
  if (disk == nullptr) {
    state.SkipWithError((failure + " (set QUORVA_BIN_DIR)").c_str());
    return;
  }
  const fs::path program =
      run->executable[0] == '/' ? fs::path(run->executable) : bench_support::bin_dir() / run->executable;
  if (access(program.c_str(), X_OK) != 0) {
    state.SkipWithError(("not built: " + program.string() + " (set QUORVA_BIN_DIR)").c_str());
    return;
  }
  const int runs = measured_runs();
  std::vector<double> times, alternate_times;
  Figures f;
  f.floor_kib = fork_floor_kib();

  for (auto _ : state) {
    for (int i = 0; i < kWarmUpRuns + runs && failure.empty(); ++i) {
      RunFolder folder(disk->path() / "disk", failure);
      if (!failure.empty()) break;
      // The memory is read in the last run only: stopping the program
      // there costs it nothing that is timed.
      const bool last = i == kWarmUpRuns + runs - 1;
      StartResult r = start_once(*run, program, folder.path(), last);
      if (!r.error.empty()) {
        failure = std::string(run->label) + ": " + r.error;
        const std::size_t tail = std::min<std::size_t>(r.output.size(), 300);
        std::fprintf(stderr, "%s; last output: %s\n", failure.c_str(),
                     r.output.substr(r.output.size() - tail).c_str());
        break;
      }
      if (i < kWarmUpRuns) continue;
      times.push_back(r.first_screen_ms);
      alternate_times.push_back(r.alternate_ms);
      f.peak_kib = std::max(f.peak_kib, r.peak_kib);
      if (last) f.resident_kib = r.resident_kib;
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
  g_figures[run->label] = f;

  state.counters["runs"] = f.runs;
  state.counters["p90_ms"] = f.p90_ms;
  state.counters["max_ms"] = f.max_ms;
  state.counters["alt_screen_ms"] = f.alternate_median_ms;
  state.counters["peak_rss_KiB"] = static_cast<double>(f.peak_kib);
  state.counters["fork_floor_KiB"] = static_cast<double>(f.floor_kib);
}

void print_summary() {
  if (g_figures.empty()) return;
  const auto ncurses = g_figures.find("ncurses");
  std::printf(
      "\nProgram start-up (fork to first screen, %d runs each; targets: median < %.0f ms, "
      "peak RSS < %ld KiB; ratios to the bare ncurses program)\n",
      g_figures.begin()->second.runs, kTargetMedianMs, kTargetPeakKiB);
  std::printf("%-8s %10s %8s %8s %13s %13s %10s %8s %8s  %s\n", "program", "median_ms", "p90_ms", "max_ms",
              "alt_screen_ms", "peak_rss_KiB", "floor_KiB", "x_time", "x_rss", "targets");
  for (const ProgramRun& run : kPrograms) {
    auto it = g_figures.find(run.label);
    if (it == g_figures.end()) continue;
    const Figures& f = it->second;
    const bool time_ok = f.median_ms < kTargetMedianMs;
    const bool memory_ok = f.peak_kib < kTargetPeakKiB;
    const double x_time = ncurses != g_figures.end() ? f.median_ms / ncurses->second.median_ms : 0;
    const double x_rss = ncurses != g_figures.end()
                             ? static_cast<double>(f.peak_kib) / static_cast<double>(ncurses->second.peak_kib)
                             : 0;
    std::printf("%-8s %10.2f %8.2f %8.2f %13.2f %13ld %10ld %8.2f %8.2f  %s\n", run.label, f.median_ms,
                f.p90_ms, f.max_ms, f.alternate_median_ms, f.peak_kib, f.floor_kib, x_time, x_rss,
                run.reference          ? "(reference)"
                : time_ok && memory_ok ? "met"
                : time_ok              ? "MISSED (memory)"
                : memory_ok            ? "MISSED (time)"
                                       : "MISSED (time, memory)");
  }
  std::printf("\nResident memory at the first screen, KiB, by mapping (one run, the program stopped)\n");
  for (const ProgramRun& run : kPrograms) {
    auto it = g_figures.find(run.label);
    if (it == g_figures.end() || it->second.resident_kib.empty()) continue;
    std::vector<std::pair<long, std::string>> parts;
    long total = 0;
    long pss = 0, own = 0;
    for (const auto& [name, kib] : it->second.resident_kib) {
      if (name == " pss") pss = kib;
      else if (name == " private") own = kib;
      else {
        parts.emplace_back(kib, name);
        total += kib;
      }
    }
    std::sort(parts.rbegin(), parts.rend());
    std::printf("%-8s total %ld (proportional %ld, private %ld):", run.label, total, pss, own);
    for (const auto& [kib, name] : parts)
      if (kib > 0) std::printf(" %s %ld,", name.c_str(), kib);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const ProgramRun& run : kPrograms) {
    benchmark::RegisterBenchmark((std::string("BM_ProgramStart/") + run.label).c_str(), BM_ProgramStart, &run)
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
