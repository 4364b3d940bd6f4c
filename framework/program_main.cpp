// The common main of the programs of the family.
#include "framework/program_main.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "framework/frame.h"
#include "framework/program.h"
#include "platform/program_replacement.h"
#include "platform/real_machine.h"

namespace framework {

namespace {

constexpr const char* kVersion = "0.1.0";
constexpr int kChainedByTheFamily = 1;

void close_engine(platform::KeyedEngine& engine) {
  platform::EngineRequest request;
  request.function = platform::kFnCloseAll;
  engine.call(request);
}

// Starts `next` in place of this program; returns only when it cannot.
int replace_program(const std::string& next) {
  auto path = platform::find_program(next);
  if (!path) {
    std::fprintf(stderr, "%s: program not found\n", next.c_str());
    return 1;
  }
  platform::ChainArea chain;
  chain.chain_indicator = kChainedByTheFamily;
  int error = platform::exec_program(*path, chain);
  std::fprintf(stderr, "%s: cannot be started: %s\n", next.c_str(), std::strerror(error));
  return 1;
}

}  // namespace

int program_main(int argc, char** argv, const std::string& identity, const std::string& summary,
                 const std::function<void(Program&)>& body) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s - %s\nUsage: %s [--help] [--version]\n"
                  "Reads TABLE.KYS, SCREEN.KYS and FD01 in the current directory.\n",
                  identity.c_str(), summary.c_str(), identity.c_str());
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", identity.c_str(), kVersion);
      return 0;
    }
  }

  std::string error;
  auto real = platform::RealMachine::open(error);
  if (!real) {
    std::fprintf(stderr, "%s: %s\n", identity.c_str(), error.c_str());
    return 1;
  }
  platform::KeyedEngine& engine = real->engine;
  real->set_cleanup([&engine] { close_engine(engine); });

  ProgramEnd end = run_program(real->machine, identity, body);
  real->shutdown();
  if (end.kind == ProgramEnd::Kind::Replace) {
    real.reset();  // every keyed file closed before the next program starts
    return replace_program(end.next);
  }
  return 0;
}

}  // namespace framework
