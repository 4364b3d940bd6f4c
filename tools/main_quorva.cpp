// quorva: runs a session of the family on the QUORVA disk in the current
// folder, or lays out a fresh disk (`quorva init DIR [--demo]`).
#include <iostream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/program_replacement.h"
#include "tools/quorva_launcher.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tools::ChildStarter starter;
  std::filesystem::path self = platform::running_executable();
  if (self.empty() && argc > 0) self = argv[0];
  // VANDOR and kestrun are taken from the programs' folder of an installed
  // system, else from beside the launcher (a build tree).
  if (const auto own = platform::installation_folder(); own.is_absolute())
    platform::set_installation_folder(platform::programs_folder_beside(own));
  return tools::quorva_main(args, self, starter, std::cout, std::cerr);
}
