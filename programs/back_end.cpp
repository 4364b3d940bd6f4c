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
                 "Links the batch BATCH from DIRECTORY's BATCH.LNK into one executable with Harbour\n"
                 "(QUORVA_HARBOUR names its prefix); faults go into BATCH.ERR.\n");
  } else {
    std::fprintf(to,
                 "usage: %s\n"
                 "Started by VANDOR in its place with the hand-off values of a module; not a\n"
                 "command to run from the shell. Harbour is found through QUORVA_HARBOUR.\n",
                 kName);
  }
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
  if (std::strcmp(kName, "kestrun") == 0) return backend::run_kestrun(arguments);
  if (!arguments.empty()) return usage(stderr);
  return std::strcmp(kName, "VOSTIL") == 0 ? backend::run_vostil() : backend::run_vimbra();
}
