// The VOLTRA3 program: its traits handed to the common start.
#include "programs/voltra3.h"
#include "programs/program_start.h"

int main(int argc, char** argv) { return programs::program_start(argc, argv, programs::voltra3_traits()); }
