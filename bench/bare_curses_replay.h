// The reference of the terminal byte counts: the screens a benchmark
// presented, in the same order, drawn again by a bare ncursesw program on
// a pseudo-terminal of its own. The bare program does what a program does
// without tuning its output: each colour combination is a colour pair of
// its own, pair 0 keeps the terminal's own colours, every cell is written
// and the library's update sends what changed.
#pragma once

// The library's function-like macros (clear(), erase(), move()...) would
// rewrite member calls of the same names after this header.
#define NCURSES_NOMACROS
#include <curses.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "bench/pty_capture.h"
#include "platform/cp437.h"
#include "platform/machine.h"

namespace bench_support {

// One present as the benchmark made it: the screen, and whether the
// terminal was to draw every cell again first.
struct Step {
  platform::Video video;
  bool repaint = false;
};

// The presents of one figure: the screen before the first measured one
// (drawn with the terminal's set-up, counted only when `count_start`), then
// the measured ones, at most `kMostSteps`.
struct Recording {
  static constexpr std::size_t kMostSteps = 2000;
  platform::Video start;
  bool count_start = false;
  std::vector<Step> steps;

  void add(const platform::Video& video, bool repaint = false) {
    if (steps.size() < kMostSteps) steps.push_back({video, repaint});
  }
};

// The bytes the bare program sends for `recording`: the average and the
// most of one present. Uses the terminal library on its own, so no other
// terminal may be open.
struct ReplayBytes {
  double average = 0;
  std::size_t most = 0;
};

inline ReplayBytes replay_on_bare_curses(const Recording& recording, const char* term) {
  PtyCapture pty;
  std::FILE* out = fdopen(dup(pty.slave()), "w");
  std::FILE* in = fdopen(dup(pty.slave()), "r");
  SCREEN* screen = newterm(term, out, in);
  if (screen == nullptr) {
    std::fprintf(stderr, "bare curses: cannot drive %s\n", term);
    std::abort();
  }
  set_term(screen);
  raw();
  noecho();
  nonl();
  start_color();
  // The colour numbers of the PC's attribute byte in the terminal's order.
  static constexpr std::array<short, 8> kColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  std::array<short, 256> pair_of{};
  short next_pair = 1;
  auto draw = [&](const platform::Video& v) {
    for (int i = 0; i < platform::kScreenCells; ++i) {
      const platform::Cell cell = v.cells[i];
      const int combination = cell.attr & 0x7F;
      if (pair_of[combination] == 0) {
        init_pair(next_pair, kColour[combination & 7], kColour[(combination >> 4) & 7]);
        pair_of[combination] = next_pair++;
      }
      wchar_t text[2] = {static_cast<wchar_t>(platform::cp437_to_unicode(cell.ch)), L'\0'};
      cchar_t cc;
      setcchar(&cc, text, (cell.attr & 0x08) != 0 ? A_BOLD : A_NORMAL, pair_of[combination], nullptr);
      mvwadd_wch(stdscr, i / platform::kScreenCols, i % platform::kScreenCols, &cc);
    }
    wmove(stdscr, v.cursor_row - 1, v.cursor_col - 1);
    wnoutrefresh(stdscr);
    doupdate();
  };
  draw(recording.start);
  ReplayBytes result;
  std::size_t total = 0;
  if (recording.count_start) {
    total = result.most = pty.sync();
    if (recording.steps.empty()) result.average = static_cast<double>(total);
  } else {
    pty.sync();
  }
  for (const Step& step : recording.steps) {
    if (step.repaint) clearok(curscr, TRUE);
    draw(step.video);
    const std::size_t n = pty.sync();
    total += n;
    result.most = std::max(result.most, n);
  }
  if (!recording.steps.empty()) result.average = static_cast<double>(total) / recording.steps.size();
  endwin();
  delscreen(screen);
  std::fclose(out);
  std::fclose(in);
  return result;
}

// The recordings of a benchmark program's figures, by name: for each, the
// presents of the last run of its benchmark, from the screen its loop
// started on, and the terminal type they were made for.
class Recordings {
 public:
  // A recording begun afresh for `name` (an earlier one of the same name is
  // dropped: a benchmark runs its loop several times).
  Recording& begin(const std::string& name, const std::string& term, const platform::Video& start) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end()) it = entries_.insert(it, {name, term, {}});
    it->recording = {};
    it->recording.start = start;
    return it->recording;
  }

  // Prints each figure (`figures` holds it as "NAME, average bytes") beside
  // the same screens replayed through the bare program, and the ratio.
  void print_beside_bare_curses(const std::map<std::string, double>& figures) const {
    std::printf("\nbeside the same screens drawn by a bare ncursesw program (average bytes a present)\n");
    std::printf("  %-44s %10s %10s %7s\n", "figure", "ours", "bare", "ratio");
    for (const Entry& e : entries_) {
      const auto ours = figures.find(e.name + ", average bytes");
      if (ours == figures.end()) continue;
      const double bare = replay_on_bare_curses(e.recording, e.term.c_str()).average;
      if (bare > 0)
        std::printf("  %-44s %10.1f %10.1f %7.2f\n", e.name.c_str(), ours->second, bare, ours->second / bare);
      else std::printf("  %-44s %10.1f %10.1f %7s\n", e.name.c_str(), ours->second, bare, "-");
    }
  }

 private:
  struct Entry {
    std::string name, term;
    Recording recording;
  };
  std::vector<Entry> entries_;
};

}  // namespace bench_support
