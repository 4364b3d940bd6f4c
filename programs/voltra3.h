// VOLTRA3, the report program definition, stage 3 program of the family:
// its own flow starts here; it reads two key definitions and ends to the
// operating system.
#pragma once

#include "framework/program_traits.h"

namespace programs {

inline framework::ProgramTraits voltra3_traits() {
  framework::ProgramTraits t;
  t.identity = "VOLTRA3";
  t.summary = "report program definition, stage 3";
  t.key_definition_count = 2;
  return t;
}

}  // namespace programs
