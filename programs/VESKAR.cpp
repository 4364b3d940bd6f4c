// VESKAR, the report layout definition program of the family: the frame around
// the report painter, whose entry screen it opens and which falls into the
// main menu when the developer leaves it.
#include "framework/main_menu.h"
#include "framework/program.h"
#include "framework/program_main.h"
#include "painter/editor.h"

int main(int argc, char** argv) {
  return framework::program_main(argc, argv, "VESKAR", "report layout definition", painter::run_painter,
                                 framework::main_menu);
}
