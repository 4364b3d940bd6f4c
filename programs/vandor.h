// VANDOR, the program generation and compilation program of the family: its
// own flow is the generation driver; it reads no key definitions, takes
// keyed-file errors over, deletes its batch progress work file when it ends,
// and goes on to the main menu.
#pragma once

#include "framework/main_menu.h"
#include "framework/program_traits.h"
#include "generator/driver.h"
#include "platform/dos_files.h"

namespace programs {

inline framework::ProgramTraits vandor_traits() {
  framework::ProgramTraits t;
  t.identity = "VANDOR";
  t.summary = "program generation and compilation";
  t.body = [](framework::Program& p) { generator::run_vandor(p); };
  t.after_exit = framework::main_menu;
  t.clean_up = [] { platform::delete_file(framework::kBatchProgressFile); };
  t.takes_keyed_errors_over = true;
  return t;
}

}  // namespace programs
