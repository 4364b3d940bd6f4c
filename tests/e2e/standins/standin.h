// Stand-ins for the two programs of the family that VANDOR hands its
// modules to and that this system does not contain: the code generator
// VOSTIL and the compile program VIMBRA. The end-to-end tests put them in a
// disk's current folder, where VANDOR finds a sibling program the
// installation does not hold, or in an installation of the test's own.
//
// Each reads the chain area meant for it, appends one line to
// "standins.log" in the current folder naming the hand-off values it got,
// and does the least its program does: VOSTIL completes {dir}{program}.PRG
// (which VANDOR created) with one line of its own and replaces itself with
// VIMBRA carrying the same hand-off values when Compile is "Y"; VIMBRA
// writes the object file {dir}{program}.OBJ. In batch mode the last of them
// replaces itself with the VANDOR beside it carrying the chain indicator 1,
// so the batch goes on with its next module; outside a batch it ends.
#pragma once

namespace standin {

enum class Role { CodeGenerator, CompileProgram };

// The whole stand-in; returns the exit status when it does not replace
// itself.
int run(Role role);

}  // namespace standin
