// VESKAR, the report layout definition program of the family: the report
// painter, whose entry screen it opens, and the main menu it falls into when
// the developer leaves it.
#pragma once

#include "framework/main_menu.h"
#include "framework/program_traits.h"
#include "painter/editor.h"

namespace programs {

inline framework::ProgramTraits veskar_traits() {
  framework::ProgramTraits t;
  t.identity = "VESKAR";
  t.summary = "report layout definition";
  t.key_definition_count = 110;
  t.body = painter::run_painter;
  t.after_exit = framework::main_menu;
  return t;
}

}  // namespace programs
