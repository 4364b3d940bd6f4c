// How many bytes the terminal sends for typical screen changes, measured on
// a pseudo-terminal (TERM=xterm-256color): one character written as PRT
// writes it (target: under 64 bytes), a new page of text in the 80 x 23
// viewport (target: under 4 KB), and the first full screen.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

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

namespace {

using bench_support::PtyCapture;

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

  Fixture() {
    terminal = bench_support::open_terminal_on(pty, video);
    fill_page(video, 0);
    terminal->present();
    first_present = pty.sync();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::map<std::string, double> g_figures;

void BM_OneCharacterWritten(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t bytes = 0, presents = 0, most = 0;
  int col = 10;
  f.video.cursor_row = 12;
  for (auto _ : state) {
    // PRT of one character: the cell at the cursor, then the cursor moves on.
    auto& cell = f.video.at(12, col);
    cell.ch = cell.ch == 'x' ? 'y' : 'x';
    f.video.cursor_col = col + 1;
    col = col >= 70 ? 10 : col + 1;
    f.terminal->present();
    const std::size_t n = f.pty.sync();
    bytes += n;
    most = std::max(most, n);
    ++presents;
  }
  state.counters["bytes_per_present"] = static_cast<double>(bytes) / presents;
  state.counters["most_bytes"] = static_cast<double>(most);
  g_figures["one character, average bytes"] = static_cast<double>(bytes) / presents;
  g_figures["one character, most bytes"] = static_cast<double>(most);
}
BENCHMARK(BM_OneCharacterWritten);

void BM_ViewportPage(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t bytes = 0, presents = 0;
  char seed = 1;
  for (auto _ : state) {
    // A new page in rows 2-24, as paging through a layout gives.
    fill_page(f.video, seed);
    seed = static_cast<char>(seed % 5 + 1);
    f.terminal->present();
    bytes += f.pty.sync();
    ++presents;
  }
  state.counters["bytes_per_present"] = static_cast<double>(bytes) / presents;
  g_figures["80 x 23 viewport page, average bytes"] = static_cast<double>(bytes) / presents;
}
BENCHMARK(BM_ViewportPage);

void BM_FirstFullScreen(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.first_present);
  state.counters["bytes"] = static_cast<double>(f.first_present);
  g_figures["first full screen, bytes"] = static_cast<double>(f.first_present);
}
BENCHMARK(BM_FirstFullScreen)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture().terminal->shutdown();
  std::printf("\nterminal bytes (targets: one character < 64, viewport page < 4096)\n");
  for (const auto& [what, value] : g_figures) std::printf("  %-40s %8.1f\n", what.c_str(), value);
  return 0;
}
