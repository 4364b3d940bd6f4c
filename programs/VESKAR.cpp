// The VESKAR program: its traits handed to the common start.
#include "programs/veskar.h"
#include "programs/program_start.h"

int main(int argc, char** argv) { return programs::program_start(argc, argv, programs::veskar_traits()); }
