// The edit lock of a program definition: the entry stage and VOLTRA3 define
// a program only while they hold its lock, the lock file ".NAME.pdlock" in
// the definition directory, so that two programs never mix their saves of
// one definition. It is the same kind of lock as a report's edit lock in the
// painter: given up when the program ends in any way, and by the holder when
// it is done with the definition.
#pragma once

#include <string>

#include "framework/program.h"

namespace progdef {

// What a program definition held by another program is refused with.
constexpr const char* kProgramLocked = "Program definition is being edited in another program";

// Takes the lock of the program definition `program` for `p`, giving up the
// one `p` held before (a program defines one program at a time). True when
// `p` holds it now, or when the lock file cannot be made for any other
// reason than another holder (a folder this program may not write to: it
// goes on without a lock); false when another program holds it.
bool lock_program_definition(framework::Program& p, const std::string& program);
// Gives up the lock `p` holds, if any.
void unlock_program_definition(framework::Program& p);
// Hands the lock `p` holds on to the program that replaces it and takes the
// same lock at its start (VOLTRA3 after the entry stage, the entry stage
// when VOLTRA3 goes back to it): the lock stays held through the
// replacement, so no other program can take the definition in between.
// When the descriptor cannot be kept, or the next program does not replace
// this one by exec (`Machine::replaced_by_exec`), the lock is given up as
// before.
void pass_program_definition_lock(framework::Program& p);

// Gives up the lock of `p` when it goes out of scope.
struct DefinitionHold {
  explicit DefinitionHold(framework::Program& program) : p(program) {}
  ~DefinitionHold() { unlock_program_definition(p); }
  DefinitionHold(const DefinitionHold&) = delete;
  DefinitionHold& operator=(const DefinitionHold&) = delete;
  framework::Program& p;
};

}  // namespace progdef
