// The stand-in for the compile program (see standin.h).
#include "tests/e2e/standins/standin.h"

int main() { return standin::run(standin::Role::CompileProgram); }
