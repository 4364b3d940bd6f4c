// The VOLTRA3 program: its traits, with the command line's PROGRAM and
// STAGE, handed to the common start.
#include <string>
#include <vector>

#include "programs/program_start.h"
#include "programs/voltra3.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  return programs::program_start(argc, argv, programs::voltra3_traits(std::move(arguments)));
}
