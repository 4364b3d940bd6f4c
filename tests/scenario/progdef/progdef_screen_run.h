// One VOLTRA3 screen run in a scenario test, and how it ended: the way it
// was left, the stage program it replaced itself with, or the key script
// running out.
#pragma once

#include <optional>
#include <string>

#include "framework/run_error.h"
#include "progdef/stage.h"
#include "tests/support/test_machine.h"

namespace progdef_scenario {

struct Outcome {
  std::optional<progdef::Leave> leave;
  std::string next;  // the stage program started, when the run ended in one
  bool script_out = false;
};

template <typename Screen>
Outcome run_screen(Screen screen, progdef::Stage& s) {
  Outcome o;
  try {
    o.leave = screen(s);
  } catch (const framework::ProgramEnd& end) {
    o.next = end.next;
  } catch (const testing_support::ScriptExhausted&) {
    o.script_out = true;
  }
  return o;
}

}  // namespace progdef_scenario
