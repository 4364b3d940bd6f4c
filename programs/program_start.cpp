// The common start of the programs of the family.
#include "programs/program_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/frame.h"
#include "framework/program.h"
#include "platform/file_lock.h"
#include "platform/program_replacement.h"
#include "platform/real_machine.h"

namespace programs {

namespace {

// The version of the build, handed down from the project's own.
constexpr const char* kVersion = QUORVA_VERSION;
// The exit status of a command line the program cannot start from.
constexpr int kUsageStatus = 2;

void print_usage(std::FILE* out, const framework::ProgramTraits& traits) {
  const char* identity = traits.identity.c_str();
  std::fprintf(out, "Usage: %s%s%s\n       %s --help | --version\n", identity,
               traits.usage.empty() ? "" : " ", traits.usage.c_str(), identity);
}

void close_engine(platform::KeyedEngine& engine) {
  platform::EngineRequest request;
  request.function = platform::kFnCloseAll;
  engine.call(request);
}

// The keyed channels handed over stay open for this program, as the
// resident engine kept them.
void reopen_channels(platform::KeyedEngine& engine, platform::ChainArea& chain) {
  for (const platform::OpenChannel& channel : chain.channels) engine.reopen(channel);
  chain.channels.clear();
}

// Starts `next` in place of this program with the chain area, every keyed
// file closed and the terminal handed back first. Returns only when it
// cannot, with the error number of the failure; the terminal and the keyed
// channels are then this program's again.
int replace_program(platform::RealMachine& real, const std::string& next, platform::ChainArea& chain) {
  auto path = platform::find_program(next);
  if (!path) return ENOENT;
  chain.channels = real.engine.open_channels();
  close_engine(real.engine);
  real.suspend();
  int error = platform::exec_program(*path, chain);
  // The locks left held for the next program are nobody's now.
  platform::release_left_locks();
  real.resume();
  reopen_channels(real.engine, chain);
  return error;
}

}  // namespace

int program_start(int argc, char** argv, const framework::ProgramTraits& traits) {
  const char* identity = traits.identity.c_str();
  if (argc == 2) {
    std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s - %s\n", identity, traits.summary.c_str());
      print_usage(stdout, traits);
      if (!traits.usage_help.empty()) std::printf("%s\n", traits.usage_help.c_str());
      std::printf(
          "Runs in a QUORVA disk folder (quorva init lays one out); at its start it reads\n%s there.\n",
          traits.key_definition_count > 0 ? "TABLE.KYS, SCREEN.KYS and FD01" : "TABLE.KYS and FD01");
      return 0;
    }
    if (arg == "--version") {
      std::printf("%s %s\n", identity, kVersion);
      return 0;
    }
  }
  // An option anywhere else, or any argument to a program that takes none,
  // is a usage error; the program is never started on it.
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const bool option = !arg.empty() && arg[0] == '-';
    if (!option && !traits.usage.empty()) continue;
    if (option && (arg == "--help" || arg == "-h" || arg == "--version"))
      std::fprintf(stderr, "%s: %s takes no other arguments\n", identity, argv[i]);
    else if (option) std::fprintf(stderr, "%s: unknown option %s\n", identity, argv[i]);
    else std::fprintf(stderr, "%s: takes no arguments, found %s\n", identity, argv[i]);
    print_usage(stderr, traits);
    return kUsageStatus;
  }

  // The chain area comes first: the file is private and read only once.
  std::string problem;
  platform::ChainArea chain = platform::read_chain_area(traits.identity, &problem);
  if (!problem.empty()) std::fprintf(stderr, "%s: chain area ignored: %s\n", identity, problem.c_str());
  if (traits.command_line_error) {
    const std::string wrong = traits.command_line_error(chain);
    if (!wrong.empty()) {
      std::fprintf(stderr, "%s: %s\n", identity, wrong.c_str());
      print_usage(stderr, traits);
      return kUsageStatus;
    }
  }

  std::string error;
  auto real = platform::RealMachine::open(error);
  if (!real) {
    std::fprintf(stderr, "%s: %s\n", identity, error.c_str());
    return 1;
  }
  platform::KeyedEngine& engine = real->engine;
  real->set_cleanup([&engine] { close_engine(engine); });
  reopen_channels(engine, chain);

  framework::FailedStart failed;
  for (;;) {
    framework::ProgramEnd end = framework::run_program(real->machine, traits, chain, failed);
    if (end.kind != framework::ProgramEnd::Kind::Replace) {
      real->shutdown();
      return end.status;
    }
    failed = {end.next, replace_program(*real, end.next, chain)};
    if (!traits.after_exit) {
      real->shutdown();
      std::fprintf(stderr, "%s: %s cannot be started: %s\n", identity, end.next.c_str(),
                   std::strerror(failed.error));
      return framework::kFailureStatus;
    }
  }
}

}  // namespace programs
