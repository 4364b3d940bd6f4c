// A menu generation of ten menus MENU0-MENU9 of 21 items each, with the
// program's screen on a terminal (a pseudo-terminal, TERM=xterm-256color),
// as VANDOR runs it: the look for the abort key after every generated line
// reads the waiting keys without showing the screen, and the screen is shown
// when the Code Size figure changes. Beside it, in the same run: the same
// generation when each look shows the screen first (the key wait of the
// terminal, as the look was made before), and the same generation with no
// terminal at all, the reference the screen should add little to.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/pty_capture.h"
#include "definitions/keyed_channels.h"
#include "framework/dates.h"
#include "framework/program.h"
#include "generator/menu_program.h"
#include "platform/keyed_engine.h"
#include "platform/printer.h"
#include "platform/real_machine.h"
#include "platform/terminal.h"

namespace {

// The terminal's keyboard with the look at waiting keys made as a key wait
// of no time, which shows the screen first.
class ShowingBeforeEachLook : public platform::Keyboard {
 public:
  explicit ShowingBeforeEachLook(platform::Keyboard& inner) : inner_(inner) {}
  std::optional<platform::KeyValue> wait_key(double timeout) override { return inner_.wait_key(timeout); }

 private:
  platform::Keyboard& inner_;
};

// A program whose screen is on a pseudo-terminal, the program definition
// open on the menu channel in a fresh temporary folder.
struct OnTerminal {
  explicit OnTerminal(bool show_before_each_look) {
    terminal = bench_support::open_terminal_on(pty, video);
    showing = std::make_unique<ShowingBeforeEachLook>(*terminal);
    platform::Keyboard& keyboard =
        show_before_each_look ? *showing : static_cast<platform::Keyboard&>(*terminal);
    machine = std::make_unique<platform::Machine>(
        platform::Machine{video, keyboard, clock, sound, shell, engine, printer});
    p = std::make_unique<framework::Program>(*machine);
    bench_support::make_keyed_file(engine, "BENCHMNU.PD", bench_support::ten_menus_of_21_items());
    opened = definitions::open_channel(*p, generator::kMenuProgramChannel, "BENCHMNU.PD") == 0;
    framework::page_heading(*p, "PROGRAM GENERATION");
    terminal->present();
    pty.sync();
  }
  ~OnTerminal() {
    p->close_all_files();
    terminal->shutdown();
  }

  bench_support::TempFolder folder{"quorva-menu-screen-bench-"};
  bench_support::PtyCapture pty;
  platform::Video video;
  std::unique_ptr<platform::Terminal> terminal;
  std::unique_ptr<ShowingBeforeEachLook> showing;
  platform::RealClock clock{[this] { terminal->present(); }};
  bench_support::Silence sound;
  bench_support::NoShell shell;
  platform::KeyedEngine engine;
  platform::RealPrinter printer;  // never opened
  std::unique_ptr<platform::Machine> machine;
  std::unique_ptr<framework::Program> p;
  bool opened = false;
};

generator::MenuGeneration generation() {
  generator::MenuGeneration in;
  in.dialect = generator::Dialect::C;
  in.prefix = "B";
  in.system_description = "Benchmark system";
  return in;
}

void report(benchmark::State& state, const generator::MenuResult& r) {
  if (!r.complete() || r.procedures != generator::kMenuCount)
    state.SkipWithError("the menu program is not complete");
  state.counters["lines"] = static_cast<double>(std::count(r.text.begin(), r.text.end(), '\n'));
  state.counters["code_size"] = static_cast<double>(r.code_size);
}

void on_terminal(benchmark::State& state, bool show_before_each_look) {
  OnTerminal t(show_before_each_look);
  if (!t.opened) {
    state.SkipWithError("the program definition cannot be opened");
    return;
  }
  const generator::MenuGeneration in = generation();
  generator::MenuResult r;
  for (auto _ : state) {
    r = generator::write_menu_procedures(*t.p, in);
    benchmark::DoNotOptimize(r.code_size);
  }
  t.pty.sync();
  report(state, r);
}

void BM_MenuGenerationOnTerminal(benchmark::State& state) { on_terminal(state, false); }
void BM_MenuGenerationOnTerminalShowingTheScreenAtEveryLook(benchmark::State& state) {
  on_terminal(state, true);
}

// The reference: the same generation on a machine without a terminal.
void BM_MenuGenerationWithoutTerminal(benchmark::State& state) {
  bench_support::ProgramInTempFolder b("quorva-menu-screen-bench-");
  b.create("BENCHMNU.PD", bench_support::ten_menus_of_21_items());
  if (definitions::open_channel(b.p, generator::kMenuProgramChannel, "BENCHMNU.PD") != 0) {
    state.SkipWithError("the program definition cannot be opened");
    return;
  }
  const generator::MenuGeneration in = generation();
  generator::MenuResult r;
  for (auto _ : state) {
    r = generator::write_menu_procedures(b.p, in);
    benchmark::DoNotOptimize(r.code_size);
  }
  report(state, r);
}

}  // namespace

BENCHMARK(BM_MenuGenerationWithoutTerminal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuGenerationOnTerminal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuGenerationOnTerminalShowingTheScreenAtEveryLook)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
