// The entry stage of program definition: its traits, under the name it was
// started by, handed to the common start.
#include "programs/voltra.h"
#include "programs/program_start.h"

int main(int argc, char** argv) {
  return programs::program_start(argc, argv,
                                 programs::voltra_traits(programs::voltra_identity(argc > 0 ? argv[0] : "")));
}
