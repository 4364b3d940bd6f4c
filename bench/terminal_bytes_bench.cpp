// How many bytes the terminal sends for typical screen changes, measured on
// a pseudo-terminal as xterm-256color and as the linux console: one
// character written as PRT writes it in the screen's main colours (target:
// 16 bytes) and in colours of its own, a new page of text in the 80 x 23
// viewport, the first full screen and a full repaint (target: under 2 KB).
// The reference of each figure is the same screens drawn by a bare ncursesw
// program (bench/bare_curses_replay.h), measured in the same run.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/pty_capture.h"
#include "platform/terminal.h"
// Last: it includes the terminal library's header.
#include "bench/bare_curses_replay.h"

namespace {

using bench_support::PtyCapture;
using bench_support::Recording;

void put(platform::Video& v, int row, int col, const std::string& text, int attr) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= 80; ++i)
    v.at(row, col + static_cast<int>(i)) = {static_cast<std::uint8_t>(text[i]),
                                            static_cast<std::uint8_t>(attr)};
}

// A painter-like screen: a status row, 23 rows of report text, and the two
// message rows in reverse colours.
void fill_page(platform::Video& v, char seed) {
  put(v, 1, 1, std::string(80, ' '), 0x70);
  put(v, 1, 2, "Report REPORT1   Line 0   Column 0", 0x70);
  for (int r = 2; r <= 24; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) {
      const int k = (r * 7 + c * 3 + seed) % 13;
      line += k < 3 ? ' ' : static_cast<char>('A' + (r + c + seed) % 26);
    }
    put(v, r, 1, line, 0x07);
  }
  put(v, 25, 1, std::string(80, ' '), 0x70);
  put(v, 25, 20, "F1 Help  F2 Field  F10 Save", 0x70);
}

struct Fixture {
  PtyCapture pty;
  platform::Video video;
  std::unique_ptr<platform::Terminal> terminal;
  std::size_t first_present = 0;

  explicit Fixture(const char* term) {
    terminal = bench_support::open_terminal_on(pty, video, term);
    fill_page(video, 0);
    terminal->present();
    first_present = pty.sync();
  }
};

// One terminal at a time (the terminal library drives one screen).
std::unique_ptr<Fixture> g_fixture;
std::string g_fixture_term;

void close_fixture() {
  if (g_fixture) g_fixture->terminal->shutdown();
  g_fixture.reset();
}

Fixture& fixture(const char* term) {
  if (!g_fixture || g_fixture_term != term) {
    close_fixture();
    g_fixture = std::make_unique<Fixture>(term);
    g_fixture_term = term;
  }
  return *g_fixture;
}

std::map<std::string, double> g_figures;
bench_support::Recordings g_recordings;

Recording& record(const char* term, const std::string& figure, const platform::Video& start) {
  return g_recordings.begin(std::string(term) + ": " + figure, term, start);
}

// PRT of one character at a time along row 12, in `attr`.
void typed_characters(benchmark::State& state, const char* term, int attr, const std::string& what) {
  Fixture& f = fixture(term);
  std::size_t bytes = 0, presents = 0, most = 0;
  int col = 10;
  f.video.cursor_row = 12;
  Recording& rec = record(term, what, f.video);
  for (auto _ : state) {
    // PRT of one character: the cell at the cursor, then the cursor moves on.
    auto& cell = f.video.at(12, col);
    cell.ch = cell.ch == 'x' ? 'y' : 'x';
    cell.attr = static_cast<std::uint8_t>(attr);
    f.video.cursor_col = col + 1;
    col = col >= 70 ? 10 : col + 1;
    f.terminal->present();
    rec.add(f.video);
    const std::size_t n = f.pty.sync();
    bytes += n;
    most = std::max(most, n);
    ++presents;
  }
  state.counters["bytes_per_present"] = static_cast<double>(bytes) / presents;
  state.counters["most_bytes"] = static_cast<double>(most);
  g_figures[std::string(term) + ": " + what + ", average bytes"] = static_cast<double>(bytes) / presents;
  g_figures[std::string(term) + ": " + what + ", most bytes"] = static_cast<double>(most);
}

void BM_OneCharacterWritten(benchmark::State& state, const char* term) {
  typed_characters(state, term, 0x07, "one character");
}

// Yellow on blue, amid light grey on black: the colours change for it.
void BM_OneCharacterInItsOwnColours(benchmark::State& state, const char* term) {
  typed_characters(state, term, 0x1E, "one character, own colours");
  Fixture& f = fixture(term);
  for (int c = 1; c <= 80; ++c) f.video.at(12, c).attr = 0x07;
}

void BM_ViewportPage(benchmark::State& state, const char* term) {
  Fixture& f = fixture(term);
  std::size_t bytes = 0, presents = 0;
  char seed = 1;
  Recording& rec = record(term, "80 x 23 viewport page", f.video);
  for (auto _ : state) {
    // A new page in rows 2-24, as paging through a layout gives.
    fill_page(f.video, seed);
    seed = static_cast<char>(seed % 5 + 1);
    f.terminal->present();
    rec.add(f.video);
    bytes += f.pty.sync();
    ++presents;
  }
  state.counters["bytes_per_present"] = static_cast<double>(bytes) / presents;
  g_figures[std::string(term) + ": 80 x 23 viewport page, average bytes"] =
      static_cast<double>(bytes) / presents;
}

void BM_FirstFullScreen(benchmark::State& state, const char* term) {
  Fixture& f = fixture(term);
  for (auto _ : state) benchmark::DoNotOptimize(f.first_present);
  state.counters["bytes"] = static_cast<double>(f.first_present);
  g_figures[std::string(term) + ": first full screen, average bytes"] = static_cast<double>(f.first_present);
  // The bare program's start and first screen are counted alike.
  platform::Video first;
  fill_page(first, 0);
  Recording& rec = record(term, "first full screen", first);
  rec.count_start = true;
}

// Every cell drawn again (as after a disturbance): clear, then the text.
void BM_FullRepaint(benchmark::State& state, const char* term) {
  Fixture& f = fixture(term);
  std::size_t bytes = 0, presents = 0;
  Recording& rec = record(term, "full repaint", f.video);
  for (auto _ : state) {
    f.terminal->repaint();
    f.terminal->present();
    rec.add(f.video, true);
    bytes += f.pty.sync();
    ++presents;
  }
  state.counters["bytes_per_present"] = static_cast<double>(bytes) / presents;
  g_figures[std::string(term) + ": full repaint, average bytes"] = static_cast<double>(bytes) / presents;
}

}  // namespace

int main(int argc, char** argv) {
  for (const char* term : {"xterm-256color", "linux"}) {
    const std::string suffix = std::string("/") + term;
    benchmark::RegisterBenchmark(("BM_OneCharacterWritten" + suffix).c_str(), BM_OneCharacterWritten, term);
    benchmark::RegisterBenchmark(("BM_OneCharacterInItsOwnColours" + suffix).c_str(),
                                 BM_OneCharacterInItsOwnColours, term);
    benchmark::RegisterBenchmark(("BM_ViewportPage" + suffix).c_str(), BM_ViewportPage, term);
    benchmark::RegisterBenchmark(("BM_FullRepaint" + suffix).c_str(), BM_FullRepaint, term);
    benchmark::RegisterBenchmark(("BM_FirstFullScreen" + suffix).c_str(), BM_FirstFullScreen, term)
        ->Iterations(1);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_fixture();
  std::printf("\nterminal bytes (targets: one character <= 16, full repaint < 2048)\n");
  for (const auto& [what, value] : g_figures) std::printf("  %-52s %8.1f\n", what.c_str(), value);
  g_recordings.print_beside_bare_curses(g_figures);
  return 0;
}
