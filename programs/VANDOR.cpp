// VANDOR, the program generation and compilation program of the family: the frame around
// its own flow, which starts here.
#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/program_main.h"

int main(int argc, char** argv) {
  return framework::program_main(argc, argv, "VANDOR", "program generation and compilation",
                                 [](framework::Program&) {}, framework::main_menu);
}
