// The VANDOR program: its traits handed to the common start.
#include "programs/vandor.h"
#include "programs/program_start.h"

int main(int argc, char** argv) { return programs::program_start(argc, argv, programs::vandor_traits()); }
