// The mains of the build back end's programs: VOSTIL, VIMBRA and kestrun
// are one executable each, built from this file with QUORVA_BACK_END naming
// the program. They take the chain area VANDOR hands over (VOSTIL, VIMBRA)
// or the launcher's arguments (kestrun), and --help and --version.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backend/programs.h"

namespace {

constexpr const char* kName = QUORVA_BACK_END;

int usage(std::FILE* to) {
  if (std::strcmp(kName, "kestrun") == 0) {
    std::fprintf(to,
                 "usage: kestrun N DIRECTORY BATCH Y LINKER\n"
                 "       kestrun --help | --version\n"
                 "Links the batch BATCH from DIRECTORY's BATCH.LNK into one executable with\n"
                 "Harbour; faults go into DIRECTORY's BATCH.ERR. N and Y are given as they are;\n"
                 "LINKER is not read. Started by the launcher quorva for VANDOR's batch link.\n");
  } else {
    std::fprintf(to,
                 "usage: %s\n"
                 "       %s --help | --version\n"
                 "%s\n"
                 "Started by %s in its place with the hand-off values of a\n"
                 "module; not a command to run from the shell.\n",
                 kName, kName,
                 std::strcmp(kName, "VOSTIL") == 0
                     ? "Completes the source NAME.PRG of a menu program and hands it on to VIMBRA\n"
                       "(or back to VANDOR); faults go into NAME.GEN."
                     : "Compiles the completed source NAME.PRG with Harbour (and links a single\n"
                       "program); faults go into NAME.ERR, and VANDOR follows.",
                 std::strcmp(kName, "VOSTIL") == 0 ? "VANDOR" : "VANDOR or VOSTIL");
  }
  if (std::strcmp(kName, "VOSTIL") != 0)
    std::fprintf(to,
                 "Harbour is found through QUORVA_HARBOUR (the prefix holding bin/harbour and\n"
                 "bin/hbmk2), else on the PATH.\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) return usage(stdout);
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::printf("%s %s\n", kName, QUORVA_VERSION);
    return 0;
  }
  if (std::strcmp(kName, "kestrun") == 0) {
    // Five arguments, none an option; run_kestrun checks what each holds.
    bool option = false;
    for (const std::string& a : arguments) option = option || a.rfind("--", 0) == 0;
    if (arguments.size() != 5 || option) {
      std::fprintf(stderr, "kestrun: needs the five arguments N DIRECTORY BATCH Y LINKER, found %zu%s\n",
                   arguments.size(), option ? " with an option" : "");
      return usage(stderr);
    }
    return backend::run_kestrun(arguments);
  }
  if (!arguments.empty()) {
    std::fprintf(stderr, "%s: takes no arguments, found %s\n", kName, arguments[0].c_str());
    return usage(stderr);
  }
  return std::strcmp(kName, "VOSTIL") == 0 ? backend::run_vostil() : backend::run_vimbra();
}
