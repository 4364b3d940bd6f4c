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

void close_engine(platform::KeyedEngine& engine) {
  platform::EngineRequest request;
  request.function = platform::kFnCloseAll;
  engine.call(request);
}

// Starts `next` in place of this program with the chain area; returns only
// when it cannot.
int replace_program(const std::string& next, const platform::ChainArea& chain) {
  auto path = platform::find_program(next);
  if (!path) {
    std::fprintf(stderr, "%s: program not found\n", next.c_str());
    return 1;
  }
  int error = platform::exec_program(*path, chain);
  std::fprintf(stderr, "%s: cannot be started: %s\n", next.c_str(), std::strerror(error));
  return 1;
}

}  // namespace

int program_main(int argc, char** argv, const std::string& identity, const std::string& summary,
                 const std::function<void(Program&)>& body,
                 const std::function<void(Program&)>& after_exit) {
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

  // The chain area comes first: the file is private and read only once.
  std::string problem;
  platform::ChainArea chain = platform::read_chain_area(identity, &problem);
  if (!problem.empty()) std::fprintf(stderr, "%s: chain area ignored: %s\n", identity.c_str(), problem.c_str());

  std::string error;
  auto real = platform::RealMachine::open(error);
  if (!real) {
    std::fprintf(stderr, "%s: %s\n", identity.c_str(), error.c_str());
    return 1;
  }
  platform::KeyedEngine& engine = real->engine;
  real->set_cleanup([&engine] { close_engine(engine); });

  // Keyed channels handed over stay open for this program, as the resident
  // engine kept them.
  for (const platform::OpenChannel& channel : chain.channels) engine.reopen(channel);
  chain.channels.clear();

  ProgramEnd end = run_program(real->machine, identity, body, chain, after_exit);
  if (end.kind == ProgramEnd::Kind::Replace) {
    chain.channels = engine.open_channels();
    real->shutdown();
    real.reset();  // every keyed file closed before the next program starts
    return replace_program(end.next, chain);
  }
  real->shutdown();
  return 0;
}

}  // namespace framework
