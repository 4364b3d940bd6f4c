// How many bytes the terminal is sent when the layout editor repaints its
// viewport, measured on a pseudo-terminal (TERM=xterm-256color) over a
// 254-column report whose 100 lines are full of text. Target: a full repaint
// of the viewport under 4 KB. Measured: a change of pane, a page scrolled,
// a repaint with nothing changed, and a repaint the terminal must draw whole;
// and one character typed in the editor (target: 16 bytes). The reference of
// each figure is the same screens drawn by a bare ncursesw program
// (bench/bare_curses_replay.h), measured in the same run.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "bench/pty_capture.h"
#include "framework/program.h"
#include "painter/editor.h"
#include "painter/report.h"
#include "platform/keyed_engine.h"
#include "platform/printer.h"
#include "platform/terminal.h"
// Last: it includes the terminal library's header.
#include "bench/bare_curses_replay.h"

namespace {

using bench_support::PtyCapture;
using bench_support::Recording;

// A clock that runs as the real one does.
struct SteadyClock : platform::Clock {
  double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  double time_of_day() override { return 9 * 3600.0; }
  double monotonic() override { return seconds(); }
  int year() override { return 2026; }
  int month() override { return 1; }
  int day() override { return 1; }
  void wait(double) override {}
};

// Words and blanks over every column of every line, different in each pane.
void fill_report(painter::Report& r) {
  r.width = painter::kMaxWidth;
  r.clear_layout();
  r.lines[1].replace(0, 7, "@HEADER");
  for (int l = 2; l <= painter::kLayoutLines; ++l)
    for (int c = 1; c <= r.width; ++c) {
      const int k = (l * 7 + c * 3) % 11;
      r.cell(l, c) = k < 2 ? ' ' : static_cast<char>('A' + (l + c) % 26);
    }
  r.last_line = painter::kLayoutLines;
}

struct Fixture {
  PtyCapture pty;
  platform::Video video;
  bench_support::QueueKeyboard keys;  // none: a repaint reads no key
  SteadyClock clock;
  bench_support::Silence sound;
  bench_support::NoShell shell;
  platform::KeyedEngine engine;
  platform::RealPrinter printer;  // never opened
  platform::Machine machine{video, keys, clock, sound, shell, engine, printer};
  std::unique_ptr<framework::Program> program;
  painter::Report report;
  std::unique_ptr<painter::Editor> editor;
  std::unique_ptr<platform::Terminal> terminal;

  Fixture() {
    terminal = bench_support::open_terminal_on(pty, video);
    program = std::make_unique<framework::Program>(machine);
    program->key_definitions.items.assign(111, "");
    program->key_definitions.items[painter::kSectionTag] = "@";
    fill_report(report);
    editor = std::make_unique<painter::Editor>(*program, report);
    editor->repaint();
    terminal->present();
    pty.sync();
  }

  // Repaints the viewport and returns the bytes its present sent.
  std::size_t repaint_and_present() {
    editor->repaint();
    terminal->present();
    return pty.sync();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::map<std::string, double> g_figures;
bench_support::Recordings g_recordings;

Recording& record(const std::string& figure, const platform::Video& start) {
  return g_recordings.begin(figure, "xterm-256color", start);
}

// Runs `before_each` then a repaint for every iteration and records the
// bytes of the presents as `what`.
template <typename Step>
void measure(benchmark::State& state, const std::string& what, Step before_each) {
  Fixture& f = fixture();
  std::size_t bytes = 0, most = 0, presents = 0;
  Recording& rec = record(what, f.video);
  const bool whole = what == "whole screen";  // the terminal draws every cell
  for (auto _ : state) {
    before_each(f);
    const std::size_t n = f.repaint_and_present();
    rec.add(f.video, whole);
    bytes += n;
    most = std::max(most, n);
    ++presents;
  }
  const double average = static_cast<double>(bytes) / static_cast<double>(presents);
  state.counters["bytes_per_repaint"] = average;
  state.counters["most_bytes"] = static_cast<double>(most);
  g_figures[what + ", average bytes"] = average;
  g_figures[what + ", most bytes"] = static_cast<double>(most);
}

// A change of pane: every pane of the 254-column report in turn.
void BM_RepaintNewPane(benchmark::State& state) {
  measure(state, "new pane",
          [](Fixture& f) { f.editor->pane = f.editor->pane % static_cast<int>(f.editor->panes.size()) + 1; });
}
BENCHMARK(BM_RepaintNewPane);

// A page scrolled: the top line moves 23 lines between 1 and 78.
void BM_RepaintNewPage(benchmark::State& state) {
  fixture().editor->pane = 1;
  measure(state, "new page", [](Fixture& f) {
    f.editor->top = f.editor->top + 23 > 78 ? 1 : f.editor->top + 23;
    f.editor->bottom = f.editor->top + 22;
  });
}
BENCHMARK(BM_RepaintNewPage);

// The re-display command with nothing changed.
void BM_RepaintUnchanged(benchmark::State& state) {
  measure(state, "unchanged", [](Fixture&) {});
}
BENCHMARK(BM_RepaintUnchanged);

// The terminal draws every cell (as after a disturbance).
void BM_RepaintWhole(benchmark::State& state) {
  measure(state, "whole screen", [](Fixture& f) { f.terminal->repaint(); });
}
BENCHMARK(BM_RepaintWhole);

// One character typed: what the editor's key loop does for a typable key
// (the cell, its layout line drawn again, the column moved on), then for the
// next key wait (the status rows, the cursor at the new column), along line
// 12 of pane 1.
void BM_TypedCharacter(benchmark::State& state) {
  Fixture& f = fixture();
  painter::Editor& e = *f.editor;
  e.pane = 1;
  e.top = 1;
  e.bottom = 23;
  f.repaint_and_present();
  std::size_t bytes = 0, most = 0, presents = 0;
  e.line = 12;
  e.column = 10;
  Recording& rec = record("typed character", f.video);
  for (auto _ : state) {
    char& cell = f.report.cell(e.line, e.column);
    cell = cell == 'x' ? 'y' : 'x';
    e.repaint_line(e.line);
    e.column = e.column >= 70 ? 10 : e.column + 1;
    e.show_status();
    f.program->screen.locate(e.line - e.top + 1, e.column);
    f.terminal->present();
    rec.add(f.video);
    const std::size_t n = f.pty.sync();
    bytes += n;
    most = std::max(most, n);
    ++presents;
  }
  const double average = static_cast<double>(bytes) / static_cast<double>(presents);
  state.counters["bytes_per_key"] = average;
  state.counters["most_bytes"] = static_cast<double>(most);
  g_figures["typed character, average bytes"] = average;
  g_figures["typed character, most bytes"] = static_cast<double>(most);
}
BENCHMARK(BM_TypedCharacter);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fixture().terminal->shutdown();
  std::printf("\nlayout editor, terminal bytes (targets: typed character <= 16, full repaint < 2048)\n");
  for (const auto& [what, value] : g_figures) std::printf("  %-36s %8.1f\n", what.c_str(), value);
  g_recordings.print_beside_bare_curses(g_figures);
  return 0;
}
