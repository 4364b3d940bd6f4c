// VOLTRA3, the report program definition, stage 3 program of the family: the frame around
// its own flow, which starts here.
#include "framework/program.h"
#include "framework/program_main.h"

int main(int argc, char** argv) {
  return framework::program_main(argc, argv, "VOLTRA3", "report program definition, stage 3",
                                 [](framework::Program&) {});
}
