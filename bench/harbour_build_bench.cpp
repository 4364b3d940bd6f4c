// From "Proceed" to the executable of the demo's SALESMNU: VANDOR's menu
// procedures written into the source, then VOSTIL and VIMBRA run as VANDOR
// starts them (a child replaced in turn by each, with the hand-off values
// in the chain file) until the executable stands. Target: within 1.3 times
// the reference of the same run, the build tool alone building the same
// finished source into an executable. The programs run from an
// installation of the benchmark's own, where VANDOR, which VIMBRA starts
// again at the end, is a program that ends at once. Needs QUORVA_HARBOUR.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_support.h"
#include "definitions/keyed_channels.h"
#include "framework/program.h"
#include "generator/handoff.h"
#include "generator/menu_program.h"
#include "generator/options.h"
#include "platform/captured_run.h"
#include "platform/dos_files.h"
#include "platform/program_replacement.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTargetRatio = 1.3;

struct Rig {
  bench_support::DemoDiskFolder disk{"quorva-harbour-bench-"};
  bench_support::QuietMachine machine;
  framework::Program p{machine.machine};
  fs::path hbmk2, installation;
  std::string problem;

  Rig() {
    const char* harbour = std::getenv("QUORVA_HARBOUR");
    if (harbour == nullptr || *harbour == '\0') {
      problem = "QUORVA_HARBOUR is not set";
      return;
    }
    if (!disk.ready) {
      problem = "the demo disk cannot be laid out";
      return;
    }
    hbmk2 = fs::path(harbour) / "bin" / "hbmk2";
    installation = disk.path() / "installation";
    fs::create_directories(installation);
    for (const char* program : {"VOSTIL", "VIMBRA"})
      fs::copy_file(bench_support::bin_dir() / program, installation / program);
    std::ofstream(installation / "VANDOR") << "#!/bin/sh\nexit 0\n";
    fs::permissions(installation / "VANDOR", fs::perms::owner_all);
  }
  ~Rig() { p.close_all_files(); }
};

// The hand-off of SALESMNU alone, as VANDOR gives it with the demo's options.
platform::ChainArea salesmnu_handoff() {
  generator::Handoff h;
  h.system = "DEMO";
  h.program_type = 5;
  h.program = "SALESMNU";
  h.options = generator::Options{};  // Generate, Compile and Link "Y"
  platform::ChainArea area;
  area.chain_indicator = 1;
  area.handoff_values = generator::handoff_values(h);
  return area;
}

// VANDOR's part from "Proceed": the menu procedures into the source.
bool write_menus(framework::Program& p) {
  p.close_all_files();
  if (definitions::open_channel(p, generator::kMenuProgramChannel, "SALESMNU.PD") != 0) return false;
  generator::MenuGeneration in;
  in.system_description = "Demo Sales and Stock";
  in.source_file = "SALESMNU.PRG";
  return generator::write_menu_procedures(p, in).complete();
}

// VOSTIL started in place of VANDOR, and everything it hands on to, until
// the last of them ends.
bool run_back_end(const fs::path& installation, const platform::ChainArea& area) {
  const pid_t child = ::fork();
  if (child == 0) {
    platform::exec_program(installation / "VOSTIL", area);
    ::_exit(127);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds_since(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void proceed_to_executable(benchmark::State& state) {
  Rig rig;
  if (!rig.problem.empty()) {
    state.SkipWithError(rig.problem.c_str());
    return;
  }
  const platform::ChainArea area = salesmnu_handoff();
  double ours = 0, reference = 0;
  for (auto _ : state) {
    fs::remove("SALESMNU");
    fs::remove("SALESMNU.OBJ");
    auto start = std::chrono::steady_clock::now();
    if (!write_menus(rig.p) || !run_back_end(rig.installation, area) || !fs::exists("SALESMNU")) {
      state.SkipWithError("SALESMNU was not built");
      return;
    }
    ours += seconds_since(start);
    state.SetIterationTime(seconds_since(start));

    // The reference: the build tool alone on the same finished source.
    fs::copy_file("SALESMNU.PRG", "REFMNU.PRG", fs::copy_options::overwrite_existing);
    fs::remove("REFMNU");
    start = std::chrono::steady_clock::now();
    auto built = platform::run_captured(rig.hbmk2, {"-q0", "-n", "-m", "REFMNU.PRG", "-oREFMNU"});
    reference += seconds_since(start);
    if (!built || built->status != 0 || !fs::exists("REFMNU")) {
      state.SkipWithError("the reference build failed");
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["hbmk2_alone_ms"] = reference / n * 1e3;
  state.counters["ratio"] = ours / reference;
  state.counters["target_ratio"] = kTargetRatio;
}

BENCHMARK(proceed_to_executable)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
